#pragma once
// The rules a deployment file (or a test override) must follow before it is merged
// over the built-in constants.
#include "core/Json.h"

#include <string>

namespace veltra {

// "" when overrides may be merged over builtIn, else one line naming the key path and
// the problem: a key that builtIn does not have (checked at every depth where builtIn
// holds an object, except inside `roots`, whose content is free), or a value of another
// kind than the built-in one. Numbers: a constant written with a decimal point takes
// any number, a whole one only whole numbers. A list's elements must have the kind of
// the built-in list's elements.
std::string checkConfigOverrides(const json::object& builtIn, const json::object& overrides);

}  // namespace veltra
