#include "widgets/lighting/SwitchBehavior.h"

#include "core/BooleanConverter.h"

namespace veltra::lighting {

bool SwitchBehavior::valueFromWire(const json::value& wire, SwitchValue& into) const {
    // Any other text (and any other shape) reads as off.
    into.on = VoskBooleanConverter::fromWire(wire);
    return true;
}

json::value SwitchBehavior::valueToWire(const SwitchValue& value) const { return VoskBooleanConverter::toWire(value.on); }

}  // namespace veltra::lighting
