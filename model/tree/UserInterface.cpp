/*
 * Holds the widget forest built from a loaded document, the id and component indexes over its
 * nodes, the user's storage and theme, and the list walks used by views and navigation. Loading
 * parses the document, and setTrees clears the old forest, builds each root, then finishTrees adds
 * a missing background root and emits treesChanged. Nodes enter the indexes through registerNode
 * and leave through unregisterNode or forgetNode; m_registered tells a node whether it still has
 * index entries. Every node is a child of m_forest, so replacing that one QObject discards a whole
 * forest. Components map to the nodes that use them and to their distinct behaviours, ordered by
 * when each got its first behaviour.
 */
#include "model/tree/UserInterface.h"

#include "core/Config.h"
#include "core/log/Log.h"

#include <QString>

#include <algorithm>

namespace veltra {
namespace {

// Appends each id in [from, to) followed by '/', clamped to the vector's size; an empty range
// gives "". Example: {"root","a","b","c"} with 1 and 3 gives "a/b/".
std::string joinPath(const std::vector<std::string>& ids, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to && i < ids.size(); ++i) {
        out += ids[i];
        out += '/';
    }
    return out;
}

}  // namespace

// m_forest is a child of this interface; timer changes are forwarded as widgetTimerChanged with
// the widget id.
UserInterface::UserInterface(QObject* parent) : QObject(parent), m_forest(new QObject(this)) {
    m_timers.setChangedListener([this](const std::string& widgetId) {
        Q_EMIT widgetTimerChanged(QString::fromStdString(widgetId));
    });
    Log::trace("init:UserInterface");
}

UserInterface::~UserInterface() {
    m_timers.stopAllTimers();
    // The whole forest goes: nodes need not leave the indexes one by one.
    for (WidgetNode* n : m_forest->findChildren<WidgetNode*>()) n->m_registered = false;
    // Unlike clearTrees, the forest is deleted at once rather than through deleteLater.
    delete m_forest;
    m_forest = nullptr;
}

// Without a translate function the text is returned unchanged.
std::string UserInterface::translate(std::string_view text, std::string_view context) const {
    return m_translate ? m_translate(text, context) : std::string(text);
}

void UserInterface::setUserStorage(json::object storage) {
    m_storage = std::move(storage);
    // A palette is taken only from an array value; a missing or non-array key leaves the previous
    // palette as it was.
    for (auto [key, palette] : {std::pair{"sharedHsvPalette", &m_hsvPalette},
                                std::pair{"sharedTemperaturePalette", &m_temperaturePalette}}) {
        auto* v = m_storage.if_contains(key);
        if (v && v->is_array()) *palette = v->as_array();
    }
    // An empty key in storageChanged stands for the whole storage having changed.
    Q_EMIT storageChanged(QString());
}

void UserInterface::writeStorage(const std::string& key, json::value value) {
    saveKey(key, value);
    Q_EMIT storageChanged(QString::fromStdString(key));
}

void UserInterface::setTheme(json::object theme) { m_theme = std::move(theme); }

// The in-memory storage is always updated; the save callback runs only outside demo mode and only
// when one is set, so demo changes stay in memory.
void UserInterface::saveKey(const std::string& key, const json::value& value) {
    m_storage[key] = value;
    if (!m_demo && m_save) m_save(key, value);
}

// Every behaviour gets the session services pointer and m_events; without a factory a plain
// Behaviour is made from the initialiser.
std::unique_ptr<Behaviour> UserInterface::makeBehaviour(const WidgetTypeInfo& type, const json::object& initialiser) {
    BehaviourContext context{m_services, &m_events};
    if (m_factory) return m_factory(type, context, initialiser);
    return std::make_unique<Behaviour>(context, initialiser);
}

// --- document ---

bool UserInterface::loadDocument(const json::value& document, DocumentSource source, const std::string& checksum) {
    // The same non-empty checksum with trees already present returns false and changes nothing.
    // The check runs here too so that an unchanged document is not copied into a shared pointer;
    // an empty checksum always reloads.
    if (!checksum.empty() && checksum == m_checksum && !m_trees.empty()) return false;
    return loadDocument(std::make_shared<const json::value>(document), source, checksum);
}

