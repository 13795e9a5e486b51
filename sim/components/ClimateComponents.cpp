/*
 * Simulates climate devices as SimComponents. A thermostat's measured temperature moves toward its
 * setpoint or toward ambient on a rearmed timer, an infrared air conditioner changes only through
 * commands, and an irrigation controller opens zone valves in turn. Each component publishes its
 * state through mergeValue, reads settings from member, config and simNumber, and draws noise from
 * uniform. The irrigation controller drives other components by writing their values through its
 * host. Its play, pause, stop and tick share the zone list, the current position and the elapsed
 * counters.
 */
#include "sim/components/ClimateComponents.h"

#include "core/BooleanConverter.h"
#include "core/IsoTime.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veltra::sim {

namespace {

// Text stays text and numbers become their JSON spelling, so 1 and "1" compare alike; anything
// else gives an empty string.
std::string textOf(const json::value& v) {
    if (const json::string* s = v.if_string()) return std::string(asView(*s));
    if (v.is_number()) return json::serialize(v);
    return {};
}

constexpr std::int64_t kDayMs = 86'400'000;

}  // namespace

// ---------------------------------------------------------------- thermostat

ThermostatComponent::ThermostatComponent(ComponentDefinition definition, ComponentHost& host)
    : SimComponent(std::move(definition), host),
      m_temperature(toNumber(member("temperatureSensor")).value_or(simNumber("ambient", 17))) {}

// Accepts either the long or the short key of each pair and writes both forms, so readers of
// either key see the same value.
std::string ThermostatComponent::writeValue(const json::value& incoming) {
    const json::object* in = incoming.if_object();
    if (!in) return "A thermostat value is a record";
    json::object members;
    for (const auto& [key, v] : *in) {
        const std::string_view k(key);
        if (k == "powerSwitch" || k == "power") {
            members["powerSwitch"] = VoskBooleanConverter::fromWire(v);
            members["power"] = VoskBooleanConverter::fromWire(v);
        } else if (k == "functionalityCombo" || k == "functionality") {
            // Only "1" or "cooling" selects cooling; any other value, including a missing one,
            // becomes "0".
            const std::string f = textOf(v) == "1" || textOf(v) == "cooling" ? "1" : "0";
            members["functionalityCombo"] = f;
            members["functionality"] = f;
        } else if (k.starts_with("temperatureSetpoint") || k == "humiditySetpoint" || k == "co2Setpoint") {
            const auto n = toNumber(v);
            // The ranges are humidity 20 to 80, CO2 400 to 2000 and every temperatureSetpoint key
            // 5 to 35. For example, temperatureSetpointHeating 40 is stored as 35, and a
            // non-number is stored as null.
            const double lo = k == "humiditySetpoint" ? 20 : (k == "co2Setpoint" ? 400 : 5);
            const double hi = k == "humiditySetpoint" ? 80 : (k == "co2Setpoint" ? 2000 : 35);
            members[key] = n ? roundedNumber(std::clamp(*n, lo, hi), 1) : json::value(nullptr);
        } else if (k == "humidityActuator" || k == "co2Actuator" || k == "predictiveLogic") {
            members[key] = VoskBooleanConverter::fromWire(v);
        } else if (k == "temperatureSensor" || k.starts_with("workingStatus") || k == "humiditySensor") {
            continue;  // measured by the device, not written
        } else {
            members[key] = v;  // mode, fan and slat choices
        }
    }
    // A record that holds only measured keys leaves nothing to write and is refused.
    if (members.empty()) return "Nothing to write";
    mergeValue(members);
    return {};
}

void ThermostatComponent::start() {
    // tick calls start again before anything else, so each tick arms the next one and a changed
    // tickMs applies from the following tick.
    m_timer.start(static_cast<std::int64_t>(simNumber("tickMs", 30000)), [this] { tick(); });
}

