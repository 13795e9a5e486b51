/*
 * Maps the dimmer's two members between the wire object and DimmerValue. Each write sends a
 * one-member record from switchRecord or levelRecord through writeValue, and previewLevel passes
 * the same level record to preview.
 */
#include "widgets/lighting/DimmerBehavior.h"

#include "core/BooleanConverter.h"
#include "widgets/lighting/DimmerLevel.h"

namespace veltra::lighting {

json::object DimmerBehavior::switchRecord(bool on) { return {{"switchValue", VoskBooleanConverter::toWire(on)}}; }
json::object DimmerBehavior::levelRecord(double level) { return {{"sliderValue", levelToWire(level)}}; }

PCancelable<WriteResult> DimmerBehavior::writeSwitch(bool on, bool send) { return writeValue(switchRecord(on), send); }

PCancelable<WriteResult> DimmerBehavior::writeLevel(double level, bool send) {
    return writeValue(levelRecord(level), send);
}

void DimmerBehavior::previewLevel(double level) { preview(levelRecord(level)); }

// A non-object is refused. An object merges only the members it carries, so a message with only
// switchValue leaves sliderValue as it was.
bool DimmerBehavior::valueFromWire(const json::value& wire, DimmerValue& into) const {
    const auto* o = wire.if_object();
    if (!o) return false;
    if (const auto* v = o->if_contains("switchValue")) into.switchValue = VoskBooleanConverter::fromWire(*v);
    if (const auto* v = o->if_contains("sliderValue")) into.sliderValue = levelFromWire(*v);
    return true;
}

// The full form carries both members.
json::value DimmerBehavior::valueToWire(const DimmerValue& value) const {
    return json::object{{"switchValue", VoskBooleanConverter::toWire(value.switchValue)},
                        {"sliderValue", levelToWire(value.sliderValue)}};
}

}  // namespace veltra::lighting