bool UserInterface::loadDocument(json::value&& document, DocumentSource source, const std::string& checksum) {
    if (!checksum.empty() && checksum == m_checksum && !m_trees.empty()) return false;
    return loadDocument(std::make_shared<const json::value>(std::move(document)), source, checksum);
}

bool UserInterface::loadDocument(std::shared_ptr<const json::value> document, DocumentSource source,
                                 const std::string& checksum) {
    // A re-login with the document in memory keeps the tree as it is.
    if (!checksum.empty() && checksum == m_checksum && !m_trees.empty()) return false;
    // All trees are replaced, the checksum is stored only after the build, and the favourite list
    // is read again against the new trees.
    ParsedForest forest = m_document.load(std::move(document), source);
    setTrees(forest, true);
    m_checksum = checksum;
    readFavoriteWidgetList();
    return true;
}

json::object UserInterface::toJSON() const {
    // Unless the document source is demo or the interface is in demo mode, the loaded document's
    // own JSON is returned.
    if (m_document.source() != DocumentSource::Demo && !m_demo) return m_document.toJSON();
    // A demo document never came from a server: the live tree is its only form. Every
    // real node and every link entry is written (children as ids) so that the export
    // reads back into the same trees; favourites live in the user's storage instead.
    json::object nodes;
    // The background root is left out; finishTrees recreates it when a loaded document lacks it.
    const std::string background = backgroundGridId();
    for (const auto& [rootId, root] : m_trees) {
        if (rootId == background) continue;
        json::object r = root->toJSON(false, true);
        // orphans and favorites are written with an empty children list. Their descendants are
        // still written as nodes, but link entries directly under these roots are not.
        const bool keepsChildren = rootId != "orphans" && rootId != "favorites";
        if (!keepsChildren) r["children"] = json::array();
        nodes[rootId] = std::move(r);
        std::vector<WidgetNode*> below = root->descendants();
        if (keepsChildren)
            for (TreeItem* c : root->children())
                if (c->isVirtual()) nodes[c->id()] = c->toJSON(false, true);
        for (WidgetNode* d : below) {
            nodes[d->id()] = d->toJSON(false, true);
            for (TreeItem* c : d->children())
                if (c->isVirtual()) nodes[c->id()] = c->toJSON(false, true);
        }
    }
    // The export carries the loaded document's config unchanged.
    return {{"config", m_document.config()}, {"widgetNodes", std::move(nodes)}};
}

// --- trees and index ---

void UserInterface::clearTrees() {
    // Indexes are emptied first, and a fresh forest exists before the old one is released.
    // deleteLater postpones the deletion to the event loop, so node pointers held during the
    // current call stay valid until then.
    m_nodes.clear();
    m_components.clear();
    m_pendingLinks.clear();
    m_gridScenarioRoots.clear();
    m_trees.clear();
    QObject* old = m_forest;
    m_forest = new QObject(this);
    // Old nodes must not unregister from the new indexes when they go.
    for (WidgetNode* n : old->findChildren<WidgetNode*>()) n->m_registered = false;
    old->deleteLater();
}

// An existing root id keeps its position and gets the new node; a new id is appended, so m_trees
// keeps load order.
void UserInterface::addTree(const std::string& rootId, WidgetNode* node) {
    auto it = std::find_if(m_trees.begin(), m_trees.end(), [&](const auto& e) { return e.first == rootId; });
    if (it != m_trees.end())
        it->second = node;
    else
        m_trees.emplace_back(rootId, node);
}

// A missing background root becomes an empty node with only its id. Links still waiting for a node
// are logged, and treesChanged is emitted once per setTrees call.
void UserInterface::finishTrees() {
    const std::string background = backgroundGridId();
    if (!tree(background)) {
        auto* node = new WidgetNode(this, json::object{{"id", background}}, m_forest);
        m_trees.emplace_back(background, node);
    }
    if (!m_pendingLinks.empty()) {
        Log::debug("user:interface:widget:virtual:missing", [&] {
            json::array ids;
            for (const auto& [id, fns] : m_pendingLinks) ids.emplace_back(id);
            return json::object{{"ids", std::move(ids)}};
        });
    }
    Q_EMIT treesChanged();
}