void ThermostatComponent::tick() {
    start();
    const double ambient = simNumber("ambient", 17);
    const double step = simNumber("step", 0.1);
    const double t = m_temperature;
    const bool power = VoskBooleanConverter::fromWire(member("powerSwitch"));
    const bool cooling = textOf(member("functionality")) == "1";
    const double setpoint =
        toNumber(member(cooling ? "temperatureSetpointCooling" : "temperatureSetpointHeating")).value_or(t);
    const char* workingKey = cooling ? "workingStatusCooling" : "workingStatusHeating";
    // working carries over from the last reported status, so the hysteresis knows which side of
    // its band it is on.
    bool working = power && VoskBooleanConverter::fromWire(member(workingKey));
    // Example, heating with setpoint 21: an idle controller starts at 20.7 or below and keeps
    // heating while below 21.1. Cooling mirrors this, starting at setpoint + 0.3 and stopping at
    // setpoint - 0.1.
    if (power) {
        // A little hysteresis, as a real controller has.
        if (!cooling) working = working ? t < setpoint + 0.1 : t <= setpoint - 0.3;
        else working = working ? t > setpoint - 0.1 : t >= setpoint + 0.3;
    }
    // While working, the temperature moves one full step; otherwise it drifts toward ambient at a
    // third of a step and stops once within half a step. Example: step 0.1, ambient 17 and t 20
    // give about 19.967.
    double next = t;
    if (working)
        next += cooling ? -step : step;
    else if (std::abs(t - ambient) > step / 2)
        next += (ambient > t ? step : -step) / 3;
    // m_temperature keeps full precision and only the reported sensor value is rounded, so slow
    // drifts still add up.
    m_temperature = next;
    const double humidity = toNumber(member("humiditySensor")).value_or(45);
    // Humidity moves by -1, 0 or 1 (rounded from a draw between -1.2 and 1.2) and stays within 30
    // to 70.
    const double nextHumidity = std::clamp(humidity + std::round(uniform(-1.2, 1.2)), 30.0, 70.0);

    json::object members;
    // Only changed members are merged, so a tick that changes nothing writes nothing.
    if (roundedNumber(next, 1) != member("temperatureSensor")) members["temperatureSensor"] = roundedNumber(next, 1);
    if (nextHumidity != humidity) members["humiditySensor"] = roundedNumber(nextHumidity, 0);
    const bool heatingNow = power && !cooling && working;
    const bool coolingNow = power && cooling && working;
    if (VoskBooleanConverter::fromWire(member("workingStatusHeating")) != heatingNow)
        members["workingStatusHeating"] = heatingNow;
    if (VoskBooleanConverter::fromWire(member("workingStatusCooling")) != coolingNow)
        members["workingStatusCooling"] = coolingNow;
    if (!members.empty()) mergeValue(members);
}

// One sine period spread over count samples with a random phase, plus noise of up to a tenth of
// the amplitude either way, rounded to decimals places.
json::array ThermostatComponent::samples(double base, double amplitude, int decimals, int count) {
    json::array out;
    const double phase = uniform(0, 2 * std::numbers::pi);
    for (int i = 0; i < count; ++i) {
        const double x = 2 * std::numbers::pi * i / count + phase;
        out.push_back(json::object{{"value", roundedNumber(base + amplitude * std::sin(x) + uniform(-0.1, 0.1) *
                                                                                                  amplitude, decimals)}});
    }
    return out;
}

SimComponent::CommandOutcome ThermostatComponent::runCommand(std::string_view cmd, const json::value& params) {
    constexpr int kSamples = 96;  // one every 15 minutes
    if (cmd == "getTemperatureData")
        return {samples(toNumber(member("temperatureSensor")).value_or(20), 1.2, 1, kSamples), {}};
    if (cmd == "getHumidityData") return {samples(toNumber(member("humiditySensor")).value_or(45), 6, 0, kSamples), {}};
    if (cmd == "getCO2Data") return {samples(650, 180, 0, kSamples), {}};
    if (cmd == "getStatusFunctionalityData") {
        const std::int64_t now = clock().nowMs();
        // now is rounded down to a whole day, and there is one point per hour up to now, whose
        // status is true with a 0.4 chance.
        const std::int64_t midnight = now - now % kDayMs;
        const bool cooling = textOf(member("functionality")) == "1";
        json::array points;
        for (std::int64_t t = midnight; t <= now; t += 3'600'000)
            points.push_back(json::object{{"x", isoTime(t)}, {"status", uniform(0, 1) < 0.4}, {"functionality", cooling ? 0 : 1}});
        return {std::move(points), {}};
    }
    return SimComponent::runCommand(cmd, params);
}

// ---------------------------------------------------------------- IR air conditioner

