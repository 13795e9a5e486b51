/*
 * Keeps waiting requests in a map keyed by id, each entry with its own timer. take() and takeAll()
 * hand entries out with their timers stopped. Cancelling a returned result erases the entry.
 */
#include "session/transport/PendingRequests.h"

namespace veltra {

PCancelable<Reply> PendingRequests::add(std::string id, TransportPath path, std::string cmd, json::value request,
                                        std::int64_t limitMs, std::function<void(const std::string&)> onExpire) {
    PendingRequest entry;
    entry.id = id;
    entry.cmd = std::move(cmd);
    entry.path = path;
    entry.request = std::move(request);
    entry.timer = std::make_unique<Timer>();
    // The timer only reports the id; removing the entry is left to onExpire.
    entry.timer->start(limitMs, [id, onExpire = std::move(onExpire)] { onExpire(id); });
    PCancelable<Reply> result = entry.result;
    // Ids never repeat on one candidate, so the id alone identifies this entry.
    result.onCancel([this, id] { m_entries.erase(id); });
    // insert_or_assign replaces any entry with the same id, and that destroys the old entry's
    // timer.
    m_entries.insert_or_assign(std::move(id), std::move(entry));
    return result;
}

std::optional<PendingRequest> PendingRequests::take(const std::string& id) {
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return std::nullopt;
    PendingRequest entry = std::move(it->second);
    m_entries.erase(it);
    entry.timer->stop();
    return entry;
}

std::vector<PendingRequest> PendingRequests::takeAll() {
    std::vector<PendingRequest> all;
    all.reserve(m_entries.size());
    for (auto& [id, entry] : m_entries) {
        entry.timer->stop();
        all.push_back(std::move(entry));
    }
    m_entries.clear();
    return all;
}

}  // namespace veltra
