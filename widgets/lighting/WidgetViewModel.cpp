/*
 * Base view model holding the behaviour, the configuration and the container options, and relaying
 * the behaviour's changed signal.
 */
#include "widgets/lighting/WidgetViewModel.h"

#include "widgets/lighting/SwitchRules.h"

namespace veltra::lighting {

WidgetViewModel::WidgetViewModel(WidgetBehavior* behavior, json::object config, ViewOptions options, QObject* parent)
    : QObject(parent), m_behavior(behavior), m_config(std::move(config)), m_options(options) {
    // With no behaviour there is nothing to relay.
    if (behavior) connect(behavior, &WidgetBehavior::changed, this, &WidgetViewModel::changed);
}

// Either source alone makes the widget read-only.
bool WidgetViewModel::isReadonly() const { return m_options.containerReadonly || configReadonly(m_config); }

}  // namespace veltra::lighting
