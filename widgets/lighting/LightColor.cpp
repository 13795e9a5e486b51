/*
 * Holds the plain colour maths behind the lights. It converts between HSV and RGB, formats hex
 * text and approximates a black-body colour for a temperature. LightValue merges sparse JSON light
 * records, and the write and group helpers decide whether a record is a colour {h, s, v} or a
 * white {w, t}. displayColor combines these to turn a stored light into the RGB a swatch draws.
 */
#include "widgets/lighting/LightColor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace veltra::lighting {

namespace {

// Clamps before rounding, so 255.4 gives 255 and -3 gives 0.
int channel(double x) { return static_cast<int>(std::lround(std::clamp(x, 0.0, 255.0))); }

// Any non-number yields nothing, and merge then stores 0.
std::optional<double> numberOf(const json::value& v) {
    if (v.is_double()) return v.get_double();
    if (v.is_int64()) return static_cast<double>(v.get_int64());
    if (v.is_uint64()) return static_cast<double>(v.get_uint64());
    return std::nullopt;
}

json::value number(double x) {
    double whole = 0;
    // Whole values below 1e15 are written as integers, so 50.0 serialises as 50 while 12.5 stays a
    // double.
    if (std::modf(x, &whole) == 0.0 && std::abs(x) < 1e15) return static_cast<std::int64_t>(whole);
    return x;
}

constexpr std::array<std::string_view, 3> kHsvMembers{"h", "s", "v"};
constexpr std::array<std::string_view, 2> kWhiteMembers{"w", "t"};

}  // namespace

