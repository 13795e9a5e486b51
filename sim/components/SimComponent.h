#pragma once
// One simulated server component: a value, a configuration and, for some kinds,
// commands and a behaviour over time (a shutter travels, a thermostat drifts toward its
// set point, a sensor wanders). Every change is announced to the host, which pushes it
// to the clients as a componentEvent.
//
// Time comes from clock() only, randomness from the host's seeded generator, so a run
// is repeatable and tests can drive it in virtual time.
#include "core/Clock.h"
#include "core/Json.h"
#include "sim/installation/Installation.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace veltra::sim {

class SimComponent;

// What a component sees of its server.
class ComponentHost {
public:
    virtual ~ComponentHost() = default;
    // The component changed; members holds what changed ({value} and/or {config}).
    virtual void componentChanged(SimComponent& component, const json::object& members) = 0;
    // A write to another component, as if a client had made it (scenarios).
    virtual void writeComponent(const std::string& id, const json::object& state) = 0;
    virtual std::mt19937_64& random() = 0;
};

class SimComponent {
public:
    struct CommandOutcome {
        json::value result = true;
        std::string error;  // non-empty: the command failed
    };

    SimComponent(ComponentDefinition definition, ComponentHost& host);
    virtual ~SimComponent() = default;
    SimComponent(const SimComponent&) = delete;
    SimComponent& operator=(const SimComponent&) = delete;

    const std::string& id() const { return m_def.id; }
    const std::string& kind() const { return m_def.kind; }
    const std::string& name() const { return m_def.name; }
    const json::value& value() const { return m_value; }
    const json::value& config() const { return m_config; }
    std::int64_t changedAt() const { return m_changedAt; }

    // The state as componentRead answers it: {component, type, timestamp, value, config}.
    json::object stateRecord() const;
    // Its JSON text, kept until the next change (componentReadAll reads thousands).
    const std::string& stateText() const;

    // A client's write. Returns "" on success, else the reason it was refused. A
    // successful write announces the change itself.
    virtual std::string writeValue(const json::value& incoming);
    virtual std::string writeConfig(const json::value& incoming);
    // A widget command; params is the parsed parameter record (null when none).
    virtual CommandOutcome runCommand(std::string_view cmd, const json::value& params);
    // Starts behaviour over time (after every component exists).
    virtual void start() {}
    // One event of an event burst: a fresh reading or the value again.
    virtual void burstStep();

protected:
    // Stores v and announces {value}.
    void setValue(json::value v);
    // Deep-merges members into an object value (replacing a non-object) and announces
    // the whole value.
    void mergeValue(const json::object& members);
    void setConfig(json::value c);
    void announce(const json::object& members);

    ComponentHost& host() { return m_host; }
    std::mt19937_64& random() { return m_host.random(); }
    const json::object& sim() const { return m_def.sim; }
    double simNumber(std::string_view key, double fallback) const;
    // A uniformly distributed number in [lo, hi).
    double uniform(double lo, double hi);

    // Member of an object value (null when absent).
    const json::value& member(std::string_view key) const;

private:
    ComponentDefinition m_def;
    ComponentHost& m_host;
    json::value m_value;
    json::value m_config;
    std::int64_t m_changedAt = 0;
    mutable std::string m_stateText;
};

// ISO text of a time; changes come in bursts within one millisecond, so the last one
// is kept (per thread) and each millisecond is formatted once.
const std::string& cachedIsoTime(std::int64_t ms);
// Whether v is the text s.
inline bool textIs(const json::value& v, std::string_view s) { return v.is_string() && v.get_string() == s; }
// Numbers, and text that reads as a number; nullopt otherwise.
std::optional<double> toNumber(const json::value& v);
// A number rounded to decimals places, as JSON (whole numbers as integers).
json::value roundedNumber(double v, int decimals);
// Deep-merged copy of members over v when both are objects; else members' value.
json::value mergedValue(const json::value& v, const json::object& members);
// The parameters of a widget command: `params` is JSON text (or already a value).
json::value commandParams(const json::value& params);

}  // namespace veltra::sim
