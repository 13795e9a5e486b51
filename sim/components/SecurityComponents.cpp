/*
 * Implements the alarm, alarm sensor and PIN pad, whose value writes are always refused. A PIN
 * check passes the PIN from the command parameters and the digest from sim pinHash to the
 * component's PinGuard, and the guard's refusal text decides the outcome.
 */
#include "sim/components/SecurityComponents.h"

#include "sim/installation/PinHash.h"

namespace veltra::sim {

namespace {

// A PIN given as a number becomes its JSON text. Any other type, or a missing member, gives an
// empty PIN.
std::string pinOf(const json::value& params, std::string_view key) {
    if (const json::object* p = params.if_object())
        if (const json::value* v = p->if_contains(key)) {
            if (const json::string* s = v->if_string()) return std::string(asView(*s));
            if (v->is_number()) return json::serialize(*v);
        }
    return {};
}

std::string digestOf(const json::object& sim) {
    if (const json::value* d = sim.if_contains("pinHash"); d && d->is_string()) return std::string(asView(d->get_string()));
    return {};
}

}  // namespace


std::string AlarmIntrusionComponent::writeValue(const json::value&) {
    return "The alarm is armed and disarmed with its commands";
}

SimComponent::CommandOutcome AlarmIntrusionComponent::runCommand(std::string_view cmd, const json::value& params) {
    // Commands other than arm and disarm get the base refusal.
    if (cmd != "arm" && cmd != "disarm") return SimComponent::runCommand(cmd, params);
    if (std::string refused = m_guard.check(pinOf(params, "pin"), digestOf(sim())); !refused.empty())
        return {nullptr, refused};
    // Disarming cancels a pending exit delay, so an earlier arm cannot later turn the alarm armed.
    // It also replaces the whole value.
    if (cmd == "disarm") {
        m_exitDelay.stop();
        setValue(json::object{{"state", "disarmed"}, {"siren", false}});
        return {};
    }
    mergeValue(json::object{{"state", "arming"}});
    m_exitDelay.start(static_cast<std::int64_t>(simNumber("exitDelayMs", 10000)),
                      [this] { mergeValue(json::object{{"state", "armed"}}); });
    return {};
}

std::string AlarmSensorComponent::writeValue(const json::value&) { return "An alarm sensor is reset with its command"; }

SimComponent::CommandOutcome AlarmSensorComponent::runCommand(std::string_view cmd, const json::value& params) {
    if (cmd != "reset") return SimComponent::runCommand(cmd, params);
    mergeValue(json::object{{"state", "armed"}, {"siren", false}});
    return {};
}

std::string PinPadComponent::writeValue(const json::value&) { return "A PIN pad takes PINs as commands"; }

SimComponent::CommandOutcome PinPadComponent::runCommand(std::string_view cmd, const json::value& params) {
    if (cmd != "pin") return SimComponent::runCommand(cmd, params);
    const std::string refused = m_guard.check(pinOf(params, "value"), digestOf(sim()));
    // Only a lockout is an error. Any other refusal answers false, and an accepted PIN answers
    // true.
    if (refused == "LOCKED") return {nullptr, refused};
    return {refused.empty(), {}};
}

}  // namespace veltra::sim
