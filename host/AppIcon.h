#pragma once
#include <QIcon>

namespace veltra {

// The application's icon from the packaged files (window icon).
QIcon appIcon();

}  // namespace veltra