// Each record becomes a root; with clear false the existing trees stay and a root with the same id
// is replaced.
std::vector<WidgetNode*> UserInterface::setTrees(const ParsedTrees& roots, bool clear) {
    if (clear) clearTrees();
    std::vector<WidgetNode*> built;
    for (const auto& [rootId, record] : roots) {
        auto* node = new WidgetNode(this, record, m_forest);
        addTree(rootId, node);
        built.push_back(node);
    }
    finishTrees();
    return built;
}

std::vector<WidgetNode*> UserInterface::setTrees(const ParsedForest& forest, bool clear) {
    if (clear) clearTrees();
    // Equal records (layouts, defaults) are made once and shared by the nodes.
    RecordInterner interner;
    std::vector<WidgetNode*> built;
    for (const ParsedNode& root : forest.roots) {
        auto* node = new WidgetNode(this, root, m_forest, {}, &interner);
        addTree(std::string(root.id), node);
        built.push_back(node);
    }
    finishTrees();
    return built;
}

// A linear search in load order; the first root with that id wins.
WidgetNode* UserInterface::tree(std::string_view rootId) const {
    for (const auto& [id, node] : m_trees)
        if (id == rootId) return node;
    return nullptr;
}

WidgetNode* UserInterface::getWidget(std::string_view id) const {
    auto it = m_nodes.find(id);
    // Dummy nodes stay in the index but are never returned, so for them hasWidget-style lookups
    // through getWidget see nothing.
    return it == m_nodes.end() || it->second->isDummy() ? nullptr : it->second;
}

bool UserInterface::removeWidget(std::string_view id) {
    WidgetNode* node = getWidget(id);
    if (!node) return false;
    // A node without a parent is left in place, yet the call still returns true.
    if (WidgetNode* p = node->parent()) p->removeChild(node);
    return true;
}

std::string UserInterface::backgroundGridId() const {
    auto* v = m_storage.if_contains("backgroundGridId");
    // A stored non-empty string wins; otherwise the id is "backgroundRoot".
    return v && v->is_string() && !v->as_string().empty() ? std::string(asView(v->as_string())) : "backgroundRoot";
}

std::string UserInterface::defaultGridId() const {
    std::string id;
    if (auto* v = m_storage.if_contains("widgetDefaultGridId"); v && v->is_string()) id = std::string(asView(v->as_string()));
    if (id.empty())
        if (auto* v = config().if_contains("defaultGrid"); v && v->is_string()) id = std::string(asView(v->as_string()));
    // The storage's widgetDefaultGridId comes first, then the config's defaultGrid when that is
    // empty; if the chosen id names no widget, homeRootId from CONFIG is used. Example: an empty
    // stored id and config "g2" with g2 present give "g2".
    return hasWidget(id) ? id : std::string(CONFIG.string("homeRootId"));
}

// A node with a behaviour joins its component's node list once. A behaviour with an empty
// behaviourId is logged and the function returns early, so that node never enters the id index and
// m_registered stays unset.
void UserInterface::registerNode(WidgetNode* node) {
    if (const auto& b = node->behavior()) {
        auto found = m_components.find(std::string_view(b->componentId()));
        if (found == m_components.end()) found = m_components.emplace(b->componentId(), ComponentEntry{}).first;
        ComponentEntry& entry = found->second;
        if (std::find(entry.nodes.begin(), entry.nodes.end(), node) == entry.nodes.end()) entry.nodes.push_back(node);
        if (b->behaviourId().empty()) {
            Log::warn("user:interface:widget:empty", json::object{{"id", node->id()}, {"componentId", b->componentId()}});
            return;
        }
        // order is assigned when the component gets its first behaviour; componentsInOrder sorts
        // by it. Only behaviours with distinct behaviourIds are kept.
        if (entry.behaviours.empty()) entry.order = m_nextComponentOrder++;
        if (std::none_of(entry.behaviours.begin(), entry.behaviours.end(),
                         [&](const auto& e) { return e->behaviourId() == b->behaviourId(); }))
            entry.behaviours.push_back(b);
    }
    if (node->renderId() == "InterfaceLanguageWidget")
        if (auto* l = node->config().if_contains("defaultLocale"); l && l->is_string() && !l->as_string().empty())
            Log::debug("user:interface:locale:load", json::object{{"locale", *l}});
    // A later node with the same id replaces the earlier one in the index.
    m_nodes.erase(node->id());
    // The key is a view of the node's own id string, so it is valid only while the node lives;
    // forgetNode removes it. The erase comes first because emplace does not overwrite an existing
    // key.
    m_nodes.emplace(std::string_view(node->id()), node);
    node->m_registered = true;
}

