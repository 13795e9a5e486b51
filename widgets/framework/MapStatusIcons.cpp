/*
 * Works out a map-page widget's status key, status icon, marker shape and tap write from its
 * renderId, value and config. mapStatusKey reduces the value to "1", "0" or "DEFAULT", and
 * mapStatusIcon resolves that key against the icons stored under those names. When the needed icon
 * is missing or not an object, mapStatusIcon falls back to a generic widget icon. Wire booleans go
 * through VoskBooleanConverter, and the helpers treat absent or wrongly typed members as false or
 * as the given fallback.
 */
#include "widgets/framework/MapStatusIcons.h"

#include "core/BooleanConverter.h"

#include <initializer_list>

namespace veltra {
namespace {

bool oneOf(std::string_view id, std::initializer_list<std::string_view> ids) {
    for (auto v : ids)
        if (v == id) return true;
    return false;
}

const json::value* memberOf(const json::value& v, std::string_view key) {
    return v.is_object() ? v.as_object().if_contains(key) : nullptr;
}

// A missing member, or a value that is not an object, counts as false.
bool boolMember(const json::value& v, std::string_view key) {
    const json::value* m = memberOf(v, key);
    return m && VoskBooleanConverter::fromWire(*m);
}

double number(const json::value* v, double fallback) {
    return v && v->is_number() ? v->to_number<double>() : fallback;
}

// Null, false, an empty string and 0 are unset. Arrays and objects always count as set, even when
// empty.
bool isSet(const json::value& v) {
    if (v.is_null()) return false;
    if (v.is_bool()) return v.as_bool();
    if (v.is_string()) return !v.as_string().empty();
    if (v.is_number()) return v.to_number<double>() != 0;
    return true;
}

const json::object* iconAt(const json::object& icons, std::string_view key) {
    const json::value* v = icons.if_contains(key);
    return v && v->is_object() ? &v->as_object() : nullptr;
}

// Returns the icon unchanged when it has a color object whose enabled flag reads true. Otherwise
// it returns a copy whose color is activeColor with enabled set to true.
json::value activeForm(const json::object& icon, const json::object& activeColor) {
    const json::value* color = icon.if_contains("color");
    if (color && color->is_object() && boolMember(*color, "enabled")) return icon;
    json::object copy = icon;
    json::object c = activeColor;
    c["enabled"] = true;
    copy["color"] = std::move(c);
    return copy;
}

json::value fallbackIcon() { return json::object{{"id", "widget-icon:GenericWithChildWidget"}, {"type", "svg"}}; }

}  // namespace

std::string mapStatusKey(std::string_view renderId, const json::value& value, const json::object& config) {
    if (oneOf(renderId, {"SwitchWidget", "PulseWidget", "ScenarioWidget", "LockWidget", "InfoColorWidget"}))
        return VoskBooleanConverter::fromWire(value) ? "1" : "0";
    if (renderId == "DimmerWidget") return boolMember(value, "switchValue") ? "1" : "0";
    if (oneOf(renderId, {"RgbLightWidget", "WhiteLightWidget"})) return boolMember(value, "switch") ? "1" : "0";
    if (oneOf(renderId, {"UserScenarioWidget", "GridScenarioWidget"}))
        return boolMember(value, "scenarioRunning") ? "1" : "0";
    if (renderId == "ListViewWidget") return isSet(value) ? "1" : "0";
    if (renderId == "SliderWidget") {
        const double min = number(config.if_contains("min"), 0);
        // Active only above config min, which is 0 when absent or not a number. With min 10, a
        // value of 10 gives "0" and 11 gives "1"; a non-number value gives "0".
        return value.is_number() && value.to_number<double>() > min ? "1" : "0";
    }
    // These types get a fixed key whatever their value.
    if (oneOf(renderId, {"ClimaBasicWidget", "SipContactCallWidget"})) return "1";
    if (oneOf(renderId, {"FormListWidget", "ShutterWidget", "OpenAiWidget"})) return "0";
    // Any other renderId draws the DEFAULT icon.
    return "DEFAULT";
}

json::value mapStatusIcon(std::string_view renderId, const json::object& icons, std::string_view key,
                          const json::object& activeColor) {
    const json::object* zero = iconAt(icons, "0");
    const json::object* one = iconAt(icons, "1");
    const json::object* byDefault = iconAt(icons, "DEFAULT");
    if (renderId == "GridScenarioWidget") {
        // A running scenario takes icon "1", else the idle icon, which is "0" or else "DEFAULT".
        // The chosen icon is never recoloured, and the generic icon is used only when none of the
        // three exists.
        const json::object* idle = zero ? zero : byDefault;
        const json::object* pick = key == "1" ? (one ? one : idle) : idle;
        return pick ? json::value(*pick) : fallbackIcon();
    }
    // These types always draw icon "0" as stored, whatever the key.
    if (oneOf(renderId, {"ClimaBasicWidget", "SipContactCallWidget", "FormListWidget"}))
        return zero ? json::value(*zero) : fallbackIcon();
    if (renderId == "ShutterWidget") {
        // Shutters use only icon "0", drawn in its active form for any key other than "0".
        if (!zero) return fallbackIcon();
        return key == "0" ? json::value(*zero) : activeForm(*zero, activeColor);
    }
    if (key == "DEFAULT") return byDefault ? json::value(*byDefault) : fallbackIcon();
    if (key == "1") {
        // For the active key the base is icon "1", else icon "0", drawn in its active form.
        const json::object* base = one ? one : zero;
        return base ? activeForm(*base, activeColor) : fallbackIcon();
    }
    // Key "0", or any key not matched above, draws icon "0" as stored.
    return zero ? json::value(*zero) : fallbackIcon();
}

bool mapMarkerIsRoundedSquare(double width, double height) {
    // Non-positive sizes give a circle. A 130x100 box is a rounded square because 130 > 120; a
    // 110x100 box stays a circle.
    if (width <= 0 || height <= 0) return false;
    return width > 1.2 * height || height > 1.2 * width;
}

std::optional<json::value> mapTapWrite(std::string_view renderId, const json::value& value,
                                       const json::object& config) {
    // readonly is read through the wire boolean converter, so any value it reads as true blocks
    // the write.
    const json::value* readonly = config.if_contains("readonly");
    if (renderId == "SwitchWidget") {
        if (readonly && VoskBooleanConverter::fromWire(*readonly)) return std::nullopt;
        const json::value* mode = config.if_contains("mode");
        // Mode "on" or "off" writes that fixed value. Any other mode, or none, toggles the current
        // value.
        if (mode && mode->is_string() && mode->as_string() == "on") return json::value(true);
        if (mode && mode->is_string() && mode->as_string() == "off") return json::value(false);
        return json::value(!VoskBooleanConverter::fromWire(value));
    }
    if (oneOf(renderId, {"PulseWidget", "ScenarioWidget"})) {
        if (readonly && VoskBooleanConverter::fromWire(*readonly)) return std::nullopt;
        return json::value(!VoskBooleanConverter::fromWire(value));
    }
    // Every other type writes nothing here.
    return std::nullopt;
}

}  // namespace veltra
