#pragma once
// Requests of one connection candidate that wait for their answers, by request id.
// Each entry holds a time limit on clock(); answers are matched by id only, in any order.
#include "core/Clock.h"
#include "core/Json.h"
#include "core/PCancelable.h"
#include "session/transport/Reply.h"
#include "session/transport/TransportPath.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace veltra {

struct PendingRequest {
    std::string id;
    std::string cmd;
    TransportPath path = TransportPath::Ws;
    json::value request;  // {cmd, data}, for the timeout log
    PCancelable<Reply> result;
    std::unique_ptr<Timer> timer;
};

class PendingRequests {
public:
    PendingRequests() = default;
    PendingRequests(const PendingRequests&) = delete;
    PendingRequests& operator=(const PendingRequests&) = delete;

    // Registers a request. onExpire(id) runs once limitMs pass without an answer; it
    // takes the entry itself. Cancelling the returned result forgets the entry.
    PCancelable<Reply> add(std::string id, TransportPath path, std::string cmd, json::value request,
                           std::int64_t limitMs, std::function<void(const std::string&)> onExpire);
    // Removes the entry and stops its timer; nullopt when there is none.
    std::optional<PendingRequest> take(const std::string& id);
    // Removes every entry, timers stopped.
    std::vector<PendingRequest> takeAll();

    bool contains(const std::string& id) const { return m_entries.contains(id); }
    std::size_t size() const { return m_entries.size(); }

private:
    std::unordered_map<std::string, PendingRequest> m_entries;
};

}  // namespace veltra
