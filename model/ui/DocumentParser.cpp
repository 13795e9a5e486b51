/*
 * Turns a flat map of interface node records, keyed by id, into trees. Each built-in root from the
 * configuration is merged with the document's record of the same id and expanded breadth-first
 * through its child id lists, and every record no root reaches is gathered under an "orphans"
 * root. Nodes hold string views and record pointers instead of copies, so every record they point
 * at lives either in the caller's node map or in the deque of merged records that travels with the
 * result. A single visited set is shared by the roots in config order, so a node that an earlier
 * root reaches is not placed again by a later one.
 */
#include "model/ui/DocumentParser.h"

#include "core/Config.h"
#include "core/DeepMerge.h"
#include "core/log/Log.h"

#include <algorithm>

namespace veltra {
namespace DocumentParser {
namespace {

using IdSet = std::unordered_set<std::string_view>;

const json::object& builtInRoots() { return CONFIG.record("roots"); }

const json::object* recordIn(const json::object& map, std::string_view id) {
    auto* v = map.if_contains(id);
    // Null when the id is absent or its value is not an object, so callers treat non-object
    // entries as missing.
    return v && v->is_object() ? &v->as_object() : nullptr;
}

const json::array* childIds(const json::object& record) {
    auto* v = record.if_contains("children");
    return v && v->is_array() ? &v->as_array() : nullptr;
}

bool listContains(const json::array& list, std::string_view id) {
    for (const auto& v : list)
        if (v.is_string() && v.as_string() == id) return true;
    return false;
}

std::string_view idOf(const json::object& record) {
    auto* v = record.if_contains("id");
    // An empty view when the record has no id or its id is not a string.
    return v && v->is_string() ? asView(v->as_string()) : std::string_view();
}

// Keeps a merged record with its id set; the view of the id stays valid with the record.
const json::object* keep(std::deque<json::object>& merged, json::object record, std::string_view id) {
    // The id is written into the record itself, so idOf on the kept copy returns a view into
    // deque-owned storage. push_back on a deque never moves existing elements, so pointers
    // returned earlier stay valid.
    record["id"] = id;
    merged.push_back(std::move(record));
    return &merged.back();
}

// Breadth-first expansion. `only`, when given, limits the records that children resolve
// to (the orphans are expanded over the orphan records alone).
ParsedNode expand(std::string_view startId, const json::object* start, const json::object& nodes, IdSet& visited,
                  std::deque<json::object>& merged, const IdSet* only = nullptr) {
    // Nodes are linked by index into placed during the walk and only moved into each other at the
    // end, because growing placed may reallocate it and move the nodes.
    struct Placed {
        ParsedNode node;
        std::vector<std::size_t> children;
    };
    struct Entry {
        std::string_view id;
        const json::object* record;
        std::ptrdiff_t parent;  // index into placed, -1 for the start
    };
    std::vector<Placed> placed;
    std::deque<Entry> queue;
    // The start record is placed as given: it is neither checked against visited nor looked up in
    // nodes.
    queue.push_back({startId, start, -1});
    const json::object& roots = builtInRoots();

    while (!queue.empty()) {
        const Entry entry = queue.front();
        queue.pop_front();
        visited.insert(entry.id);
        const std::size_t index = placed.size();
        placed.push_back({{entry.id, entry.record, {}}, {}});
        if (entry.parent >= 0) placed[static_cast<std::size_t>(entry.parent)].children.push_back(index);

        const json::array* ids = childIds(*entry.record);
        if (!ids) continue;
        for (const auto& child : *ids) {
            if (!child.is_string()) continue;
            std::string_view childId = asView(child.as_string());
            // Every queued id is visited at once, so this also catches an id listed twice.
            if (visited.count(childId)) {
                Log::error("user:interface:parse:children:duplicate",
                           json::object{{"parentId", entry.id}, {"childId", childId}});
                continue;
            }
            const json::object* own = nullptr;
            std::string_view ownKey;
            // With `only`, a child outside that set can still resolve as a built-in root, but
            // never to the document's record.
            if (!only || only->count(childId)) {
                auto it = nodes.find(childId);
                if (it != nodes.end() && it->value().is_object()) {
                    own = &it->value().as_object();
                    ownKey = it->key();
                }
            }
            const json::object* builtIn = recordIn(roots, childId);
            const json::object* record = nullptr;
            // Four cases. With both records, a merged copy is kept. With only the document's
            // record, the node points straight into nodes. With only a built-in root, the copy is
            // merged over an empty children list. With neither, the child is logged and skipped.
            if (own && builtIn) {
                record = keep(merged, deepMerge(*own, *builtIn), childId);
            } else if (own) {
                record = own;
            } else if (builtIn) {
                record = keep(merged, deepMerge(json::object{{"children", json::array()}}, *builtIn), childId);
            } else {
                Log::error("user:interface:parse:children:missing", [&] {
                    return json::object{{"parentId", entry.id}, {"childId", childId}, {"parent", *entry.record}};
                });
                continue;
            }
            // The view must outlive this loop: take it from the record's key or id.
            std::string_view stableId = own && !builtIn ? ownKey : idOf(*record);
            // Marking the id at enqueue time means a later sibling in the same list, or a later
            // parent, already sees it as placed.
            visited.insert(stableId);
            queue.push_back({stableId, record, static_cast<std::ptrdiff_t>(index)});
        }
    }

    // Breadth-first order puts every child after its parent: assemble from the back.
    for (std::size_t i = placed.size(); i-- > 0;) {
        auto& children = placed[i].node.children;
        children.reserve(placed[i].children.size());
        for (std::size_t c : placed[i].children) children.push_back(std::move(placed[c].node));
    }
    // placed is never empty here, because the start entry is always placed first.
    return std::move(placed.front().node);
}

}  // namespace

ParsedForest parseForest(const json::object& nodes) {
    const json::object& roots = builtInRoots();
    const json::array& keepRemote = CONFIG.list("keepRootChildrenFromRemote");
    ParsedForest forest;
    IdSet visited;
    IdSet nestedRoots;

    for (const auto& [key, builtInValue] : roots) {
        // A built-in root already reached as a child of an earlier root is skipped, so it does not
        // become a root of its own.
        if (visited.count(key) || !builtInValue.is_object()) continue;
        const json::object& builtIn = builtInValue.as_object();
        const json::object* own = recordIn(nodes, key);
        json::object rec = own ? deepMerge(*own, builtIn) : builtIn;
        // For roots listed in keepRootChildrenFromRemote, or for built-in roots without a children
        // member, the children come from the document's record alone (empty when it has none).
        // Otherwise the merged record keeps the children the merge produced.
        if (listContains(keepRemote, key) || !builtIn.contains("children")) {
            const json::array* ownChildren = own ? childIds(*own) : nullptr;
            rec["children"] = ownChildren ? *ownChildren : json::array();
        }
        const json::object* root = keep(forest.merged, std::move(rec), key);
        ParsedNode tree = expand(key, root, nodes, visited, forest.merged);
        // Collects the direct child ids of each tree; the erase below removes every root whose id
        // is among them.
        for (const auto& c : tree.children) nestedRoots.insert(c.id);
        forest.roots.push_back(std::move(tree));
    }
    std::erase_if(forest.roots, [&](const ParsedNode& root) { return nestedRoots.count(root.id) > 0; });

    json::array orphanIds;
    IdSet orphans;
    // Orphans are collected in node-map order, skipping non-object values.
    for (const auto& [key, value] : nodes) {
        if (visited.count(key) || !value.is_object()) continue;
        orphanIds.emplace_back(key);
        orphans.insert(key);
    }
    json::object orphansRoot = recordIn(roots, "orphans") ? roots.at("orphans").as_object() : json::object();
    auto produced = std::find_if(forest.roots.begin(), forest.roots.end(),
                                 [](const ParsedNode& r) { return r.id == "orphans"; });
    // When "orphans" is itself a built-in root, its tree is dropped here and its merged record is
    // folded into the new one. This keeps orphans last, with exactly the orphan ids as its
    // children.
    if (produced != forest.roots.end()) {
        mergeInto(orphansRoot, *produced->record);
        forest.roots.erase(produced);
    }
    orphansRoot["children"] = orphanIds;
    const json::object* orphansRecord = keep(forest.merged, std::move(orphansRoot), "orphans");
    IdSet orphanVisited;
    // A fresh visited set and `only` make orphan children resolve only to orphan records. All
    // orphan ids are queued first as direct children, so an orphan that another orphan lists is
    // already visited by then and is logged as a duplicate.
    forest.roots.push_back(expand(idOf(*orphansRecord), orphansRecord, nodes, orphanVisited, forest.merged, &orphans));

    // The lambda only runs when trace logging is enabled.
    Log::trace("user:interface:trees", [&] {
        json::array ids;
        for (const auto& root : forest.roots) ids.emplace_back(root.id);
        return json::object{{"roots", std::move(ids)}, {"orphans", orphanIds}};
    });
    return forest;
}

json::object toNestedRecord(const ParsedNode& node) {
    json::object out = *node.record;
    out["id"] = node.id;
    json::array children;
    children.reserve(node.children.size());
    for (const auto& c : node.children) children.emplace_back(toNestedRecord(c));
    // The children member is always replaced, and becomes an empty array for leaves. Recursion
    // depth equals tree depth.
    out["children"] = std::move(children);
    return out;
}

ParsedTrees parseVoskWidgetNodes(const json::object& nodes) {
    ParsedForest forest = parseForest(nodes);
    ParsedTrees trees;
    trees.reserve(forest.roots.size());
    // The root id is copied into a string, because the views die with the forest.
    for (const auto& root : forest.roots) trees.emplace_back(std::string(root.id), toNestedRecord(root));
    return trees;
}

json::object parseVoskWidget(const json::object& record, const json::object& nodes,
                             std::unordered_set<std::string>& visited) {
    std::deque<json::object> merged;
    // names copies the caller's strings so the views in seen stay valid during this call. The
    // start record is copied into merged, with its own id.
    std::deque<std::string> names(visited.begin(), visited.end());
    IdSet seen(names.begin(), names.end());
    const json::object* start = keep(merged, record, idOf(record));
    json::object out = toNestedRecord(expand(idOf(*start), start, nodes, seen, merged));
    // The views are copied back into owned strings before names and merged are destroyed; ids that
    // were already visited simply stay.
    for (std::string_view id : seen) visited.emplace(id);
    return out;
}

json::object mergeWidgets(const json::object& local, const json::object& remote) {
    json::object out = local;
    // A remote value replaces the local one under the same key as a whole, without any deep merge.
    for (const auto& [key, value] : remote) out[key] = value;
    return out;
}

}  // namespace DocumentParser
}  // namespace veltra
