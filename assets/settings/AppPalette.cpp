/*
 * Builds 49 fully saturated colours: the hue steps by 360/7 degrees per index, and the lightness
 * drops about 0.0154 per index.
 */
#include "assets/settings/AppPalette.h"

namespace veltra {

std::vector<QColor> appPalette() {
    std::vector<QColor> out;
    out.reserve(49);
    for (int c = 0; c < 49; ++c) {
        const double hue = std::fmod(c * 360.0 / 7.0, 360.0);
        // At c = 48 this is 0.9 × (1 − 0.823) ≈ 0.16, so the std::max floor at 0 is never reached
        // within 49 colours.
        const double lightness = 0.9 * (1.0 - c / 7.0 * 0.12);
        out.push_back(QColor::fromHslF(float(hue / 360.0), 1.0f, float(std::max(0.0, lightness)), 1.0f));
    }
    return out;
}

}  // namespace veltra