std::string IrHvacComponent::writeValue(const json::value&) {
    // Every value write is refused.
    return "An infrared air conditioner is driven by commands only";
}

SimComponent::CommandOutcome IrHvacComponent::runCommand(std::string_view cmd, const json::value& params) {
    const json::object* p = params.if_object();
    const json::value none;
    // Without a params record holding value, v is a default-constructed (null) value.
    const json::value& v = p && p->contains("value") ? p->at("value") : none;
    const auto oneOf = [&](std::initializer_list<std::string_view> allowed) {
        return std::any_of(allowed.begin(), allowed.end(), [&](std::string_view a) { return textIs(v, a); });
    };
    // setOn and setOff only write on, so neither needs a value.
    if (cmd == "setOn" || cmd == "setOff") {
        mergeValue(json::object{{"on", cmd == "setOn"}});
    } else if (cmd == "setMode") {
        if (!oneOf({"fan", "cool", "dry", "auto"})) return {nullptr, "Invalid mode"};
        mergeValue(json::object{{"mode", v}});
    } else if (cmd == "setFanSpeed") {
        if (!oneOf({"low", "medium", "high", "auto"})) return {nullptr, "Invalid fan speed"};
        mergeValue(json::object{{"fanSpeed", v}});
    } else if (cmd == "setTemperature") {
        const auto n = toNumber(v);
        // Accepts 10 to 35 inclusive and then rounds to a whole degree, so 22.6 is stored as 23.
        if (!n || *n < 10 || *n > 35) return {nullptr, "Invalid temperature"};
        mergeValue(json::object{{"temperature", roundedNumber(*n, 0)}});
    } else {
        return SimComponent::runCommand(cmd, params);
    }
    return {};
}

// ---------------------------------------------------------------- irrigation

std::vector<IrrigationComponent::Zone> IrrigationComponent::activeZones() const {
    std::vector<Zone> zones;
    const json::object* c = config().if_object();
    if (!c) return zones;
    // cycleTimeAdjustment is a percentage applied to every zone. A zone without durationMillis
    // runs 600000 ms, so at an adjustment of 50 it runs 300000 ms.
    double adjustment = 100;
    if (const json::value* a = c->if_contains("cycleTimeAdjustment")) adjustment = toNumber(*a).value_or(100);
    const json::value* list = c->if_contains("cycleZoneList");
    if (!list || !list->is_array()) return zones;
    for (const json::value& z : list->get_array()) {
        const json::object* o = z.if_object();
        if (!o) continue;
        // Zones marked inactive are skipped, and a zone without active counts as active.
        if (const json::value* active = o->if_contains("active"); active && !VoskBooleanConverter::fromWire(*active))
            continue;
        Zone zone;
        if (const json::value* id = o->if_contains("zoneId")) zone.zoneId = textOf(*id);
        if (const json::value* id = o->if_contains("componentId")) zone.componentId = textOf(*id);
        double duration = 600000;
        if (const json::value* d = o->if_contains("durationMillis")) duration = toNumber(*d).value_or(duration);
        zone.durationMs = duration * adjustment / 100;
        // Zones whose scaled duration is zero or less are dropped, so an adjustment of 0 leaves no
        // zones and play only stops.
        if (zone.durationMs > 0) zones.push_back(std::move(zone));
    }
    return zones;
}

SimComponent::CommandOutcome IrrigationComponent::runCommand(std::string_view cmd, const json::value& params) {
    const json::object* p = params.if_object();
    if (cmd == "setRunning") {
        const json::value* v = p ? p->if_contains("value") : nullptr;
        if (v && textIs(*v, "play")) {
            // Play while paused resumes at the current zone and keeps the elapsed time and
            // iteration; otherwise play restarts the cycle.
            if (m_paused) {
                m_paused = false;
                openValve(m_zones[m_zone], true);
                report("running");
                m_timer.start(kTickMs, [this] { tick(); });
                return {};
            }
            play();
        } else if (v && textIs(*v, "pause")) {
            pause();
        } else if (v && textIs(*v, "stop")) {
            stop();
        } else {
            return {nullptr, "setRunning takes play, pause or stop"};
        }
        return {};
    }
    if (cmd == "runPreset") {
        const json::value* id = p ? p->if_contains("id") : nullptr;
        const json::object* c = config().if_object();
        const json::value* presets = c ? c->if_contains("presets") : nullptr;
        if (id && presets && presets->is_array())
            for (const json::value& preset : presets->get_array())
                if (const json::object* o = preset.if_object(); o && o->contains("id") && o->at("id") == *id) {
                    json::object update;
                    for (const char* key : {"cycleZoneList", "cycleIterations", "cycleTimeAdjustment"})
                        if (o->contains(key)) update[key] = o->at(key);
                    // Only the cycle keys that the preset holds are written to config, and play
                    // then rebuilds the zones from it.
                    writeConfig(update);
                    play();
                    return {};
                }
        return {nullptr, "Unknown preset"};
    }
    return SimComponent::runCommand(cmd, params);
}

