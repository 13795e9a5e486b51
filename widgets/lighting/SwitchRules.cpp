/*
 * Reads a node's switch mode and read-only flags from its configuration, and maps a gesture to the
 * state it writes.
 */
#include "widgets/lighting/SwitchRules.h"

#include "core/BooleanConverter.h"

namespace veltra::lighting {

SwitchMode switchModeOf(const json::object& config) {
    const auto* mode = config.if_contains("mode");
    // A missing or non-text mode is Classic, as is any other text.
    if (!mode || !mode->is_string()) return SwitchMode::Classic;
    if (mode->get_string() == "on") return SwitchMode::On;
    if (mode->get_string() == "off") return SwitchMode::Off;
    return SwitchMode::Classic;
}

bool switchGestureValue(SwitchMode mode, bool requested) {
    switch (mode) {
    case SwitchMode::On: return true;
    case SwitchMode::Off: return false;
    case SwitchMode::Classic: break;
    }
    // Only Classic passes the requested state through unchanged.
    return requested;
}

bool configReadonly(const json::object& config) {
    const auto* r = config.if_contains("readonly");
    // An object value holds per-part flags, so it never makes the whole widget read-only.
    return r && !r->is_object() && VoskBooleanConverter::fromWire(*r);
}

bool configReadonlyPart(const json::object& config, std::string_view part) {
    const auto* r = config.if_contains("readonly");
    if (!r) return false;
    if (const auto* o = r->if_object()) {
        const auto* p = o->if_contains(part);
        return p && VoskBooleanConverter::fromWire(*p);
    }
    // A plain value applies to every part: true gives true for both "switch" and "slider".
    return VoskBooleanConverter::fromWire(*r);
}

}  // namespace veltra::lighting
