#pragma once
// Deep merge of configuration records: the result is a fresh copy (no source is
// changed), later sources win, objects merge member by member, lists are replaced
// whole and null overwrites like any other value. Members keep the position of their
// first appearance; members new in a later source are appended.
#include "core/Json.h"

#include <functional>
#include <initializer_list>
#include <span>

namespace veltra {

// Merges source into target in place, with the rules above.
void mergeInto(json::value& target, const json::value& source);
void mergeInto(json::object& target, const json::object& source);

json::value deepMerge(const json::value& base, const json::value& over);
json::object deepMerge(const json::object& base, const json::object& over);

// deepMerge({defaults, typeDefaults, record}): sources are taken by reference, so only
// the result is a copy. An empty list gives null.
json::value deepMerge(std::initializer_list<std::reference_wrapper<const json::value>> sources);
json::value deepMerge(std::span<const json::value> sources);

}  // namespace veltra
