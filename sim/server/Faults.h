#pragma once
// Scripted misbehaviour of the simulated server: answer a command with an error, late,
// or not at all; stop answering heartbeats.
#include "core/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltra::sim {

struct FaultRule {
    std::string cmd = "*";  // a request name, or "*" for every request
    std::string error;      // non-empty: answer with this error
    bool showMessage = false;
    std::int64_t delayMs = 0;  // answer this much later
    bool swallow = false;      // never answer
    int remaining = -1;        // requests it applies to; -1: until cleared
    std::string deviceId;      // empty: every session

    // From {cmd, error, showMessage, delayMs, swallow, count, deviceId}; nullopt with
    // a reason for a record that makes no sense.
    static std::optional<FaultRule> fromJson(const json::object& o, std::string* reason);
    json::object toJSON() const;
};

class Faults {
public:
    int add(FaultRule rule);
    bool remove(int id);
    void clear();
    // The first rule for this request (its count is used up by the match).
    std::optional<FaultRule> take(std::string_view cmd, std::string_view deviceId);

    bool answersHeartbeats() const { return m_answerHeartbeats; }
    void setAnswersHeartbeats(bool on) { m_answerHeartbeats = on; }

    json::object toJSON() const;

private:
    struct Entry {
        int id;
        FaultRule rule;
    };
    std::vector<Entry> m_rules;
    int m_nextId = 1;
    bool m_answerHeartbeats = true;
};

}  // namespace veltra::sim
