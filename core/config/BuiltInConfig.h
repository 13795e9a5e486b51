#pragma once
// The built-in constants of the application, before any deployment file.
#include "core/Json.h"

namespace veltra {

// A fresh copy of the built-in record: the constants, then `roots` from builtInRoots().
json::object builtInConfig();

}  // namespace veltra
