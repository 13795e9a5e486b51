#include "core/config/BuiltInRoots.h"

namespace veltra {

// Filled in with the root grids of the widget tree; until then no root is built in.
json::object builtInRoots() { return {}; }

}  // namespace veltra
