#pragma once
// The 49 account colours: seven hues around the circle, each round a little darker.
#include <QColor>

#include <vector>

namespace veltra {

std::vector<QColor> appPalette();

}  // namespace veltra
