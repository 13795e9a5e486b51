#pragma once
// Climate components: thermostats whose room temperature drifts toward the set point
// while they heat or cool (and back toward the ambient temperature when idle), infrared
// air conditioners driven by commands, and an irrigation cycle that waters its zones one
// after the other.
#include "sim/components/SimComponent.h"

#include <vector>

namespace veltra::sim {

// Value in the wire form of a thermostat (powerSwitch/power, functionalityCombo/
// functionality, temperatureSensor, the two set points, humidity, working status,
// mode and fan choices). sim: ambient (°C), tickMs, step (°C per tick).
// Commands: getTemperatureData, getHumidityData, getCO2Data,
// getStatusFunctionalityData.
class ThermostatComponent : public SimComponent {
public:
    ThermostatComponent(ComponentDefinition definition, ComponentHost& host);
    std::string writeValue(const json::value& incoming) override;
    CommandOutcome runCommand(std::string_view cmd, const json::value& params) override;
    void start() override;

private:
    void tick();
    json::array samples(double base, double amplitude, int decimals, int count);
    // The room temperature unrounded: drifts smaller than the reported tenth add up.
    double m_temperature;
    Timer m_timer;
};

// Commands setOn, setOff, setMode, setFanSpeed, setTemperature; the state they set is
// kept as the value ({on, mode, fanSpeed, temperature}) for whoever reads it.
class IrHvacComponent : public SimComponent {
public:
    using SimComponent::SimComponent;
    std::string writeValue(const json::value& incoming) override;
    CommandOutcome runCommand(std::string_view cmd, const json::value& params) override;
};

// Config cycleZoneList (zones with their valve components and durations),
// cycleIterations, cycleTimeAdjustment. Command setRunning {value: play|pause|stop}
// (and runPreset {id}) runs the cycle: the pump starts, each active zone's valve opens
// for its duration, the progress is reported every few seconds. sim: timeScale makes
// simulated watering faster than real time.
class IrrigationComponent : public SimComponent {
public:
    using SimComponent::SimComponent;
    CommandOutcome runCommand(std::string_view cmd, const json::value& params) override;

    static constexpr std::int64_t kTickMs = 1000;
    static constexpr int kReportEveryTicks = 5;

private:
    struct Zone {
        std::string zoneId;
        std::string componentId;
        double durationMs = 0;
    };
    std::vector<Zone> activeZones() const;
    void play();
    void pause();
    void stop();
    void tick();
    void openValve(const Zone& zone, bool open);
    void report(const std::string& status);

    std::vector<Zone> m_zones;  // the cycle being run
    std::size_t m_zone = 0;
    int m_iteration = 0;
    int m_iterations = 1;
    double m_elapsedMs = 0;  // in the current zone
    double m_totalMs = 0;    // in this run
    int m_ticks = 0;
    bool m_paused = false;
    Timer m_timer;
};

}  // namespace veltra::sim