Rgb hsvToRgb(const Hsv& hsv) {
    const double s = std::clamp(hsv.s, 0.0, 100.0) / 100.0;
    const double v = std::clamp(hsv.v, 0.0, 100.0) / 100.0;
    // Wraps the hue into [0, 360): -30 becomes 330 and 360 becomes 0.
    double h = std::fmod(hsv.h, 360.0);
    if (h < 0) h += 360.0;
    const double c = v * s;
    const double x = c * (1 - std::abs(std::fmod(h / 60.0, 2.0) - 1));
    const double m = v - c;
    double r = 0, g = 0, b = 0;
    // The sector index is 0 to 5, and the default covers sector 5 and anything above. For h 120, s
    // 100, v 100: c = 1, x = 0, sector 2, giving (0, 255, 0).
    switch (static_cast<int>(h / 60.0)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    return {channel((r + m) * 255), channel((g + m) * 255), channel((b + m) * 255)};
}

Hsv rgbToHsv(const Rgb& rgb) {
    const double r = std::clamp(rgb.r, 0, 255) / 255.0;
    const double g = std::clamp(rgb.g, 0, 255) / 255.0;
    const double b = std::clamp(rgb.b, 0, 255) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double d = max - min;
    double h = 0;
    if (d > 0) {
        // When red is largest the fmod result can be negative, which the correction below moves
        // into range.
        if (max == r)
            h = 60 * std::fmod((g - b) / d, 6.0);
        else if (max == g)
            h = 60 * ((b - r) / d + 2);
        else
            h = 60 * ((r - g) / d + 4);
        if (h < 0) h += 360;
    }
    // Black has max 0, so saturation is set to 0 rather than divided by zero. Pure red (255, 0, 0)
    // gives h 0, s 100, v 100.
    return {h, max > 0 ? d / max * 100 : 0, max * 100};
}

std::string toHexText(const Rgb& rgb) {
    char text[8];
    // Eight bytes hold '#', six hex digits and the terminator; channel() keeps each value within
    // two hex digits.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(rgb.r), channel(rgb.g), channel(rgb.b));
    return text;
}

Rgb blackBodyColor(double kelvin) {
    const double t = kelvin / 100.0;
    double r = 0, g = 0, b = 0;
    // Two formula regimes split at t = 66, that is 6600 K. Below 1900 K blue is forced to 0.
    if (t <= 66) {
        r = 255;
        g = 99.4708025861 * std::log(t) - 161.1195681661;
        b = t <= 19 ? 0 : 138.5177312231 * std::log(t - 10) - 305.0447927307;
    } else {
        r = 329.698727446 * std::pow(t - 60, -0.1332047592);
        g = 288.1221695283 * std::pow(t - 60, -0.0755148492);
        b = 255;
    }
    // log of a non-positive temperature is NaN or -inf; clamp treats it as dark.
    if (std::isnan(g)) g = 0;
    if (std::isnan(b)) b = 0;
    return {channel(r), channel(g), channel(b)};
}

// Every group other than White is named "hsv".
std::string_view lightGroupName(LightGroup group) { return group == LightGroup::White ? "wt" : "hsv"; }

void LightValue::merge(const json::value& record) {
    const auto* o = record.if_object();
    if (!o) return;
    const auto take = [o](std::string_view key, double& member) {
        // Absent and null members leave the field as it was; a present non-number such as "red"
        // sets it to 0.
        if (const auto* m = o->if_contains(key); m && !m->is_null()) member = numberOf(*m).value_or(0);
    };
    take("h", h);
    take("s", s);
    take("v", v);
    take("w", w);
    take("t", t);
}

LightValue LightValue::fromJson(const json::value& record) {
    LightValue light;
    light.merge(record);
    return light;
}

json::object LightValue::toJson() const {
    return {{"h", number(h)}, {"s", number(s)}, {"v", number(v)}, {"w", number(w)}, {"t", number(t)}};
}

json::object LightValue::toJson(LightGroup group) const {
    if (group == LightGroup::White) return {{"w", number(w)}, {"t", number(t)}};
    return {{"h", number(h)}, {"s", number(s)}, {"v", number(v)}};
}

std::optional<LightGroup> groupOfRecord(const json::value& record) {
    const auto* o = record.if_object();
    if (!o) return std::nullopt;
    const auto has = [o](const auto& keys) {
        return std::any_of(keys.begin(), keys.end(), [o](std::string_view k) { return o->contains(k); });
    };
    const bool colour = has(kHsvMembers);
    const bool white = has(kWhiteMembers);
    // Both kinds present, or neither, gives nothing. For example {h, w} and {} both return no
    // group.
    if (colour == white) return std::nullopt;
    return colour ? LightGroup::Hsv : LightGroup::White;
}

json::value withoutNulls(const json::value& record) {
    const auto* o = record.if_object();
    // Non-objects, arrays included, are returned as they are.
    if (!o) return record;
    json::object out;
    for (const auto& [key, member] : *o) {
        if (member.is_null()) continue;
        out.emplace(key, withoutNulls(member));
    }
    return out;
}

json::object lightWriteRecord(const json::object& color) {
    const json::value clean = withoutNulls(color);
    // `color` is an object, so its null-free copy is one too.
    const json::object& c = clean.get_object();
    const bool hasColour = c.contains("h") || c.contains("s") || c.contains("v");
    const bool hasWhite = c.contains("w") || c.contains("t");
    // A record with both kinds of members is what its temperature says (t 0: a colour).
    const bool white = hasWhite && (!hasColour || LightValue::fromJson(clean).t != 0);
    json::object out;
    const auto keep = [&](std::string_view key) {
        if (const auto* v = c.if_contains(key)) out.emplace(key, *v);
    };
    // {w: 50, t: 2700, a: 1} keeps {w, t} and drops a. {h: 10, s: 20, v: 30, t: 0} is a colour and
    // keeps h, s and v.
    if (white) {
        for (auto k : kWhiteMembers) keep(k);
    } else {
        for (auto k : kHsvMembers) keep(k);
    }
    return out;
}

Rgb displayColor(const LightValue& light, LightGroup group) {
    if (group == LightGroup::Hsv) return hsvToRgb({light.h, light.s, light.v});
    // A white takes its hue and saturation from the black-body colour of t and its brightness from
    // w.
    const Hsv white = rgbToHsv(blackBodyColor(light.t));
    return hsvToRgb({white.h, white.s, light.w});
}

}  // namespace veltra::lighting
