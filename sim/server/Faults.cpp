/*
 * Builds scripted fault rules and matches them against incoming requests. fromJson checks a record
 * one member at a time and stops at the first bad one. add gives each rule an id from a counter
 * that only grows. take returns a copy of the first matching rule, in the order the rules were
 * added, counts down its uses and drops it at zero. clear also turns heartbeat answering back on.
 */
#include "sim/server/Faults.h"

#include "session/protocol/Commands.h"

namespace veltra::sim {

std::optional<FaultRule> FaultRule::fromJson(const json::object& o, std::string* reason) {
    const auto refuse = [&](std::string why) -> std::optional<FaultRule> {
        if (reason) *reason = std::move(why);
        return std::nullopt;
    };
    FaultRule rule;
    // Without a cmd member the rule keeps "*" and applies to every request.
    if (const json::value* v = o.if_contains("cmd")) {
        if (!v->is_string() || v->get_string().empty()) return refuse("cmd must be a command name or \"*\"");
        rule.cmd = asView(v->get_string());
    }
    if (const json::value* v = o.if_contains("error")) {
        if (!v->is_string()) return refuse("error must be text");
        rule.error = asView(v->get_string());
    }
    if (const json::value* v = o.if_contains("showMessage")) {
        if (!v->is_bool()) return refuse("showMessage must be true or false");
        rule.showMessage = v->get_bool();
    }
    if (const json::value* v = o.if_contains("delayMs")) {
        if (!v->is_number() || v->to_number<double>() < 0) return refuse("delayMs must be a number of 0 or more");
        // A fractional delay is cut toward zero: 2.7 becomes 2 ms.
        rule.delayMs = static_cast<std::int64_t>(v->to_number<double>());
    }
    if (const json::value* v = o.if_contains("swallow")) {
        if (!v->is_bool()) return refuse("swallow must be true or false");
        rule.swallow = v->get_bool();
    }
    if (const json::value* v = o.if_contains("count")) {
        if (!v->is_number() || v->to_number<double>() < 1) return refuse("count must be 1 or more");
        // Cut the same way, so 2.9 allows two uses. Without a count, remaining stays -1 and the
        // rule lasts until it is removed.
        rule.remaining = static_cast<int>(v->to_number<double>());
    }
    if (const json::value* v = o.if_contains("deviceId")) {
        if (!v->is_string()) return refuse("deviceId must be text");
        rule.deviceId = asView(v->get_string());
    }
    // The cmd must be "*", a request that has a response name, or the app navigation event.
    if (rule.cmd != "*" && responseOf(rule.cmd).empty() && rule.cmd != cmd::appNavigationEvent)
        return refuse("unknown request " + rule.cmd);
    // A rule must change something; showMessage or deviceId alone is refused.
    if (rule.error.empty() && rule.delayMs == 0 && !rule.swallow)
        return refuse("a fault needs error, delayMs or swallow");
    return rule;
}

json::object FaultRule::toJSON() const {
    json::object o{{"cmd", cmd}, {"delayMs", delayMs}, {"swallow", swallow}, {"remaining", remaining}};
    // showMessage goes out only together with an error, since it means nothing without one.
    if (!error.empty()) {
        o["error"] = error;
        o["showMessage"] = showMessage;
    }
    if (!deviceId.empty()) o["deviceId"] = deviceId;
    return o;
}

int Faults::add(FaultRule rule) {
    // Ids start at 1 and are not handed out again after a remove.
    const int id = m_nextId++;
    m_rules.push_back({id, std::move(rule)});
    return id;
}

bool Faults::remove(int id) {
    return std::erase_if(m_rules, [id](const Entry& e) { return e.id == id; }) > 0;
}

void Faults::clear() {
    m_rules.clear();
    m_answerHeartbeats = true;
}

std::optional<FaultRule> Faults::take(std::string_view cmd, std::string_view deviceId) {
    for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
        FaultRule& rule = it->rule;
        // A "*" rule matches any request, and an empty deviceId matches any session.
        if (rule.cmd != "*" && rule.cmd != cmd) continue;
        if (!rule.deviceId.empty() && rule.deviceId != deviceId) continue;
        // The copy keeps remaining as it was before this use. A rule with remaining 1 is returned
        // with 1 and erased.
        FaultRule matched = rule;
        // A rule at -1 is never counted down. erase invalidates it, which is why the function
        // returns straight after.
        if (rule.remaining > 0 && --rule.remaining == 0) m_rules.erase(it);
        return matched;
    }
    return std::nullopt;
}

json::object Faults::toJSON() const {
    json::array rules;
    for (const Entry& e : m_rules) {
        json::object o = e.rule.toJSON();
        o["id"] = e.id;
        rules.push_back(std::move(o));
    }
    return json::object{{"rules", std::move(rules)}, {"answerHeartbeats", m_answerHeartbeats}};
}

}  // namespace veltra::sim
