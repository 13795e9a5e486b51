/*
 * Samples sensors on a self-rearming timer: start arms one interval, and sample takes a reading
 * and calls start again.
 */
#include "sim/components/SensorComponents.h"

#include <cmath>
#include <numbers>

namespace veltra::sim {

std::string SensorComponent::writeValue(const json::value&) { return "The sensor " + name() + " is read-only"; }

void SensorComponent::start() {
    // Intervals below 100 ms are raised to 100.
    m_timer.start(static_cast<std::int64_t>(std::max(100.0, simNumber("intervalMs", 15000))), [this] { sample(); });
}

json::value SensorComponent::reading() {
    const double base = simNumber("base", toNumber(value()).value_or(0));
    const double amplitude = simNumber("amplitude", 0);
    const double period = std::max(1.0, simNumber("periodMs", 86'400'000));
    const double noise = simNumber("noise", amplitude / 20);
    const double phase = 2 * std::numbers::pi * std::fmod(static_cast<double>(clock().nowMs()), period) / period;
    // normal_distribution needs a positive deviation, so zero noise uses a tiny one. The default
    // noise is amplitude/20, for example 0.2 for amplitude 4.
    const double v = base + amplitude * std::sin(phase) + std::normal_distribution<double>(0, noise > 0 ? noise : 1e-9)(random());
    return roundedNumber(v, static_cast<int>(simNumber("decimals", 1)));
}

void SensorComponent::sample() {
    json::value next = reading();
    // An unchanged reading is not announced, whereas burstStep always announces.
    if (next != value()) setValue(std::move(next));
    start();
}

void SensorComponent::burstStep() { setValue(reading()); }

}  // namespace veltra::sim
