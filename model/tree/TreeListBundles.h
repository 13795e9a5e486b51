#pragma once
// Regrouping flattened tree lists for list views: entries of one parent together, hidden
// groups last, one entry per locked grid.
#include "model/tree/UserInterface.h"

#include <vector>

namespace veltra {

// The entry's node is hidden: a real node by its own and its ancestors' status, a link
// by its linked node's.
bool isEntryHidden(const TreeListEntry& entry);

// Groups by parent path (`path` without its last id), groups in first-occurrence order,
// entries in order; differentParent on the first entry of each group only.
std::vector<TreeListEntry> groupByParentPath(std::vector<TreeListEntry> entries);

// Groups as groupByParentPath; a group whose entries are all hidden moves after the
// others (relative order kept otherwise).
std::vector<TreeListEntry> sortAnyWidgetNodeBundles(std::vector<TreeListEntry> entries);

// Runs of consecutive entries with the same path form groups; differentParent on the
// first entry of each run only.
std::vector<TreeListEntry> groupVirtualWidgetNodeBundles(std::vector<TreeListEntry> entries);

// Keeps an entry unless its linked node still requires passwords and an entry already
// kept has a linked node with the same grantedPasswordsPath: behind a locked grid only
// one entry shows.
std::vector<TreeListEntry> reduceGridVirtualNodeBundleByPasswords(const std::vector<TreeListEntry>& entries);

}  // namespace veltra
