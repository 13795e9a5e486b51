#pragma once
// Colour arithmetic of the lights: the `light` record ({h, s, v} for a colour, {w, t} for
// a white), its group, the black-body colour of a temperature and the colour a swatch
// shows. Plain values, no Qt types, so the rules are testable on their own.
#include "core/Json.h"

#include <optional>
#include <string_view>

namespace veltra::lighting {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Hue in degrees [0, 360), saturation and value 0-100.
struct Hsv {
    double h = 0;
    double s = 0;
    double v = 0;
};

Rgb hsvToRgb(const Hsv& hsv);
Hsv rgbToHsv(const Rgb& rgb);
// "#rrggbb".
std::string toHexText(const Rgb& rgb);

// The black-body colour of a temperature in Kelvin, each channel clamped to 0-255 and
// rounded.
Rgb blackBodyColor(double kelvin);

enum class LightGroup { Hsv, White };
std::string_view lightGroupName(LightGroup group);  // "hsv", "wt"

// The typed `light` record; every member defaults to 0.
struct LightValue {
    double h = 0;
    double s = 0;
    double v = 0;
    double w = 0;
    double t = 0;

    // A white while a temperature is set, otherwise a colour.
    LightGroup group() const { return t != 0 ? LightGroup::White : LightGroup::Hsv; }
    // Members of `record` that are numbers replace ours; null members are skipped, so a
    // partial or sparse record never clears what is known.
    void merge(const json::value& record);
    static LightValue fromJson(const json::value& record);
    // All five members.
    json::object toJson() const;
    // Only the members of one group: {h, s, v} or {w, t}.
    json::object toJson(LightGroup group) const;
};

// The group a received record speaks for: only h/s/v members -> Hsv, only w/t -> White,
// both or neither -> nothing (the caller keeps its group).
std::optional<LightGroup> groupOfRecord(const json::value& record);

// A colour record to write: the alpha member goes, nulls go, and only the members of
// the record's own group stay (a white when it has only w/t members, or all kinds and a
// non-zero t; otherwise a colour).
json::object lightWriteRecord(const json::object& color);
// Copies of `record` without null members, recursively (objects only; lists are kept).
json::value withoutNulls(const json::value& record);

// The colour a swatch shows for `light` drawn as `group`: HSV directly, or the hue and
// saturation of the black-body colour of `t` at brightness `w`.
Rgb displayColor(const LightValue& light, LightGroup group);
inline Rgb displayColor(const LightValue& light) { return displayColor(light, light.group()); }

}  // namespace veltra::lighting
