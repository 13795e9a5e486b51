/*
 * Builds the field descriptions that the condition editor draws, chosen by the widget type id.
 * Switches get a single "condition" field that defaults to "always". Dimmers get the on/off field,
 * an operator, and a number field shown once an operator is picked. Colour and white lights get
 * only the on/off field, and any other id gets an empty array.
 */
#include "widgets/lighting/LightingConditions.h"

namespace veltra::lighting {

namespace {

json::object choice(std::string_view value, std::string_view label) { return {{"value", value}, {"label", label}}; }

// The empty-value "Ignore" choice lets the status be left out, and unlike the switch field this
// one has no default.
json::object whenField() {
    return {{"key", "when"},
            {"label", "On/off status"},
            {"choices", json::array{choice("", "Ignore"), choice("always", "Always"), choice("on", "ON"), choice("off", "OFF")}}};
}

}  // namespace

json::array notificationConditionFields(std::string_view renderId) {
    if (renderId == "SwitchWidget") {
        return {json::object{{"key", "condition"},
                             {"label", "When"},
                             {"choices", json::array{choice("always", "Always"), choice("on", "ON"), choice("off", "OFF")}},
                             {"default", "always"}}};
    }
    if (renderId == "DimmerWidget") {
        return {whenField(),
                json::object{{"key", "operator"},
                              {"label", "Value is"},
                              {"choices", json::array{choice("", "Ignore"), choice(">", "Greater"), choice("<", "Lower")}}},
                json::object{{"key", "value"}, {"label", "than"}, {"type", "number"}, {"shownWhen", "operator"}}};
    }
    if (renderId == "RgbLightWidget" || renderId == "WhiteLightWidget") return {whenField()};
    return {};
}

json::object defaultNotificationConditions() { return {{"condition", "always"}}; }

// True only for the three ids listed; dimmers, colour lights and Rako rooms get false.
bool offersHistoryAction(std::string_view renderId) {
    return renderId == "SwitchWidget" || renderId == "WhiteLightWidget" || renderId == "PulseWidget";
}

}  // namespace veltra::lighting
