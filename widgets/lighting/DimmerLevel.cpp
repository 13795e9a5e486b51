/*
 * Implements the dimmer's level rules. fromConfig reads the range, and decimals derives the
 * precision from its step; snap, fromKeypad and cellText all use that precision. roundTo underlies
 * both snapping and formatting, while levelFromWire and levelToWire do not depend on the range.
 */
#include "widgets/lighting/DimmerLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace veltra::lighting {

namespace {

std::optional<double> numberOf(const json::value& v) {
    if (v.is_double()) return v.get_double();
    if (v.is_int64()) return static_cast<double>(v.get_int64());
    if (v.is_uint64()) return static_cast<double>(v.get_uint64());
    return std::nullopt;
}

}  // namespace

double roundTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // The small nudge keeps 7.25 (stored as 7.2499999...) rounding up like its text.
    return std::round(value * scale + (value >= 0 ? 1e-9 : -1e-9)) / scale;
}

std::string formatFixed(double value, int decimals) {
    char text[64];
    const double rounded = roundTo(value, decimals);
    // A rounded -0 prints as 0, so -0.004 with 2 decimals gives "0.00" rather than "-0.00"; a
    // negative decimals count prints no decimals.
    std::snprintf(text, sizeof text, "%.*f", std::max(0, decimals), rounded == 0 ? 0.0 : rounded);
    return text;
}

DimmerRange DimmerRange::fromConfig(const json::object& config) {
    DimmerRange r;
    // A zero or negative step is ignored and 1 stays, which keeps the division in snap defined.
    if (const auto* v = config.if_contains("step"); v && numberOf(*v) && *numberOf(*v) > 0) r.step = *numberOf(*v);
    if (const auto* v = config.if_contains("min"); v && numberOf(*v)) r.min = *numberOf(*v);
    if (const auto* v = config.if_contains("max"); v && numberOf(*v)) r.max = *numberOf(*v);
    // A max below min collapses the range to the single value min.
    if (r.max < r.min) r.max = r.min;
    if (const auto* v = config.if_contains("suffix"); v && v->is_string()) r.suffix = std::string(asView(v->get_string()));
    // A fractional digits value is truncated, so 1.9 gives 1.
    if (const auto* v = config.if_contains("digits"); v && numberOf(*v) && *numberOf(*v) >= 0)
        r.digits = static_cast<int>(*numberOf(*v));
    return r;
}

int DimmerRange::decimals() const {
    // The step as it would be written: up to 10 significant decimals, trailing zeros gone.
    char text[64];
    // Step 0.25 prints "0.2500000000" and trims to "0.25", giving 2; step 1 trims to "1.", giving
    // 0. A step finer than 1e-10 prints as zeros and gives 0.
    std::snprintf(text, sizeof text, "%.10f", step);
    std::string s(text);
    const auto dot = s.find('.');
    if (dot == std::string::npos) return 0;
    while (!s.empty() && s.back() == '0') s.pop_back();
    return static_cast<int>(s.size() - dot - 1);
}

double DimmerRange::snap(double position) const {
    const int d = decimals();
    const double clamped = std::clamp(position, min, max);
    // Multiples are counted from 0, not from min. Example step 0.5: 7.3 -> 14.6 -> 15 -> 7.5; the
    // final round removes binary noise such as 0.30000000000000004.
    return roundTo(std::round(clamped / step + 1e-9) * step, d);
}

std::optional<double> DimmerRange::fromKeypad(double typed) const {
    if (!std::isfinite(typed)) return std::nullopt;
    // The entry is rounded to the step's decimals first, then clamped and snapped.
    return snap(roundTo(typed, decimals()));
}

std::optional<double> DimmerRange::fromKeypad(const std::string& typed) const {
    std::string text = typed;
    // A comma counts as the decimal point, so "7,5" reads as 7.5. Only spaces may follow the
    // number: "7.5%" gives nothing.
    std::replace(text.begin(), text.end(), ',', '.');
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return std::nullopt;
    while (*end == ' ') ++end;
    if (*end != '\0') return std::nullopt;
    return fromKeypad(value);
}

std::string DimmerRange::cellText(double level) const { return formatFixed(level, decimals()) + suffix; }

std::string DimmerRange::mapTitle(double level) const {
    std::string text;
    if (digits) {
        text = formatFixed(level, *digits);
    } else {
        char buf[64];
        // Without digits, %g prints at most 6 significant digits and no trailing zeros.
        std::snprintf(buf, sizeof buf, "%g", level);
        text = buf;
    }
    if (!suffix.empty()) text += ' ' + suffix;
    return text;
}

double levelFromWire(const json::value& wire) {
    const auto n = numberOf(wire);
    return n && std::isfinite(*n) ? *n : 0;
}

json::value levelToWire(double level) {
    if (!std::isfinite(level)) return nullptr;
    double whole = 0;
    // A whole finite number below 1e15 in size is written as an int64, e.g. 72.0 -> 72, while 72.5
    // stays a double; the limit keeps the conversion within int64.
    if (std::modf(level, &whole) == 0.0 && std::abs(level) < 1e15) return static_cast<std::int64_t>(whole);
    return level;
}

}  // namespace veltra::lighting
