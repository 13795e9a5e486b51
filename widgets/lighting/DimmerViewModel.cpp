/*
 * Wraps a dimmer behaviour for the UI. State getters read through the behaviour and fall back to
 * off, level 0 and not dragging when there is none. Switch and slider presence come from the
 * configuration, and writes are refused while their part is read-only. Slider positions are
 * snapped by the range before they reach the behaviour. Moves only preview a level, a release ends
 * the drag, and track clicks and keypad entries write straight away.
 */
#include "widgets/lighting/DimmerViewModel.h"

#include "core/BooleanConverter.h"
#include "widgets/lighting/SwitchRules.h"

namespace veltra::lighting {

// The configuration has been moved into the base by this point, so the range reads it back through
// config() rather than from the parameter.
DimmerViewModel::DimmerViewModel(DimmerBehavior* behavior, json::object config, ViewOptions options, QObject* parent)
    : WidgetViewModel(behavior, std::move(config), options, parent), m_range(DimmerRange::fromConfig(this->config())) {}

bool DimmerViewModel::isOn() const { return behavior() && behavior()->isOn(); }
double DimmerViewModel::level() const { return behavior() ? behavior()->level() : 0; }

bool DimmerViewModel::hasSwitch() const {
    const auto* v = config().if_contains("hasSwitch");
    // A missing member counts as present, so a dimmer shows its switch unless the configuration
    // turns it off.
    return !v || VoskBooleanConverter::fromWire(*v);
}

bool DimmerViewModel::hasSlider() const {
    const auto* v = config().if_contains("hasSlider");
    return !v || VoskBooleanConverter::fromWire(*v);
}

bool DimmerViewModel::isSwitchReadonly() const {
    // The container's read-only flag overrides the per-part flags.
    return options().containerReadonly || configReadonlyPart(config(), "switch");
}

bool DimmerViewModel::isSliderReadonly() const {
    return options().containerReadonly || configReadonlyPart(config(), "slider");
}

bool DimmerViewModel::isDragging() const { return behavior() && behavior()->isDragging(); }

void DimmerViewModel::setOn(bool on) {
    if (!behavior() || isSwitchReadonly()) return;
    behavior()->writeSwitch(on);
}

// With no behaviour isOn() is false, so this calls setOn(true), which then returns without
// writing.
void DimmerViewModel::tap() { setOn(!isOn()); }

void DimmerViewModel::moveSlider(double position) {
    if (!behavior() || isSliderReadonly()) return;
    behavior()->previewLevel(m_range.snap(position));
}

void DimmerViewModel::releaseSlider() {
    // Not gated by read-only, so a drag is ended whenever a behaviour exists.
    if (!behavior()) return;
    behavior()->endDrag();
}

void DimmerViewModel::jumpTo(double position) {
    if (!behavior() || isSliderReadonly()) return;
    behavior()->writeLevel(m_range.snap(position));
}

bool DimmerViewModel::enterKeypad(const QString& text) {
    if (!behavior() || isSliderReadonly()) return false;
    // Surrounding whitespace is ignored, and an empty optional from fromKeypad means nothing is
    // written.
    const auto level = m_range.fromKeypad(text.trimmed().toStdString());
    if (!level) return false;
    behavior()->writeLevel(*level);
    return true;
}

QString DimmerViewModel::keypadText() const { return QString::fromStdString(formatFixed(level(), decimals())); }

}  // namespace veltra::lighting
