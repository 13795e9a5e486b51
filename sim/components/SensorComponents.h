#pragma once
// Sensors whose readings vary slowly: a daily (or shorter) swing around a base value
// with a little noise, sampled every few seconds. Read-only for clients.
#include "sim/components/SimComponent.h"

namespace veltra::sim {

// sim: base, amplitude, periodMs, noise, decimals, intervalMs.
class SensorComponent : public SimComponent {
public:
    using SimComponent::SimComponent;
    std::string writeValue(const json::value& incoming) override;
    void start() override;
    void burstStep() override;

private:
    json::value reading();
    void sample();
    Timer m_timer;
};

}  // namespace veltra::sim
