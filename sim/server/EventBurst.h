#pragma once
// A burst of component events at a given rate for a given time, for load tests: the
// listed components (every component when none is listed) take turns producing an
// event (a fresh reading, or their value again).
#include "core/Clock.h"
#include "core/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veltra::sim {

class ComponentStore;
class SimComponent;

class EventBurst {
public:
    static constexpr std::int64_t kTickMs = 5;

    explicit EventBurst(ComponentStore& store) : m_store(store) {}

    // rate: events a second (1 .. 1,000,000); durationMs > 0. False with a reason for
    // arguments that make no sense or ids that are not components.
    bool start(double rate, std::int64_t durationMs, const std::vector<std::string>& ids, std::string* reason);
    void stop();
    bool running() const { return m_timer.isActive(); }
    std::uint64_t emitted() const { return m_emitted; }
    json::object toJSON() const;

private:
    void tick();

    ComponentStore& m_store;
    std::vector<SimComponent*> m_targets;
    std::size_t m_next = 0;
    double m_rate = 0;
    std::int64_t m_startedAt = 0;
    std::int64_t m_endsAt = 0;
    std::int64_t m_endedAt = 0;
    std::uint64_t m_emitted = 0;
    std::uint64_t m_skipped = 0;
    Timer m_timer;
};

}  // namespace veltra::sim
