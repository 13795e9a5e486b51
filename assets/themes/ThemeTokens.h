#pragma once
// The theme's style tokens as the views use them: colours from "R, G, B[, A]" texts and
// sizes from rem texts.
#include "core/Json.h"

#include <QColor>

#include <string_view>

namespace veltra {

// "255, 255, 255" or "255, 255, 255, 0.15" → colour; invalid colour otherwise.
QColor colorFromToken(std::string_view text);
// "1.25rem" → 1.25 × remPx, "12px" → 12, "0.3" → 0.3; the first value of a list counts.
double sizeFromToken(std::string_view text, double remPx);

}  // namespace veltra
