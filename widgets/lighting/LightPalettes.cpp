/*
 * Builds the colour strips of the light detail. Hue shades step down HSL lightness at full
 * saturation, and each is converted to HSV for the value it writes. Temperature colours
 * interpolate evenly spaced stops taken from a fixed table of reference whites inside the
 * requested range. Brightness shades reuse the strip colour at one temperature.
 */
#include "widgets/lighting/LightPalettes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace veltra::lighting {

namespace {

struct ReferenceWhite {
    double kelvin;
    Rgb color;
};

// Entries are in ascending temperature order, and stops keep this order.
constexpr std::array<ReferenceWhite, 19> kReferenceWhites{{
    {2000, {0xff, 0x92, 0x20}}, {2200, {0xff, 0x9d, 0x2a}}, {2400, {0xff, 0xa7, 0x33}}, {2600, {0xfb, 0xae, 0x4b}},
    {3000, {0xf8, 0xc3, 0x4d}}, {3200, {0xf9, 0xd1, 0x54}}, {3400, {0xfd, 0xf1, 0xb5}}, {3600, {0xfb, 0xf4, 0xd0}},
    {4000, {0xeb, 0xe9, 0xe0}}, {4400, {0xed, 0xed, 0xee}}, {4800, {0xf0, 0xf4, 0xf9}}, {5200, {0xeb, 0xf6, 0xf9}},
    {5600, {0xdc, 0xf1, 0xf9}}, {5800, {0xd0, 0xef, 0xfb}}, {6000, {0xc2, 0xe9, 0xf9}}, {6200, {0xb7, 0xea, 0xf9}},
    {6400, {0xb0, 0xed, 0xf9}}, {6600, {0xb0, 0xed, 0xf9}}, {7000, {0xb0, 0xed, 0xf9}},
}};

// Linear interpolation between two channels, rounded to an integer.
int mix(int a, int b, double f) { return static_cast<int>(std::lround(a + (b - a) * f)); }

// Colour at position 0..1 of evenly spaced stops.
Rgb sample(const std::vector<Rgb>& stops, double position) {
    // referenceStops always returns at least one stop, so stops is never empty here.
    if (stops.size() == 1) return stops.front();
    const double x = std::clamp(position, 0.0, 1.0) * static_cast<double>(stops.size() - 1);
    // The index is capped at size - 2 so the end of the strip uses the last pair with f = 1. With
    // 3 stops, position 1 gives x = 2, i = 1, f = 1, so the result is stops[2].
    const auto i = std::min(static_cast<std::size_t>(x), stops.size() - 2);
    const double f = x - static_cast<double>(i);
    const Rgb& a = stops[i];
    const Rgb& b = stops[i + 1];
    return {mix(a.r, b.r, f), mix(a.g, b.g, f), mix(a.b, b.b, f)};
}

std::vector<Rgb> referenceStops(double minKelvin, double maxKelvin) {
    std::vector<Rgb> stops;
    for (const auto& ref : kReferenceWhites)
        if (ref.kelvin >= minKelvin && ref.kelvin <= maxKelvin) stops.push_back(ref.color);
    // When no reference white falls inside the range, a single stop is used so the strip is
    // uniform.
    if (stops.empty()) stops.push_back(minKelvin <= 2000 ? Rgb{0xfe, 0, 0} : Rgb{0, 0, 0xfe});
    return stops;
}

json::value whole(double x) {
    const double r = std::round(x);
    // Values within 1e-9 of a whole number are written as integers.
    return std::abs(x - r) < 1e-9 ? json::value(static_cast<std::int64_t>(r)) : json::value(x);
}

}  // namespace

std::vector<Shade> hueShades(double hue) {
    std::vector<Shade> shades;
    shades.reserve(kShadeCount);
    // k counts down, so the first shade is the darkest. At k = 27 the lightness clamps to 0,
    // giving v 0 and s 0 (black). At k = 0 the lightness is 0.99, giving v 100 and s 2.
    for (int k = kShadeCount - 1; k >= 0; --k) {
        // HSL lightness with full saturation, expressed as HSV for the write.
        const double lightness = std::max(0.0, 0.99 - 0.037 * k);
        const double v = std::min(1.0, 2 * lightness);
        const double s = v > 0 ? 2 * (1 - lightness / v) : 0;
        // Percentages are rounded to one decimal.
        const double sPercent = std::round(s * 1000) / 10;
        const double vPercent = std::round(v * 1000) / 10;
        shades.push_back({hsvToRgb({hue, sPercent, vPercent}), {{"h", whole(hue)}, {"s", whole(sPercent)}, {"v", whole(vPercent)}}});
    }
    return shades;
}

std::vector<Rgb> temperatureStrip(double minKelvin, double maxKelvin) {
    const auto stops = referenceStops(minKelvin, maxKelvin);
    std::vector<Rgb> strip;
    strip.reserve(kTemperatureStripSize);
    for (int i = 0; i < kTemperatureStripSize; ++i) strip.push_back(sample(stops, i / double(kTemperatureStripSize - 1)));
    return strip;
}

Rgb temperatureStripColor(double minKelvin, double maxKelvin, double kelvin) {
    const double span = maxKelvin - minKelvin;
    // A zero or reversed range samples position 0.
    const double position = span > 0 ? (kelvin - minKelvin) / span : 0;
    return sample(referenceStops(minKelvin, maxKelvin), position);
}

std::vector<Shade> temperatureShades(double minKelvin, double maxKelvin, double kelvin) {
    const Hsv base = rgbToHsv(temperatureStripColor(minKelvin, maxKelvin, kelvin));
    std::vector<Shade> shades;
    shades.reserve(kShadeCount);
    for (int i = 0; i < kShadeCount; ++i) {
        // w runs from 0 to 100 in 27 steps, rounded to one decimal; i = 1 gives 3.7.
        const double w = std::round(i * 1000.0 / (kShadeCount - 1)) / 10;
        shades.push_back({hsvToRgb({base.h, base.s, w}), {{"w", whole(w)}, {"t", whole(kelvin)}}});
    }
    return shades;
}

}  // namespace veltra::lighting
