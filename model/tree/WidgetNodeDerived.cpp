// The derived properties of a node: its place in the tree, display flags, labels,
// layout (render mode, merged configurations, columns) and passwords.
#include "core/Config.h"
#include "core/DeepMerge.h"
#include "model/component/Behaviour.h"
#include "model/tree/UserInterface.h"
#include "model/tree/VirtualWidgetNode.h"
#include "model/tree/WidgetNode.h"
#include "model/ui/NodeRecords.h"

#include <QString>

#include <algorithm>

namespace veltra {
namespace {

// Shared null value that member() returns for absent keys, so callers can hold a reference without
// copying or checking for null.
const json::value kNull;

// Returns a reference into o, or to kNull when the key is absent; the reference is valid only
// while o lives.
const json::value& member(const json::object& o, std::string_view key) {
    auto* v = o.if_contains(key);
    return v ? *v : kNull;
}

// Truthiness in the style of JavaScript: null, false, numeric zero and the empty string are false,
// and every array or object is true even when empty. For example 0.0 gives false and "0" gives
// true.
bool truthy(const json::value& v) {
    if (v.is_bool()) return v.as_bool();
    if (v.is_null()) return false;
    if (v.is_number()) return v.to_number<double>() != 0;
    if (v.is_string()) return !v.as_string().empty();
    return true;
}

// Non-string entries of the configured list are skipped; an absent or empty list yields false.
bool listHas(std::string_view key, std::string_view id) {
    for (const auto& v : CONFIG.list(key))
        if (v.is_string() && v.as_string() == id) return true;
    return false;
}

// Null unless the key exists and holds an object, so callers can test the pointer instead of the
// kind.
const json::object* objectAt(const json::object& o, std::string_view key) {
    auto* v = o.if_contains(key);
    return v && v->is_object() ? &v->as_object() : nullptr;
}

// Keeps the text before the first '-' or '_' and lowercases it, so "pt_BR" gives "pt" and "EN"
// gives "en". With no separator, cut is npos and substr keeps the whole string.
std::string languageOf(std::string_view locale) {
    auto cut = locale.find_first_of("-_");
    return QString::fromUtf8(locale.substr(0, cut).data(), static_cast<int>(locale.substr(0, cut).size()))
        .toLower()
        .toStdString();
}

// By exact key, else the first non-empty entry of the same language.
std::optional<std::string> pickLocale(const json::object& labels, const std::string& locale) {
    // An exact key wins only when its value is a non-empty string; an empty exact entry falls
    // through to the language match.
    if (auto* v = labels.if_contains(locale); v && v->is_string() && !v->as_string().empty())
        return std::string(asView(v->as_string()));
    // For "de-AT", an entry keyed "de_DE" or "de" qualifies; the first match in the object's
    // iteration order is returned.
    const std::string lang = languageOf(locale);
    for (const auto& [key, v] : labels)
        if (v.is_string() && !v.as_string().empty() && languageOf(key) == lang) return std::string(asView(v.as_string()));
    return std::nullopt;
}

}  // namespace

// The parent is looked up by id through the UI rather than held as a pointer, so it is null
// without a UI, without a parent id, or when the id is not registered.
WidgetNode* WidgetNode::parent() const { return m_ui && !m_parentId.empty() ? m_ui->getWidget(m_parentId) : nullptr; }

// Ancestors ordered root first and nearest parent last. The seen set, seeded with this node, ends
// the walk at the first repeated node, so a cycle in parent ids cuts the chain short instead of
// looping.
std::vector<WidgetNode*> WidgetNode::allParentsWithRoot() const {
    std::vector<WidgetNode*> chain;
    std::set<const WidgetNode*> seen{this};
    for (WidgetNode* p = parent(); p && seen.insert(p).second; p = p->parent()) chain.push_back(p);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Always ends with this node's own id, so a parentless node yields a single entry.
std::vector<std::string> WidgetNode::path() const {
    std::vector<std::string> ids;
    for (WidgetNode* p : allParentsWithRoot()) ids.push_back(p->id());
    ids.push_back(m_id);
    return ids;
}

// Same order as path(), but uses label() at every level, so user overrides and locale selection
// apply.
std::vector<std::string> WidgetNode::pathLabels() const {
    std::vector<std::string> labels;
    for (WidgetNode* p : allParentsWithRoot()) labels.push_back(p->label());
    labels.push_back(label());
    return labels;
}

// Ancestors without the root; a direct child of the root, or the root itself, gets an empty list.
std::vector<WidgetNode*> WidgetNode::allParents() const {
    auto chain = allParentsWithRoot();
    if (!chain.empty()) chain.erase(chain.begin());
    return chain;
}

// Topmost ancestor; a parentless node gets null, not itself.
WidgetNode* WidgetNode::ancestor() const {
    auto chain = allParentsWithRoot();
    return chain.empty() ? nullptr : chain.front();
}

// Pre-order walk with an explicit stack. Children that are not WidgetNode are dropped along with
// their subtrees.
std::vector<WidgetNode*> WidgetNode::descendants() const {
    std::vector<WidgetNode*> out;
    std::set<const WidgetNode*> seen{this};
    // Pre-order: children pushed in reverse so the first child is taken first.
    std::vector<WidgetNode*> pending;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        if (auto* n = qobject_cast<WidgetNode*>(*it)) pending.push_back(n);
    while (!pending.empty()) {
        WidgetNode* n = pending.back();
        pending.pop_back();
        // A node reached a second time, or this node itself, is neither emitted again nor
        // expanded, which also ends cycles.
        if (!seen.insert(n).second) continue;
        out.push_back(n);
        for (auto it = n->m_children.rbegin(); it != n->m_children.rend(); ++it)
            if (auto* c = qobject_cast<WidgetNode*>(*it)) pending.push_back(c);
    }
    return out;
}

// The index counts every child of the parent, including items that are not WidgetNode; it is -1
// without a parent or when this node is missing from the parent's list.
std::ptrdiff_t WidgetNode::parentIndex() const {
    WidgetNode* p = parent();
    if (!p) return -1;
    auto it = std::find(p->m_children.begin(), p->m_children.end(), this);
    return it == p->m_children.end() ? -1 : it - p->m_children.begin();
}

// Pre-order successor: the first WidgetNode child, otherwise the next WidgetNode sibling of this
// node or of the nearest ancestor that has one; null past the end of the tree.
WidgetNode* WidgetNode::nextNode() const {
    for (TreeItem* c : m_children)
        if (auto* n = qobject_cast<WidgetNode*>(c)) return n;
    const WidgetNode* node = this;
    std::set<const WidgetNode*> seen{this};
    while (node) {
        WidgetNode* p = node->parent();
        // Stopping at a repeated parent keeps a parent-id cycle from climbing forever.
        if (!p || !seen.insert(p).second) return nullptr;
        auto it = std::find(p->m_children.begin(), p->m_children.end(), node);
        // When node is not among p's children, no siblings are scanned and the climb continues
        // from p.
        if (it != p->m_children.end())
            for (++it; it != p->m_children.end(); ++it)
                if (auto* n = qobject_cast<WidgetNode*>(*it)) return n;
        node = p;
    }
    return nullptr;
}

// Any parentless node is a root, and the "gridIsRootOverride" config list can also mark a child as
// a root by id.
bool WidgetNode::isRoot() const { return !parent() || listHas("gridIsRootOverride", m_id); }

// The root's own hidden flag is not inherited here, because allParents() drops the root; only the
// node itself and the ancestors between it and the root count.
bool WidgetNode::isHidden() const {
    if (truthy(member(status(), "hidden"))) return true;
    for (WidgetNode* p : allParents())
        if (truthy(member(p->status(), "hidden"))) return true;
    return false;
}

// Null when the config has no "localeLabels" object or there is no UI; otherwise pickLocale
// chooses by the UI's widget language.
std::optional<std::string> WidgetNode::localeLabel() const {
    const json::object* labels = objectAt(config(), "localeLabels");
    if (!labels || !m_ui) return std::nullopt;
    return pickLocale(*labels, m_ui->widgetLanguage());
}

// Precedence: a locale label, then the config "label" (a non-string is treated as empty),
// translated in the "widget" context when "localized" is truthy and a UI exists.
std::string WidgetNode::localizedConfigLabel() const {
    if (auto l = localeLabel()) return *l;
    const json::value& label = member(config(), "label");
    std::string text = label.is_string() ? std::string(asView(label.as_string())) : "";
    if (truthy(member(config(), "localized")) && m_ui) return m_ui->translate(text, "widget");
    return text;
}

// A user override in storage "widgetLabels" keyed by this id wins. A string is used as is, even
// when empty; an object is resolved by locale and falls through to the config when nothing
// matches.
std::string WidgetNode::label() const {
    if (m_ui) {
        if (const json::object* overrides = objectAt(m_ui->userStorage(), "widgetLabels")) {
            const json::value& own = member(*overrides, m_id);
            if (own.is_string()) return std::string(asView(own.as_string()));
            if (own.is_object())
                if (auto l = pickLocale(own.as_object(), m_ui->widgetLanguage())) return *l;
        }
    }
    return localizedConfigLabel();
}

// Fallback icon used when the config offers no matching icon object.
json::object WidgetNode::typeIcon() { return {{"id", "widget-icon:empty"}, {"type", "svg"}}; }

// The lookup key is "defaultIconStatus" as a string, an integer as decimal text (3 becomes "3"),
// or "DEFAULT" otherwise; a missing or non-object entry gives typeIcon().
json::value WidgetNode::defaultIcon() const {
    if (const json::object* icons = objectAt(config(), "icons")) {
        const json::value& key = member(config(), "defaultIconStatus");
        std::string k = key.is_string() ? std::string(asView(key.as_string()))
                        : key.is_number() ? std::to_string(key.to_number<std::int64_t>())
                                          : "DEFAULT";
        if (auto* icon = icons->if_contains(k); icon && icon->is_object()) return *icon;
    }
    return typeIcon();
}

// Reads status[name] as {condition, componentId}. Without a componentId the condition's truthiness
// decides; with one, the component's current value must equal the condition. A missing entry, UI
// or behaviour gives false.
bool WidgetNode::statusCondition(std::string_view name) const {
    const json::object* cond = objectAt(status(), name);
    if (!cond) return false;
    const json::value& condition = member(*cond, "condition");
    const json::value& componentId = member(*cond, "componentId");
    if (!componentId.is_string() || componentId.as_string().empty()) return truthy(condition);
    Behaviour* b = m_ui ? m_ui->getWidgetBehaviorByComponentId(asView(componentId.as_string())) : nullptr;
    if (!b) return false;
    const json::value& v = b->value();
    // Strict equality: numbers compare by value across integer and floating kinds.
    if (v.is_number() && condition.is_number()) return v.to_number<double>() == condition.to_number<double>();
    return v == condition;
}

// hideWhen, blinkWhen and disableWhen share the same evaluation and differ only in the status key.
bool WidgetNode::statusHide() const { return statusCondition("hideWhen"); }
bool WidgetNode::statusBlink() const { return statusCondition("blinkWhen"); }
bool WidgetNode::statusDisable() const { return statusCondition("disableWhen"); }

// Only the three Info render ids can be read-only, and only while the config's "editable" is not
// truthy.
bool WidgetNode::isReadonlyWidget() const {
    const std::string r = renderId();
    return (r == "InfoColorWidget" || r == "InfoTextWidget" || r == "InfoWidget") &&
           !truthy(member(config(), "editable"));
}

// Full render when the render id is in fullRenderWidgetTypes, or in
// fullRenderUnlessLabelWidgetTypes while the resolved render mode is not "label".
bool WidgetNode::isFullRenderWidget() const {
    const std::string r = renderId();
    if (listHas("fullRenderWidgetTypes", r)) return true;
    const json::value mode = widgetRenderMode();
    return listHas("fullRenderUnlessLabelWidgetTypes", r) && !(mode.is_string() && mode.as_string() == "label");
}

bool WidgetNode::isLinkedGridWidget() const { return renderId() == WidgetTypes::kLinkedGrid; }

// Checks only this node and its direct parent; a linked grid further up is not found.
WidgetNode* WidgetNode::linkedGridSourceWidget() const {
    if (isLinkedGridWidget()) return const_cast<WidgetNode*>(this);
    WidgetNode* p = parent();
    return p && p->isLinkedGridWidget() ? p : nullptr;
}

// Any node with a parent that is not a linked grid; a parentless node gives false.
bool WidgetNode::is4thLevelGrid() const { return parent() && !isLinkedGridWidget(); }
bool WidgetNode::is4thLevelParent() const { return is4thLevelGrid() && !m_children.empty(); }
// Having any child counts, including items that are not WidgetNode.
bool WidgetNode::isGridNode() const { return isRoot() || isLinkedGridWidget() || !m_children.empty(); }
// Reads the authored grid config, not the merged one, so a theme default type does not make a map.
bool WidgetNode::isMap() const {
    const json::value& t = member(gridConfig(), "type");
    return t.is_string() && t.as_string() == "map";
}
bool WidgetNode::isInsideMap() const {
    WidgetNode* p = parent();
    return p && p->isMap();
}
// Grid scenario nodes are recognised by their origin alone; the child checks below skip them.
bool WidgetNode::isGridScenarioNode() const {
    return m_origin.is_string() && m_origin.as_string() == UserInterface::gridScenarioOrigin;
}

// Skips grid scenario nodes only. A first remaining child that is not a WidgetNode ends the search
// with null rather than moving on.
WidgetNode* WidgetNode::innerFirstChild() const {
    for (TreeItem* c : m_children) {
        auto* n = qobject_cast<WidgetNode*>(c);
        if (n && n->isGridScenarioNode()) continue;
        return n;
    }
    return nullptr;
}

bool WidgetNode::hasMapChildren() const {
    WidgetNode* c = innerFirstChild();
    return c && c->isMap();
}

// Majority vote over the children on whether their render mode is "classic". Grid scenario nodes
// are skipped; a virtual node uses its own size when set, otherwise its linked node's size, and
// the linked node's mode; other items count as non-classic without a size.
bool WidgetNode::hasClassicChildren() const {
    struct Shape {
        bool classic;
        bool fullWidth;
    };
    std::vector<Shape> shapes;
    for (TreeItem* item : m_children) {
        const WidgetNode* node = nullptr;
        const json::object* size = nullptr;
        if (auto* n = qobject_cast<WidgetNode*>(item)) {
            if (n->isGridScenarioNode()) continue;
            node = n;
            size = &n->size();
        } else if (auto* v = qobject_cast<VirtualWidgetNode*>(item)) {
            node = v->linkedNode();
            if (v->size()) size = v->size().get();
            else if (node) size = &node->size();
        }
        const json::value mode = node ? node->widgetRenderMode() : json::value();
        shapes.push_back({mode.is_string() && mode.as_string() == "classic",
                          size && truthy(member(*size, "fullWidth"))});
    }
    // No counted children means not classic.
    if (shapes.empty()) return false;
    std::vector<Shape> considered;
    for (const Shape& s : shapes)
        if (!s.fullWidth) considered.push_back(s);
    // Full-width children are ignored unless every child is full width, in which case all of them
    // vote.
    if (considered.empty()) considered = shapes;
    const std::size_t classic = static_cast<std::size_t>(
        std::count_if(considered.begin(), considered.end(), [](const Shape& s) { return s.classic; }));
    // A tie follows the first considered child: with [classic, grid, classic, grid], 2*2 equals 4
    // and the result is true. Otherwise a strict majority decides, so 3 classic of 5 gives 6 > 5
    // and true.
    if (classic * 2 == considered.size()) return considered.front().classic;
    return classic * 2 > considered.size();
}

// The theme's "defaultWidgetViewMode" applies only to non-grid nodes and to fourth-level parents;
// other grid nodes, a missing UI or an absent theme entry give null.
json::value WidgetNode::themeWidgetViewMode() const {
    if (!m_ui) return nullptr;
    const json::value& mode = member(m_ui->theme(), "defaultWidgetViewMode");
    if (mode.is_null()) return nullptr;
    return !isGridNode() || is4thLevelParent() ? mode : json::value();
}

// Precedence: theme view mode, then the widget config's "mode", then the theme
// "defaultWidgetConfig" mode (which may itself be null).
json::value WidgetNode::widgetRenderMode() const {
    json::value mode = themeWidgetViewMode();
    if (!mode.is_null()) return mode;
    if (const json::value& own = member(widgetConfig(), "mode"); !own.is_null()) return own;
    if (m_ui)
        if (const json::object* d = objectAt(m_ui->theme(), "defaultWidgetConfig")) return member(*d, "mode");
    return nullptr;
}

// Layers the theme "defaultWidgetConfig", then own keys replace whole entries, then the theme view
// mode is forced. With a parent, "style" becomes the parent's merged widgetStyle deep-merged with
// the widget's own style.
json::object WidgetNode::mergedWidgetConfig() const {
    json::object merged;
    if (m_ui)
        if (const json::object* d = objectAt(m_ui->theme(), "defaultWidgetConfig")) merged = *d;
    for (const auto& [k, v] : widgetConfig()) merged[k] = v;
    if (json::value mode = themeWidgetViewMode(); !mode.is_null()) merged["mode"] = mode;
    if (WidgetNode* p = parent()) {
        // Recursive: each call merges the whole ancestor chain again, so the cost grows with
        // depth.
        json::object parentGrid = p->mergedGridConfig();
        merged["style"] = deepMerge(member(parentGrid, "widgetStyle"), member(widgetConfig(), "style"));
    }
    return merged;
}

// Authored grid config is deep-merged over the theme "defaultGridConfig", then theme override
// columns replace "columns".
json::object WidgetNode::mergedGridConfig() const {
    json::object merged;
    const json::object* themeGrid = m_ui ? objectAt(m_ui->theme(), "defaultGridConfig") : nullptr;
    merged = themeGrid ? deepMerge(*themeGrid, gridConfig()) : gridConfig();
    json::value themeColumns = themeGridColumns();
    if (!themeColumns.is_null()) merged["columns"] = themeColumns;
    // When the theme reshapes columns and defines "childrenAspectRatio", the ratio comes from the
    // root's merged config so that every level starts from the same value; the root itself takes
    // the theme value.
    if (hasThemeGridColumns() && themeGrid && themeGrid->contains("childrenAspectRatio")) {
        WidgetNode* root = ancestor();
        merged["childrenAspectRatio"] =
            root ? member(root->mergedGridConfig(), "childrenAspectRatio") : themeGrid->at("childrenAspectRatio");
    }
    // For these four keys the parent's merged value lies beneath the node's own, and because the
    // parent's value is built the same way, every ancestor contributes.
    if (WidgetNode* p = parent()) {
        json::object parentGrid = p->mergedGridConfig();
        for (std::string_view key : {"childrenAspectRatio", "style", "cellStyle", "widgetStyle"})
            merged[key] = deepMerge(member(parentGrid, key), member(merged, key));
    }
    return merged;
}

json::object WidgetNode::mergedDetailConfig() const {
    const json::object* d = m_ui ? objectAt(m_ui->theme(), "defaultDetailConfig") : nullptr;
    // The authored detail config is deep-merged over the theme's defaults when the theme has them.
    return d ? deepMerge(*d, detailConfig()) : detailConfig();
}

json::value WidgetNode::themeGridColumns() const {
    if (!m_ui) return nullptr;
    // The children's shape picks the theme key: "overrideListColumns" for classic children,
    // "overrideGridColumns" otherwise. Only a numeric result is kept; anything else gives null.
    const json::value& v = member(m_ui->theme(), hasClassicChildren() ? "overrideListColumns" : "overrideGridColumns");
    json::value read = readColumnSetting(v);
    return read.is_number() ? read : json::value();
}

// True when a theme override exists and differs from the authored columns: theme 3 with authored 3
// gives false, while an authored "auto" gives true.
bool WidgetNode::hasThemeGridColumns() const {
    json::value t = themeGridColumns();
    if (t.is_null()) return false;
    json::value authored = readColumnSetting(member(gridConfig(), "columns"));
    return !(authored.is_number() && authored.to_number<double>() == t.to_number<double>());
}

// The user's own column choice, stored per widget id under storage "widgetStyles".
json::value WidgetNode::settingColumns() const {
    if (!m_ui) return nullptr;
    const json::object* styles = objectAt(m_ui->userStorage(), "widgetStyles");
    const json::object* own = styles ? objectAt(*styles, m_id) : nullptr;
    return own ? readColumnSetting(member(*own, "columns")) : json::value();
}

// The app-wide choice, stored under the background grid's id; it is ignored when the children are
// classic.
json::value WidgetNode::appSettingColumns() const {
    if (!m_ui || hasClassicChildren()) return nullptr;
    const json::object* styles = objectAt(m_ui->userStorage(), "widgetStyles");
    const json::object* app = styles ? objectAt(*styles, m_ui->backgroundGridId()) : nullptr;
    return app ? readColumnSetting(member(*app, "columns")) : json::value();
}

// Columns stored per grid scenario id under "gridScenariosColumns".
json::value WidgetNode::scenarioSettingColumns() const {
    if (!m_ui) return nullptr;
    const json::object* cols = objectAt(m_ui->userStorage(), "gridScenariosColumns");
    return cols ? readColumnSetting(member(*cols, m_id)) : json::value();
}

json::value WidgetNode::pickedColumns() const {
    // The user's own choice, then the app-wide one, else "auto"; scenario columns and theme
    // overrides are not consulted here.
    if (json::value s = settingColumns(); !s.is_null()) return s;
    if (json::value a = appSettingColumns(); !a.is_null()) return a;
    return "auto";
}

json::value WidgetNode::defaultColumns() const {
    // Same fallbacks as pickedColumns, but the theme override takes the place of the user's own
    // choice.
    if (json::value t = themeGridColumns(); !t.is_null()) return t;
    if (json::value a = appSettingColumns(); !a.is_null()) return a;
    return "auto";
}

bool WidgetNode::autoColumns() const {
    json::value picked = pickedColumns();
    // Auto only while no theme override exists and the picked value is the string "auto".
    return themeGridColumns().is_null() && picked.is_string() && picked.as_string() == "auto";
}

// Classic children always get one column; otherwise the node's authored count, then the parent's,
// else 1.
std::int64_t WidgetNode::autoResolvedColumns() const {
    if (hasClassicChildren()) return 1;
    if (m_authoredColumns) return *m_authoredColumns;
    if (WidgetNode* p = parent(); p && p->m_authoredColumns) return *p->m_authoredColumns;
    return 1;
}

json::value WidgetNode::resolvedColumns() const {
    if (json::value t = themeGridColumns(); !t.is_null()) return t;
    json::value picked = pickedColumns();
    // "auto" becomes a number here, so callers never see the string from this method.
    if (picked.is_string() && picked.as_string() == "auto") return autoResolvedColumns();
    return picked;
}

// In auto mode the list shows one column whatever resolvedColumns would give.
json::value WidgetNode::listColumns() const { return autoColumns() ? json::value(1) : resolvedColumns(); }

bool WidgetNode::themeReshapesList() const {
    json::value cols = listColumns();
    // Requires both a differing theme override and more than one displayed column.
    return hasThemeGridColumns() && cols.is_number() && cols.to_number<double>() > 1;
}

bool WidgetNode::hasPassword() const {
    const json::value& p = member(status(), "password");
    // Without a UI nothing counts as granted, so any non-empty password blocks.
    return p.is_string() && !p.as_string().empty() && !(m_ui && m_ui->isGranted(m_id));
}

// One entry per ancestor below the root that has a non-empty password, ordered root side first,
// each marked with whether the UI granted it.
std::vector<PasswordLevel> WidgetNode::parentPasswords() const {
    std::vector<PasswordLevel> levels;
    for (WidgetNode* p : allParents()) {
        const json::value& pw = member(p->status(), "password");
        if (pw.is_string() && !pw.as_string().empty())
            levels.push_back({p->id(), std::string(asView(pw.as_string())), m_ui && m_ui->isGranted(p->id())});
    }
    return levels;
}

std::vector<PasswordLevel> WidgetNode::requiredPasswords() const {
    auto levels = parentPasswords();
    // Keeps only the levels the user has not yet unlocked.
    std::erase_if(levels, [](const PasswordLevel& l) { return l.granted; });
    return levels;
}

bool WidgetNode::requiredParentsPassword() const { return !requiredPasswords().empty(); }

// Ancestor ids cut after the first ungranted protected ancestor, then without the root. For
// example, path [root, A, B, C, self] with B ungranted gives [root, A, B] and then [A, B]; with
// nothing required it gives [A, B, C].
std::vector<std::string> WidgetNode::grantedPasswordsPath() const {
    std::vector<std::string> ids = path();
    // path() always ends with this node's id, so there is always an element to drop.
    ids.pop_back();
    const auto required = requiredPasswords();
    if (!required.empty()) {
        auto it = std::find_if(ids.begin(), ids.end(), [&](const std::string& id) {
            return std::any_of(required.begin(), required.end(), [&](const PasswordLevel& l) { return l.id == id; });
        });
        if (it != ids.end()) ids.erase(it + 1, ids.end());
    }
    if (!ids.empty()) ids.erase(ids.begin());
    return ids;
}

}  // namespace veltra
