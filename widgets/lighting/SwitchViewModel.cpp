/*
 * Draws a switch from its behaviour and applies the mode rule to every gesture. The mode is read
 * once in the constructor, so buttonActions stays constant.
 */
#include "widgets/lighting/SwitchViewModel.h"

namespace veltra::lighting {

SwitchViewModel::SwitchViewModel(SwitchBehavior* behavior, json::object config, ViewOptions options, QObject* parent)
    : WidgetViewModel(behavior, std::move(config), options, parent), m_mode(switchModeOf(this->config())) {}

bool SwitchViewModel::isOn() const { return behavior() && behavior()->isOn(); }

QStringList SwitchViewModel::buttonActions() const {
    QStringList actions;
    // Classic offers ["on", "off"], mode On offers ["off"], and mode Off offers ["on"].
    if (m_mode != SwitchMode::On) actions << QStringLiteral("on");
    if (m_mode != SwitchMode::Off) actions << QStringLiteral("off");
    return actions;
}

void SwitchViewModel::setOn(bool requested) {
    if (!behavior() || isReadonly()) return;
    behavior()->writeOn(switchGestureValue(m_mode, requested));
}

void SwitchViewModel::tap() {
    if (!behavior() || isReadonly()) return;
    // The current state decides the result: a Classic switch that is on writes false.
    behavior()->writeOn(switchTapValue(m_mode, isOn()));
}

void SwitchViewModel::runAction(const QString& action) {
    // Any action name other than these two is ignored.
    if (action == QLatin1String("on"))
        setOn(true);
    else if (action == QLatin1String("off"))
        setOn(false);
}

}  // namespace veltra::lighting
