// Interface-wide state kept beside the trees: favourites, palettes, granted passwords,
// the user scenario being recorded, grid scenarios and map pictures.
#include "core/Config.h"
#include "core/DeepMerge.h"
#include "core/log/Log.h"
#include "model/tree/UserInterface.h"
#include "model/tree/VirtualWidgetNodeList.h"

#include <algorithm>

namespace veltra {

// --- favourites ---

void UserInterface::toggleFavoriteWidgetNode(WidgetNode* node, bool save) {
    // Each favourite is a virtual entry in the favorites tree linked to a real node, so the check
    // goes by linkedNodeId and not by the entry's own id. The loop walks a copy of the children
    // because removeChild changes the live list. Every entry linked to the node is removed,
    // duplicates included. A new entry is added only when nothing was removed, so one call turns a
    // favourite on or off.
    WidgetNode* favorites = tree("favorites");
    if (!favorites || !node) return;
    bool removed = false;
    for (TreeItem* item : std::vector<TreeItem*>(favorites->children())) {
        auto* entry = qobject_cast<VirtualWidgetNode*>(item);
        if (entry && entry->linkedNodeId() == node->id()) {
            favorites->removeChild(entry);
            entry->deleteLater();
            removed = true;
        }
    }
    // The new entry's id and linkedNodeId are both the node's id. That id is what
    // updateFavoriteWidgetList saves and what readFavoriteWidgetList later matches against the
    // index.
    if (!removed)
        favorites->appendChild(new VirtualWidgetNode(
            this, json::object{{"id", node->id()}, {"linkedNodeId", node->id()}, {"virtualizeBehavior", false}}, favorites));
    updateFavoriteWidgetList(save);
}

// favoritesChanged is emitted even when nothing is saved. If the favorites tree is missing, an
// empty array is saved. The ids are stored as one serialised JSON string, which
// readFavoriteWidgetList parses back.
void UserInterface::updateFavoriteWidgetList(bool save) {
    Q_EMIT favoritesChanged();
    if (!save || m_demo) return;
    WidgetNode* favorites = tree("favorites");
    json::array ids;
    if (favorites)
        for (TreeItem* item : favorites->children()) ids.emplace_back(item->id());
    saveKey("userFavorites", json::value(json::serialize(ids)));
}

// Matches on linkedNodeId, so a node counts as a favourite whatever id its virtual entry carries.
bool UserInterface::isFavoriteWidgetNode(const WidgetNode* node) const {
    WidgetNode* favorites = tree("favorites");
    if (!favorites || !node) return false;
    return std::any_of(favorites->children().begin(), favorites->children().end(), [&](TreeItem* item) {
        auto* entry = qobject_cast<VirtualWidgetNode*>(item);
        return entry && entry->linkedNodeId() == node->id();
    });
}

bool UserInterface::hasFavoriteWidgetNodes() const {
    WidgetNode* favorites = tree("favorites");
    return favorites && !favorites->children().empty();
}

void UserInterface::readFavoriteWidgetList() {
    WidgetNode* favorites = tree("favorites");
    if (!favorites) return;
    json::value stored;
    // The key may hold the serialised string that updateFavoriteWidgetList writes or a plain
    // array. If the string does not parse to an array, the local favourites stay as they are.
    if (auto* v = m_storage.if_contains("userFavorites")) stored = v->is_string() ? parseJsonOrNull(asView(v->as_string())) : *v;
    if (!stored.is_array()) return;
    // The stored list is the user's list on every device: it replaces the local one, so
    // a favourite removed elsewhere does not come back.
    for (TreeItem* item : std::vector<TreeItem*>(favorites->children())) {
        favorites->removeChild(item);
        item->deleteLater();
    }
    std::set<std::string> added;
    for (const auto& id : stored.as_array()) {
        if (!id.is_string()) continue;
        std::string nodeId(asView(id.as_string()));
        // Ids of nodes missing from the index and repeated ids are skipped. For example, a stored
        // ["a","x","a"] with no node x gives a single entry for a.
        if (!hasWidget(nodeId) || !added.insert(nodeId).second) continue;
        favorites->appendChild(new VirtualWidgetNode(
            this, json::object{{"id", nodeId}, {"linkedNodeId", nodeId}, {"virtualizeBehavior", false}}, favorites));
    }
    // Only signals and does not save, because the list came from storage.
    Q_EMIT favoritesChanged();
}

// --- palettes ---

namespace {
// Shared palettes keep colours without an alpha channel, so the "a" key is dropped from every
// colour before it is stored.
json::object withoutAlpha(json::object color) {
    color.erase("a");
    return color;
}
}  // namespace

// Each palette has its own storage key, and the whole array is written on every change.
void UserInterface::savePalette(bool temperature) {
    saveKey(temperature ? "sharedTemperaturePalette" : "sharedHsvPalette",
            temperature ? m_temperaturePalette : m_hsvPalette);
}

// An index outside the palette appends, and any other index inserts before that position. With
// three colours, index 1 puts the new colour second and shifts the old second and third along.
// Index 3 or -1 appends.
void UserInterface::addColorToSharedColorPalette(json::object color, std::ptrdiff_t index, bool temperature) {
    json::array& palette = temperature ? m_temperaturePalette : m_hsvPalette;
    if (index < 0 || static_cast<std::size_t>(index) >= palette.size())
        palette.emplace_back(withoutAlpha(std::move(color)));
    else
        palette.insert(palette.begin() + index, withoutAlpha(std::move(color)));
    savePalette(temperature);
}

// Replaces in place. An out-of-range index appends instead of failing, as in
// addColorToSharedColorPalette.
void UserInterface::setColorToSharedColorPalette(std::ptrdiff_t index, json::object color, bool temperature) {
    json::array& palette = temperature ? m_temperaturePalette : m_hsvPalette;
    if (index < 0 || static_cast<std::size_t>(index) >= palette.size())
        palette.emplace_back(withoutAlpha(std::move(color)));
    else
        palette[static_cast<std::size_t>(index)] = withoutAlpha(std::move(color));
    savePalette(temperature);
}

// An out-of-range index does nothing, and nothing is saved.
void UserInterface::removeColorFromSharedColorPalette(std::ptrdiff_t index, bool temperature) {
    json::array& palette = temperature ? m_temperaturePalette : m_hsvPalette;
    if (index < 0 || static_cast<std::size_t>(index) >= palette.size()) return;
    palette.erase(palette.begin() + index);
    savePalette(temperature);
}

// --- passwords ---

void UserInterface::setGrantedPassword(WidgetNode* node) {
    // A node without a parent is ignored.
    if (!node || !node->parent()) return;
    const auto required = node->requiredPasswords();
    if (required.empty()) return;
    // If every required level shares one password and askAllPasswordLevels is off, one entry
    // grants all levels. Otherwise only the first level is granted, so each deeper level asks
    // again. For example, levels L1 and L2 with the same password grant both ids, while different
    // passwords grant only L1.
    const bool allSame = std::all_of(required.begin(), required.end(),
                                     [&](const PasswordLevel& l) { return l.password == required.front().password; });
    if (allSame && !CONFIG.boolean("askAllPasswordLevels")) {
        for (const auto& l : required) m_granted.insert(l.id);
    } else {
        m_granted.insert(required.front().id);
    }
    Q_EMIT grantedPasswordsChanged();
    restartGrantTimer();
}

// Grants an id directly, without looking at any node's password levels.
void UserInterface::setGrantedPasswordTarget(const std::string& nodeId) {
    m_granted.insert(nodeId);
    Q_EMIT grantedPasswordsChanged();
    restartGrantTimer();
}

void UserInterface::noteUserInteraction() { restartGrantTimer(); }

// Every grant and every user interaction comes through here and starts the 250 ms debounce. When
// it fires while grants are held, it starts the keepWidgetPasswordTime expiry. When the expiry
// ends, all grants are cleared at once. With nothing granted, no expiry is started.
void UserInterface::restartGrantTimer() {
    m_grantDebounce.start(250, [this] {
        if (m_granted.empty()) return;
        Log::trace("user:interface:timers:refresh");
        m_grantExpiry.start(CONFIG.integer("keepWidgetPasswordTime"), [this] {
            // The logged id list is built before the set is cleared, so the log shows which grants
            // expired.
            Log::warn("user:interface:passwords:clear", [&] {
                json::array ids;
                for (const auto& id : m_granted) ids.emplace_back(id);
                return json::value(std::move(ids));
            });
            m_granted.clear();
            Q_EMIT grantedPasswordsChanged();
        });
    });
}

// --- user scenario recording ---

bool UserInterface::enableUserScenarioRecording(WidgetNode* source, WidgetNode* parent, bool startFromSource) {
    // Only one recording may run at a time. Each start gets a fresh selection list, and the parent
    // may be null.
    if (m_recording.active || !source) return false;
    m_recording.sourceNode = source;
    m_recording.parentNode = parent;
    m_recording.active = true;
    m_recording.selectedNodes = std::make_shared<VirtualWidgetNodeList>(this);
    m_recording.existingCount = 0;
    // When starting from the source, the source's own list is copied into the selection, and
    // existingCount remembers how many entries came from it.
    if (startFromSource) {
        if (auto* list = source->config().if_contains("list"); list && list->is_array()) {
            m_recording.selectedNodes->addNodes(list->as_array());
            m_recording.existingCount = m_recording.selectedNodes->length();
        }
    }
    return true;
}

VirtualWidgetNode* UserInterface::addWidgetNodeToUserScenarioRecording(WidgetNode* node) {
    if (!m_recording.active || !node || !m_recording.selectedNodes) return nullptr;
    // The entry virtualises its behaviour and carries a snapshot of the node's behaviour JSON, so
    // the recorded step keeps the state the node had when it was added.
    json::object record{{"linkedNodeId", node->id()}, {"virtualizeBehavior", true}};
    if (node->behavior()) record["behavior"] = node->behavior()->toJson(true);
    return m_recording.selectedNodes->addNode(record);
}

void UserInterface::removeWidgetNodeFromUserScenarioRecording(VirtualWidgetNode* entry) {
    if (m_recording.selectedNodes) m_recording.selectedNodes->deleteNode(entry);
}

std::vector<VirtualWidgetNode*> UserInterface::getUserScenarioRecordingWidgetNodes(const WidgetNode* node) const {
    return m_recording.selectedNodes ? m_recording.selectedNodes->getVirtualWidgetNodesByWidgetNode(node)
                                     : std::vector<VirtualWidgetNode*>{};
}

// Only the node that started the recording can end it. Passing save = false throws the selection
// away.
bool UserInterface::disableUserScenarioRecording(WidgetNode* node, bool save) {
    if (!node || node != m_recording.sourceNode) return false;
    if (save && m_recording.selectedNodes) {
        json::array list;
        // When existingCount is zero, the selection holds only new entries, so they are appended
        // to the source's own list. When the recording started from the source, the selection
        // already contains those entries, so it is written alone. For example, a source list of 2
        // entries plus 1 recorded entry gives 3 entries either way, with no duplicates.
        if (m_recording.existingCount == 0)
            if (auto* own = node->config().if_contains("list"); own && own->is_array()) list = own->as_array();
        // The export is held while its entries are copied.
        const json::object recorded = m_recording.selectedNodes->toJSON(true);
        for (const auto& e : recorded.at("list").as_array()) list.push_back(e);
        node->setConfig({{"list", std::move(list)}});
    }
    // Resets every field to its default, including active and blacklistIds, whether or not
    // anything was saved.
    m_recording = UserScenarioRecording{};
    return true;
}

// --- grid scenarios ---

json::object UserInterface::gridScenarioNodeRecord(const json::object& record) {
    // A record whose config brings its own label is shown as written (localized false). Otherwise
    // the default "Scene" label is localized.
    const bool ownLabel = [&] {
        auto* c = record.if_contains("config");
        return c && c->is_object() && c->as_object().contains("label");
    }();
    json::object base{
        {"config",
         {{"label", "Scene"},
          {"localized", !ownLabel},
          {"icons", {{"0", {{"id", "icon:play"}}}, {"1", {{"id", "icon:stop"}}}, {"DEFAULT", {{"id", "icon:play"}}}}},
          {"defaultIconStatus", "0"}}},
        {"widgetConfig", {{"renderId", WidgetTypes::kGridScenario}}},
        {"detailConfig", {{"renderId", "GridScenarioDetail"}}},
        {"gridConfig", {{"columns", 1}, {"childrenAspectRatio", {{"width", 4}, {"height", 1}}}}},
        {"size", {{"fullWidth", false}, {"height", 1}, {"width", 4}}},
        {"status", {{"componentId", record.contains("id") ? record.at("id") : json::value()}, {"hidden", false}, {"password", ""}}},
        {"origin", gridScenarioOrigin}};
    // Merges the record into the scenario defaults. The status componentId is set from the
    // record's id, so each scenario node is tied to the component named by its scenario id.
    return deepMerge(base, record);
}

WidgetNode* UserInterface::buildGridScenarioGroup(WidgetNode* grid, const json::array& records) {
    // The group's id is the grid's id with "-scenes" appended, which makes it one per grid. It has
    // no component of its own.
    json::object group{
        {"id", grid->id() + "-scenes"},
        {"origin", gridScenarioOrigin},
        {"config",
         {{"label", "Scenes"},
          {"localized", true},
          {"icons", {{"0", {{"id", "icon:play"}}}, {"DEFAULT", {{"id", "icon:play"}}}}},
          {"defaultIconStatus", "0"}}},
        {"widgetConfig", {{"renderId", WidgetTypes::kGridScenarioGroup}}},
        {"detailConfig", {{"renderId", "GridScenarioGroupDetail"}}},
        {"gridConfig", {{"columns", 1}, {"childrenAspectRatio", {{"width", 4}, {"height", 1}}}}},
        {"size", {{"fullWidth", false}, {"height", 1}, {"width", 4}}},
        {"status", {{"componentId", nullptr}, {"hidden", false}, {"password", ""}}}};
    // The group copies the size and gridConfig of the grid's first inner child so it lines up with
    // the widgets beside it.
    if (WidgetNode* first = grid->innerFirstChild()) {
        group["size"] = first->size();
        group["gridConfig"] = first->gridConfig();
    }
    // On a map grid the group becomes a bar along the bottom. The margin is 2% of the smaller side
    // and the bar height is 18% of the height, at least 1. For example, w=1000 and h=500 give m=10
    // and bar=90, so mapX=10, mapY=400, mapWidth=980, mapHeight=90.
    if (grid->isMap()) {
        if (auto* ms = grid->gridConfig().if_contains("mapStyle"); ms && ms->is_object()) {
            const auto& style = ms->as_object();
            const double w = style.contains("width") && style.at("width").is_number() ? style.at("width").to_number<double>() : 0;
            const double h = style.contains("height") && style.at("height").is_number() ? style.at("height").to_number<double>() : 0;
            const double m = std::round(std::min(w, h) * 0.02);
            const double bar = std::max(1.0, std::round(h * 0.18));
            json::object size = group["size"].as_object();
            size["mapX"] = m;
            size["mapY"] = h - bar - m;
            size["mapWidth"] = w - 2 * m;
            size["mapHeight"] = bar;
            group["size"] = std::move(size);
        }
    }
    json::array children;
    for (const auto& r : records)
        if (r.is_object()) children.emplace_back(gridScenarioNodeRecord(r.as_object()));
    group["children"] = std::move(children);
    return new WidgetNode(this, group, m_forest, false, grid->id());
}

void UserInterface::applyGridScenarioList(const json::object& byGridId) {
    // An empty map removes every generated scenario group.
    if (byGridId.empty()) {
        clearGridScenarios();
        return;
    }
    for (const auto& [key, value] : byGridId) {
        WidgetNode* grid = getWidget(key);
        if (!grid || !value.is_array()) continue;
        const json::array& records = value.as_array();
        // A grid that is itself a scenario group gets its children replaced. It is tracked as a
        // root only if it is a generated scenario node.
        if (grid->renderId() == WidgetTypes::kGridScenarioGroup) {
            json::array children;
            for (const auto& r : records)
                if (r.is_object()) children.emplace_back(gridScenarioNodeRecord(r.as_object()));
            grid->setChildren(children);
            if (grid->isGridScenarioNode()) m_gridScenarioRoots.insert(grid->id());
            continue;
        }
        // Scenarios already shown by groups authored in the document are left out.
        std::set<std::string> shown;
        std::vector<WidgetNode*> generated;
        for (TreeItem* item : grid->children()) {
            auto* n = qobject_cast<WidgetNode*>(item);
            if (!n || n->renderId() != WidgetTypes::kGridScenarioGroup) continue;
            // Generated groups are collected for reuse. Groups authored in the document add their
            // children's ids to the set of scenarios already shown.
            if (n->isGridScenarioNode()) {
                generated.push_back(n);
                continue;
            }
            for (TreeItem* c : n->children()) shown.insert(c->id());
        }
        json::array remaining;
        // Non-object records are dropped. Records without a string id are always kept, because
        // they cannot match a shown id.
        for (const auto& r : records)
            if (r.is_object() && !(r.as_object().contains("id") && r.as_object().at("id").is_string() &&
                                   shown.count(std::string(asView(r.as_object().at("id").as_string())))))
                remaining.push_back(r);
        // The first generated group is reused and any extra generated groups are removed. This
        // happens even when nothing remains, which leaves the reused group empty.
        if (!generated.empty()) {
            json::array children;
            for (const auto& r : remaining) children.emplace_back(gridScenarioNodeRecord(r.as_object()));
            generated.front()->setChildren(children);
            for (std::size_t i = 1; i < generated.size(); ++i) {
                m_gridScenarioRoots.erase(generated[i]->id());
                generated[i]->remove();
            }
            m_gridScenarioRoots.insert(generated.front()->id());
            continue;
        }
        // Without a generated group, a new group is built only if some scenarios remain.
        if (remaining.empty()) continue;
        WidgetNode* group = buildGridScenarioGroup(grid, remaining);
        // The new nodes' behaviours are initialised here, and clearGridScenarios deinitialises
        // them before removing the group.
        for (WidgetNode* child : group->descendants())
            if (child->behavior()) child->behavior()->init();
        m_gridScenarioRoots.insert(group->id());
        // gridScenariosPositions maps a grid id to a position text. Any value containing "bottom"
        // appends the group at the end (-1). Otherwise the group becomes the grid's first child.
        bool bottom = false;
        if (auto* positions = m_storage.if_contains("gridScenariosPositions"); positions && positions->is_object())
            if (auto* p = positions->as_object().if_contains(grid->id()); p && p->is_string())
                bottom = asView(p->as_string()).find("bottom") != std::string_view::npos;
        grid->appendChild(group, bottom ? -1 : 0);
    }
}

void UserInterface::clearGridScenarios() {
    // Walks a copy of the root ids. Ids no longer in the index are skipped, and behaviours are
    // deinitialised before each group is removed. The set is emptied afterwards in every case.
    for (const std::string& id : std::set<std::string>(m_gridScenarioRoots)) {
        WidgetNode* group = getWidget(id);
        if (!group) continue;
        for (WidgetNode* child : group->descendants())
            if (child->behavior()) child->behavior()->deinit();
        group->remove();
    }
    m_gridScenarioRoots.clear();
}

// --- map pictures ---

void UserInterface::setGridMapScreenshot(const std::string& mapId, json::value picture, std::size_t keep) {
    // Keeps one picture per map id, and replacing a picture moves it to the end. The oldest
    // pictures are then dropped until at most `keep` remain. For example, with keep 5 and five
    // maps stored, a sixth map drops the first one, and keep 0 empties the list.
    std::erase_if(m_screenshots, [&](const auto& e) { return e.first == mapId; });
    m_screenshots.emplace_back(mapId, std::move(picture));
    while (m_screenshots.size() > keep) m_screenshots.erase(m_screenshots.begin());
}

}  // namespace veltra
