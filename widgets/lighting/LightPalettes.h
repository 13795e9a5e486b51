#pragma once
// The colour strips of the light detail: shades of one hue, the temperature strip made
// from reference whites, the brightness shades of a temperature, and the layout of the
// shared palettes (7 columns, at least 4 rows).
#include "widgets/lighting/LightColor.h"

#include <algorithm>
#include <vector>

namespace veltra::lighting {

inline constexpr int kShadeCount = 28;
inline constexpr int kTemperatureStripSize = 255;

// A shade to show and what picking it writes.
struct Shade {
    Rgb color;
    json::object write;  // {h, s, v} or {w, t}
};

// 28 shades of `hue` (full saturation) from lightness 99 % down in steps of 3.7 %,
// listed dark first; each writes its saturation and brightness with the hue.
std::vector<Shade> hueShades(double hue);

// The temperature strip for a range: the reference whites inside it (inclusive),
// interpolated to 255 colours. No reference inside: all red when the minimum is at most
// 2000 K, else all blue.
std::vector<Rgb> temperatureStrip(double minKelvin, double maxKelvin);
// The strip's colour at a temperature of the range.
Rgb temperatureStripColor(double minKelvin, double maxKelvin, double kelvin);

// 28 brightness shades of the strip colour at `kelvin`: shade i writes w = i / 27 x 100
// and t = kelvin, and is drawn at that brightness, so the darkest comes first.
std::vector<Shade> temperatureShades(double minKelvin, double maxKelvin, double kelvin);

// Cells of a shared palette grid for `count` saved colours.
struct PaletteGrid {
    static constexpr int kColumns = 7;
    static constexpr int kMinRows = 4;
    static int rows(int count) { return std::max(kMinRows, (count + kColumns - 1) / kColumns); }
    static int cells(int count) { return rows(count) * kColumns; }
};

}  // namespace veltra::lighting
