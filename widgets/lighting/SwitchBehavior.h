#pragma once
// Behaviours of the on/off types: a switch and a momentary push button. The wire value
// is any boolean form; it is written as a plain boolean.
#include "widgets/framework/WidgetBehavior.h"

namespace veltra::lighting {

struct SwitchValue {
    bool on = false;
};

class SwitchBehavior : public TypedWidgetBehavior<SwitchValue> {
    Q_OBJECT
public:
    using TypedWidgetBehavior::TypedWidgetBehavior;

    bool isOn() const { return typedValue().on; }
    PCancelable<WriteResult> writeOn(bool on, bool send = true) { return writeTypedValue({on}, send); }

protected:
    bool valueFromWire(const json::value& wire, SwitchValue& into) const override;
    json::value valueToWire(const SwitchValue& value) const override;
};

// A push button: true while held. The same value as a switch; its own class so that the
// type that bound a component first stays recognisable.
class PulseBehavior : public SwitchBehavior {
    Q_OBJECT
public:
    using SwitchBehavior::SwitchBehavior;
};

}  // namespace veltra::lighting
