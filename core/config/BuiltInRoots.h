#pragma once
// The built-in root grids of the widget tree (`roots` in the constants), keyed by
// their fixed word ids.
#include "core/Json.h"

namespace veltra {

json::object builtInRoots();

}  // namespace veltra
