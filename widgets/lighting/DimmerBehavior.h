#pragma once
// The dimmer: a power flag and a level. Every write carries only the member it changes,
// so a switch gesture never resends a level (and the reverse); received members merge
// one by one.
#include "widgets/framework/WidgetBehavior.h"

namespace veltra::lighting {

struct DimmerValue {
    bool switchValue = false;
    double sliderValue = 0;
};

class DimmerBehavior : public TypedWidgetBehavior<DimmerValue> {
    Q_OBJECT
public:
    using TypedWidgetBehavior::TypedWidgetBehavior;

    bool isOn() const { return typedValue().switchValue; }
    double level() const { return typedValue().sliderValue; }

    PCancelable<WriteResult> writeSwitch(bool on, bool send = true);
    // A non-finite level is written as null.
    PCancelable<WriteResult> writeLevel(double level, bool send = true);
    // Slider drags: each move local only, the release sends the final level once.
    void previewLevel(double level);

    static json::object switchRecord(bool on);
    static json::object levelRecord(double level);

protected:
    bool valueFromWire(const json::value& wire, DimmerValue& into) const override;
    json::value valueToWire(const DimmerValue& value) const override;
};

}  // namespace veltra::lighting
