#pragma once
// Security components: an intrusion alarm armed and disarmed with a PIN, alarm sensors
// that can be reset, and PIN pads. PINs are kept as digests (PinHash); after a few
// wrong PINs in a row the component refuses further tries for a while.
#include "sim/components/SimComponent.h"
#include "sim/installation/PinGuard.h"

namespace veltra::sim {


// Value {state: disarmed|arming|armed|detected|alarm, siren}. Commands arm and disarm
// with {pin}; arming passes through "arming" for sim exitDelayMs. sim: pinHash.
class AlarmIntrusionComponent : public SimComponent {
public:
    using SimComponent::SimComponent;
    std::string writeValue(const json::value& incoming) override;
    CommandOutcome runCommand(std::string_view cmd, const json::value& params) override;

private:
    PinGuard m_guard;
    Timer m_exitDelay;
};

// Value {state: disarmed|armed|alarm, siren}. Command reset clears an alarm.
class AlarmSensorComponent : public SimComponent {
public:
    using SimComponent::SimComponent;
    std::string writeValue(const json::value& incoming) override;
    CommandOutcome runCommand(std::string_view cmd, const json::value& params) override;
};

// No value. Command pin {value} answers whether the PIN matches sim pinHash.
class PinPadComponent : public SimComponent {
public:
    using SimComponent::SimComponent;
    std::string writeValue(const json::value& incoming) override;
    CommandOutcome runCommand(std::string_view cmd, const json::value& params) override;

private:
    PinGuard m_guard;
};

}  // namespace veltra::sim
