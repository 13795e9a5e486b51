#pragma once
// From the flat node map of an interface document to one tree per built-in root.
#include "core/Json.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace veltra {

// One node of a parsed tree. It points at its record instead of copying it: the
// document's own record, or a merged one held by the forest (built-in roots).
struct ParsedNode {
    std::string_view id;
    const json::object* record = nullptr;
    std::vector<ParsedNode> children;
};

// Every tree of a document, in the order of the built-in roots with `orphans` last. Valid
// while the node map it was parsed from lives.
struct ParsedForest {
    std::vector<ParsedNode> roots;
    std::deque<json::object> merged;  // records made by merging with a built-in root
};

// Root id -> nested record (each record's `children` holds the child records
// themselves), in the order of the built-in roots; `orphans` last.
using ParsedTrees = std::vector<std::pair<std::string, json::object>>;

namespace DocumentParser {

// Builds one tree per built-in root (the built-in label, icons and layout win over the
// document's; children come from the document unless the built-in root fixes its own),
// drops roots that the document nests under another root, and gathers every record no
// root reaches under `orphans`, in source-map order.
ParsedForest parseForest(const json::object& widgetNodes);
ParsedTrees parseVoskWidgetNodes(const json::object& widgetNodes);

// Expands one record breadth-first, resolving child ids in `nodes`; every id it places
// is added to `visited`. A missing child is logged and skipped. An id that was already
// placed (a cycle, or a record listed under two parents) is logged and not placed
// again, so the expansion always terminates and yields a tree.
json::object parseVoskWidget(const json::object& record, const json::object& nodes,
                             std::unordered_set<std::string>& visited);

// The nested record form of a parsed tree.
json::object toNestedRecord(const ParsedNode& node);

// Shallow combination of two root maps: the remote entries replace the local ones with
// the same root id; an empty remote map gives a copy of the local one.
json::object mergeWidgets(const json::object& local, const json::object& remote);

}  // namespace DocumentParser
}  // namespace veltra
