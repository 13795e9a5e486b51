/*
 * Reorders flat lists of tree entries for list views. Entries can be grouped by parent path,
 * grouped with wholly hidden groups moved last, grouped into runs of equal paths, or thinned so
 * that one entry shows behind a locked grid. The filtered-list methods of UserInterface drop
 * entries by type, by having children and by hidden state from the tree walks, then pass what is
 * left through one of these groupings. Each grouping sets differentParent on the first entry of
 * each group and clears it on the rest.
 */
#include "model/tree/TreeListBundles.h"

#include <algorithm>

namespace veltra {
namespace {

// The node an entry shows: itself, or a link's linked node.
WidgetNode* shownNode(const TreeListEntry& entry) {
    // A link gives whatever its linkedNode returns; an item that is neither a link nor a real
    // node, or a null item, gives null.
    if (auto* v = qobject_cast<VirtualWidgetNode*>(entry.node)) return v->linkedNode();
    return qobject_cast<WidgetNode*>(entry.node);
}

std::vector<std::string> parentPath(const TreeListEntry& entry) {
    // An empty path stays empty, so an entry with an empty path and one whose path holds a single
    // id share the same key.
    std::vector<std::string> p = entry.path;
    if (!p.empty()) p.pop_back();
    return p;
}

struct Group {
    std::vector<std::string> key;
    std::vector<TreeListEntry> entries;
};

// A linear search over the groups keeps them in first-occurrence order, and entries keep their
// input order inside each group. Example: paths [a,x], [b,y], [a,z] give keys [a] and [b], and the
// output order [a,x], [a,z], [b,y].
std::vector<Group> groupsByParentPath(std::vector<TreeListEntry> entries) {
    std::vector<Group> groups;
    for (auto& e : entries) {
        std::vector<std::string> key = parentPath(e);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.key == key; });
        if (it == groups.end()) {
            groups.push_back({std::move(key), {}});
            // The iterator is taken again after push_back, since the push may reallocate the
            // vector.
            it = groups.end() - 1;
        }
        it->entries.push_back(std::move(e));
    }
    return groups;
}

// differentParent is overwritten here, so whatever the walk set on the entries is replaced.
std::vector<TreeListEntry> flatten(std::vector<Group> groups) {
    std::vector<TreeListEntry> out;
    for (auto& g : groups)
        for (std::size_t i = 0; i < g.entries.size(); ++i) {
            g.entries[i].differentParent = i == 0;
            out.push_back(std::move(g.entries[i]));
        }
    return out;
}

}  // namespace

// A link is judged by its own isHidden, a real node by its own; any other item, or a null item,
// counts as shown.
bool isEntryHidden(const TreeListEntry& entry) {
    if (auto* v = qobject_cast<VirtualWidgetNode*>(entry.node)) return v->isHidden();
    auto* n = qobject_cast<WidgetNode*>(entry.node);
    return n && n->isHidden();
}

std::vector<TreeListEntry> groupByParentPath(std::vector<TreeListEntry> entries) {
    return flatten(groupsByParentPath(std::move(entries)));
}

std::vector<TreeListEntry> sortAnyWidgetNodeBundles(std::vector<TreeListEntry> entries) {
    std::vector<Group> groups = groupsByParentPath(std::move(entries));
    // stable_partition keeps the relative order on both sides. Every group holds at least one
    // entry, so all_of never passes on an empty group.
    std::stable_partition(groups.begin(), groups.end(), [](const Group& g) {
        return !std::all_of(g.entries.begin(), g.entries.end(), isEntryHidden);
    });
    return flatten(std::move(groups));
}

std::vector<TreeListEntry> groupVirtualWidgetNodeBundles(std::vector<TreeListEntry> entries) {
    std::vector<Group> runs;
    for (auto& e : entries) {
        // Unlike groupByParentPath, the full path is compared, and only with the previous run.
        // Paths A, A, B, A give three runs, with differentParent true on the first, third and
        // fourth entries.
        if (runs.empty() || runs.back().key != e.path) runs.push_back({e.path, {}});
        runs.back().entries.push_back(std::move(e));
    }
    return flatten(std::move(runs));
}

// Every kept entry records its granted path, unlocked ones too, so an unlocked entry also blocks
// later locked entries with the same path. An entry without a shown node gets an empty path and
// counts as unlocked, so it is always kept.
std::vector<TreeListEntry> reduceGridVirtualNodeBundleByPasswords(const std::vector<TreeListEntry>& entries) {
    std::vector<TreeListEntry> kept;
    std::vector<std::vector<std::string>> keptPaths;
    for (const auto& e : entries) {
        WidgetNode* node = shownNode(e);
        std::vector<std::string> granted = node ? node->grantedPasswordsPath() : std::vector<std::string>{};
        const bool locked = node && node->requiredParentsPassword();
        if (locked && std::find(keptPaths.begin(), keptPaths.end(), granted) != keptPaths.end()) continue;
        kept.push_back(e);
        keptPaths.push_back(std::move(granted));
    }
    return kept;
}

// --- the filtered lists of UserInterface ---

namespace {
// An empty types list admits every entry, even one whose shown node is null; otherwise a null
// shown node never matches.
bool typeMatches(const TreeListFilter& filter, const WidgetNode* node) {
    if (filter.types.empty()) return true;
    if (!node) return false;
    return std::find(filter.types.begin(), filter.types.end(), node->renderId()) != filter.types.end();
}

// The filter's showHidden takes precedence; otherwise the theme's showHiddenWidgets must be a JSON
// true.
bool showsHidden(const UserInterface& ui, const TreeListFilter& filter) {
    if (filter.showHidden) return true;
    auto* v = ui.theme().if_contains("showHiddenWidgets");
    return v && v->is_bool() && v->as_bool();
}
}  // namespace

// Walks only the real nodes below the root that gridById finds, then regroups the kept entries by
// parent path.
std::vector<TreeListEntry> UserInterface::getFilteredWidgetTreeList(std::string_view rootId,
                                                                    const TreeListFilter& filter) const {
    const bool hidden = showsHidden(*this, filter);
    std::vector<TreeListEntry> kept;
    for (auto& e : getWidgetListByGridId(rootId)) {
        if (!typeMatches(filter, shownNode(e))) continue;
        // ignoreParent drops entries that have children, so only leaves remain.
        if (filter.ignoreParent && e.isParent) continue;
        if (!hidden && isEntryHidden(e)) continue;
        kept.push_back(std::move(e));
    }
    return groupByParentPath(std::move(kept));
}

// The same filters apply over the walk that includes links and the start node; groups whose
// entries are all hidden go last.
std::vector<TreeListEntry> UserInterface::getFilteredAnyWidgetTreeList(std::string_view rootId,
                                                                       const TreeListFilter& filter) const {
    const bool hidden = showsHidden(*this, filter);
    std::vector<TreeListEntry> kept;
    for (auto& e : getAnyWidgetListByGridId(rootId)) {
        if (!typeMatches(filter, shownNode(e))) continue;
        if (filter.ignoreParent && e.isParent) continue;
        if (!hidden && isEntryHidden(e)) continue;
        kept.push_back(std::move(e));
    }
    return sortAnyWidgetNodeBundles(std::move(kept));
}

}  // namespace veltra