void IrrigationComponent::play() {
    // Stopping first closes any open valve and clears the previous run and pause, so play always
    // starts from zone 0 and iteration 0.
    stop();
    m_zones = activeZones();
    if (m_zones.empty()) return;
    m_iterations = 1;
    if (const json::object* c = config().if_object())
        if (const json::value* it = c->if_contains("cycleIterations")) m_iterations = static_cast<int>(toNumber(*it).value_or(1));
    m_iterations = std::max(1, m_iterations);
    m_zone = 0;
    m_iteration = 0;
    m_elapsedMs = 0;
    m_totalMs = 0;
    m_ticks = 0;
    openValve(m_zones[0], true);
    report("running");
    m_timer.start(kTickMs, [this] { tick(); });
}

void IrrigationComponent::pause() {
    // Pausing closes the current valve but keeps m_zone and m_elapsedMs for the resume branch in
    // setRunning.
    if (m_zones.empty() || m_paused) return;
    m_paused = true;
    m_timer.stop();
    openValve(m_zones[m_zone], false);
    report("paused");
}

void IrrigationComponent::stop() {
    m_timer.stop();
    // Closes the current valve only when a run exists, then resets the reported state to idle;
    // calling stop on an idle controller just rewrites that idle state.
    if (!m_zones.empty() && m_zone < m_zones.size()) openValve(m_zones[m_zone], false);
    m_zones.clear();
    m_paused = false;
    mergeValue(json::object{{"pumpValue", false},
                            {"workingState", "idle"},
                            {"currentZone", nullptr},
                            {"currentZoneList", json::array{}}});
}

void IrrigationComponent::tick() {
    // timeScale speeds up simulated time and is never below 1. With timeScale 60, a 600000 ms zone
    // ends after 10000 ms of real ticks.
    const double scale = std::max(1.0, simNumber("timeScale", 1));
    m_elapsedMs += kTickMs * scale;
    m_totalMs += kTickMs * scale;
    if (m_elapsedMs >= m_zones[m_zone].durationMs) {
        openValve(m_zones[m_zone], false);
        m_elapsedMs = 0;
        // After the last zone the cycle wraps to zone 0 and counts one iteration. Once all
        // iterations are done, stop ends the run and the timer is not rearmed.
        if (++m_zone >= m_zones.size()) {
            m_zone = 0;
            if (++m_iteration >= m_iterations) {
                stop();
                return;
            }
        }
        openValve(m_zones[m_zone], true);
        report("running");
    } else if (++m_ticks % kReportEveryTicks == 0) {
        report("running");
    }
    m_timer.start(kTickMs, [this] { tick(); });
}

void IrrigationComponent::openValve(const Zone& zone, bool open) {
    // A zone without a componentId has no valve to drive.
    if (zone.componentId.empty()) return;
    host().writeComponent(zone.componentId, json::object{{"value", open}});
}

void IrrigationComponent::report(const std::string& status) {
    // Needs a non-empty m_zones with m_zone in range, which play, pause, tick and the resume
    // branch ensure before they call it.
    const Zone& zone = m_zones[m_zone];
    json::array actuators;
    for (const Zone& z : m_zones)
        actuators.push_back(json::object{{"componentId", z.componentId}, {"value", &z == &zone && status == "running"}});
    mergeValue(json::object{
        {"pumpValue", status == "running"},
        {"workingState", status},
        {"actuatorValueList", std::move(actuators)},
        {"currentZone", json::object{{"cycleId", zone.zoneId},
                                     {"totalIrrigationTime", static_cast<std::int64_t>(m_totalMs)},
                                     {"status", status}}},
    });
}

}  // namespace veltra::sim