void UserInterface::unregisterNode(WidgetNode* node) {
    forgetNode(node);
    // forgetNode alone drops the index entries but leaves m_registered as it was.
    node->m_registered = false;
}

void UserInterface::forgetNode(WidgetNode* node) {
    if (const auto& b = node->behavior()) {
        auto it = m_components.find(std::string_view(b->componentId()));
        if (it != m_components.end()) {
            // When the component's last node goes, the whole entry, behaviours included, is
            // dropped.
            std::erase(it->second.nodes, node);
            // The behaviour stays while another node of the component still uses it.
            if (it->second.nodes.empty()) m_components.erase(it);
        }
    }
    // Only this node's entry: another node registered under the same id keeps its own.
    auto it = m_nodes.find(node->id());
    if (it != m_nodes.end() && it->second == node) m_nodes.erase(it);
}

void UserInterface::addPendingLink(const std::string& id, QPointer<VirtualWidgetNode>, std::function<void(WidgetNode*)> fn) {
    // Callbacks queue under the missing id in call order.
    m_pendingLinks[id].push_back(std::move(fn));
}

void UserInterface::completePendingLinks(WidgetNode* node) {
    auto it = m_pendingLinks.find(node->id());
    if (it == m_pendingLinks.end()) return;
    // The callbacks are moved out and the entry erased before any runs, so a callback that queues
    // a new link for the same id starts a fresh list instead of changing the one being run.
    auto callbacks = std::move(it->second);
    m_pendingLinks.erase(it);
    for (auto& fn : callbacks) fn(node);
}

// --- walks ---

std::vector<TreeListEntry> UserInterface::getWidgetRootsAsList(const std::vector<std::string>& rootIds) const {
    std::vector<TreeListEntry> out;
    for (const auto& id : rootIds)
        if (WidgetNode* root = tree(id)) out.push_back({root, {id}, true, true});
    return out;
}

// The walk follows nextNode from start, which is not listed itself, and stops at the first node
// whose path does not contain start's id, that is, after start's subtree.
std::vector<TreeListEntry> UserInterface::getWidgetTreeAsList(WidgetNode* start) const {
    std::vector<TreeListEntry> out;
    if (!start) return out;
    std::set<const WidgetNode*> seen{start};
    std::string previousParent;
    for (WidgetNode* n = start->nextNode(); n; n = n->nextNode()) {
        std::vector<std::string> path = n->path();
        if (std::find(path.begin(), path.end(), start->id()) == path.end()) break;
        if (!seen.insert(n).second) {
            Log::error("user:interface:widget:treeAsList",
                       QString("Duplicate id in the widget list (%1)!").arg(QString::fromStdString(n->id())).toStdString());
            break;  // the walk came back to a node it listed: going on would loop
        }
        // The parent path leaves out the first id and the node's own id. Example: {ambients, room,
        // lamp} gives "room/". The path holds start's id, so it is never empty and size() - 1
        // cannot wrap.
        const std::string parentPath = joinPath(path, 1, path.size() - 1);
        const bool different = out.empty() || parentPath != previousParent;
        previousParent = parentPath;
        out.push_back({n, std::move(path), different, !n->children().empty()});
    }
    return out;
}

WidgetNode* UserInterface::gridById(std::string_view id) const {
    // A built-in root may be nested under another root (lighting under devices).
    WidgetNode* root = tree(id);
    return root ? root : getWidget(id);
}

