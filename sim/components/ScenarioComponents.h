#pragma once
// Scenarios: a server scenario applies its fixed actions and reads as running for a
// moment; a user scenario plays its step list (links carrying the state to set, and
// pauses), once or in a loop, until it ends or is stopped.
#include "sim/components/SimComponent.h"

namespace veltra::sim {

// Boolean value. sim: actions (list of {component, value|config}), runMs.
class ScenarioComponent : public SimComponent {
public:
    using SimComponent::SimComponent;
    std::string writeValue(const json::value& incoming) override;

private:
    Timer m_running;
};

// Value {scenarioRunning}; config {loop, list, trigger, triggerValue}.
class UserScenarioComponent : public SimComponent {
public:
    using SimComponent::SimComponent;
    std::string writeValue(const json::value& incoming) override;

private:
    void playFrom(std::size_t index);
    void finish();
    Timer m_step;
};

}  // namespace veltra::sim