std::vector<TreeListEntry> UserInterface::getWidgetListByGridId(std::string_view rootId) const {
    return getWidgetTreeAsList(gridById(rootId));
}

// Depth-first pre-order that includes start and link entries: each node's children are inserted at
// the front in order, so its first child comes next. seen skips items reached twice.
std::vector<TreeListEntry> UserInterface::getAnyWidgetTreeAsList(WidgetNode* start) const {
    std::vector<TreeListEntry> out;
    if (!start) return out;
    std::vector<TreeItem*> pending{start};
    std::set<const TreeItem*> seen;
    std::string previous;
    while (!pending.empty()) {
        TreeItem* item = pending.front();
        pending.erase(pending.begin());
        if (!seen.insert(item).second) continue;
        auto* node = qobject_cast<WidgetNode*>(item);
        if (node) pending.insert(pending.begin(), node->children().begin(), node->children().end());
        WidgetNode* parent = node ? node->parent() : qobject_cast<WidgetNode*>(item->parent());
        std::vector<std::string> path;
        // The path is the parent's path without its first id, and empty when there is no parent or
        // the parent is a root. Example: root R, room A, lamp L give R and A empty paths and L the
        // path [A].
        if (parent && parent->parent()) {
            path = parent->path();
            path.erase(path.begin());
        }
        const std::string joined = joinPath(path, 0, path.size());
        const bool different = out.empty() || joined != previous;
        previous = joined;
        out.push_back({item, std::move(path), different, node && !node->children().empty()});
    }
    return out;
}

std::vector<TreeListEntry> UserInterface::getAnyWidgetListByGridId(std::string_view rootId) const {
    return getAnyWidgetTreeAsList(gridById(rootId));
}

std::vector<WidgetNode*> UserInterface::getAllParentWidgetsByRoot(WidgetNode* start) const {
    std::vector<WidgetNode*> out;
    for (const auto& e : getWidgetTreeAsList(start))
        if (e.isParent) out.push_back(static_cast<WidgetNode*>(e.node));
    return out;
}

// Unlike getWidgetTreeAsList, start is included when it matches. The walk continues while nodes
// share start's top ancestor, or start itself when it has none, and stops on a repeated node. A
// null start gives an empty list.
std::vector<WidgetNode*> UserInterface::getWidgetsByType(WidgetNode* start, const std::vector<std::string>& renderIds) const {
    std::vector<WidgetNode*> out;
    if (!start) return out;
    auto matches = [&](WidgetNode* n) {
        return std::find(renderIds.begin(), renderIds.end(), n->renderId()) != renderIds.end();
    };
    if (matches(start)) out.push_back(start);
    WidgetNode* root = start->ancestor() ? start->ancestor() : start;
    std::set<const WidgetNode*> seen{start};
    for (WidgetNode* n = start->nextNode(); n && seen.insert(n).second; n = n->nextNode()) {
        if ((n->ancestor() ? n->ancestor() : n) != root) break;
        if (matches(n)) out.push_back(n);
    }
    return out;
}

std::vector<WidgetNode*> UserInterface::getWidgetsByName(std::string_view text) const {
    std::vector<WidgetNode*> out;
    const QString needle = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    // Every indexed node, dummies included, is matched by a case-insensitive substring of its
    // label; empty text matches all of them. Results follow the index's iteration order.
    for (const auto& [id, node] : m_nodes)
        if (QString::fromStdString(node->label()).contains(needle, Qt::CaseInsensitive)) out.push_back(node);
    return out;
}

// --- components ---

Behaviour* UserInterface::getWidgetBehaviorByComponentId(std::string_view componentId) const {
    // The raw pointer comes from the shared entry in m_components; it stays valid only while that
    // entry holds it.
    auto b = sharedBehaviour(componentId);
    return b.get();
}

std::shared_ptr<Behaviour> UserInterface::sharedBehaviour(std::string_view componentId) const {
    auto it = m_components.find(componentId);
    // Only the first behaviour registered for the component is returned; a component with nodes
    // but no behaviour gives null.
    return it == m_components.end() || it->second.behaviours.empty() ? nullptr : it->second.behaviours.front();
}

std::vector<const UserInterface::ComponentEntry*> UserInterface::componentsInOrder() const {
    std::vector<const ComponentEntry*> entries;
    entries.reserve(m_components.size());
    for (const auto& [id, entry] : m_components)
        if (!entry.behaviours.empty()) entries.push_back(&entry);
    // Components without behaviours are left out; sorting by order reproduces the order in which
    // components first got a behaviour.
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->order < b->order; });
    return entries;
}

std::vector<Behaviour*> UserInterface::getWidgetBehaviors() const {
    std::vector<Behaviour*> out;
    // Within a component, behaviours come in registration order.
    for (const ComponentEntry* entry : componentsInOrder())
        for (const auto& b : entry->behaviours) out.push_back(b.get());
    return out;
}

std::vector<std::string> UserInterface::getWidgetVoskComponentIds() const {
    std::vector<std::string> out;
    // front() is reached only for entries with behaviours, since componentsInOrder leaves the
    // others out.
    for (const ComponentEntry* entry : componentsInOrder()) out.push_back(entry->behaviours.front()->componentId());
    return out;
}

// Results follow the tree walk below the root, which leaves the root out; only the first result
// gets differentParent.
std::vector<TreeListEntry> UserInterface::getWidgetsByComponentId(std::string_view componentId, std::string_view rootId) const {
    std::vector<TreeListEntry> out;
    auto it = m_components.find(componentId);
    if (it == m_components.end()) return out;
    WidgetNode* root = tree(rootId);
    if (!root) return out;
    const auto& nodes = it->second.nodes;
    for (const auto& e : getWidgetTreeAsList(root)) {
        auto* n = static_cast<WidgetNode*>(e.node);
        if (std::find(nodes.begin(), nodes.end(), n) == nodes.end()) continue;
        out.push_back({n, e.path, out.empty(), e.isParent});
    }
    return out;
}

WidgetNode* UserInterface::getWidgetByComponentId(std::string_view componentId) const {
    if (!getWidgetBehaviorByComponentId(componentId)) return nullptr;
    // The roots are tried in this fixed order, and the first node in walk order is returned; a
    // component without a behaviour gives null at once.
    for (std::string_view root : {"ambients", "functions", "orphans", "scenario-triggers", "schedule-states"}) {
        auto entries = getWidgetsByComponentId(componentId, root);
        if (!entries.empty()) return static_cast<WidgetNode*>(entries.front().node);
    }
    return nullptr;
}

std::vector<WidgetNode*> UserInterface::getAllWidgetsWithBehaviors(WidgetNode* root) const {
    std::vector<WidgetNode*> out;
    if (!root) return out;
    for (WidgetNode* n : root->descendants())
        if (n->behavior() && sharedBehaviour(n->behavior()->componentId())) out.push_back(n);
    return out;
}

PCancelable<void> UserInterface::initBehaviors() {
    std::vector<PCancelable<void>> inits;
    for (Behaviour* b : getWidgetBehaviors()) {
        QPointer<Behaviour> guard(b);
        // The guard keeps the log safe if the behaviour is deleted before failing. The error is
        // rethrown, so all() rejects when any init fails.
        inits.push_back(b->init().then([](bool) {}).catchError([guard](std::exception_ptr e) -> void {
            Log::error("user:interface:behavior:init:error",
                       json::object{{"componentId", guard ? guard->componentId() : std::string()},
                                    {"error", errorToJSON(e)}});
            std::rethrow_exception(e);
        }));
    }
    // Resolves once every behaviour's init has resolved; with no behaviours it resolves on an
    // empty list.
    return all(inits).then([](const std::vector<std::monostate>&) {});
}

std::vector<std::string> UserInterface::getNodePath(const WidgetNode* node) {
    std::vector<std::string> labels;
    if (!node) return labels;
    auto chain = node->allParentsWithRoot();
    for (WidgetNode* p : chain) {
        // Chain members whose status has hidden set to true add no label; a null node gives an
        // empty list.
        if (auto* h = p->status().if_contains("hidden"); h && h->is_bool() && h->as_bool()) continue;
        labels.push_back(p->label());
    }
    return labels;
}

}  // namespace veltra
