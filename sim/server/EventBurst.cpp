/*
 * Runs a load-test burst of component events. start checks the rate, duration and ids, picks the
 * targets, resets the counters and arms the timer for an immediate first tick. Each tick works out
 * from elapsed time how many events are owed, hands them to the targets in turn, and re-arms
 * itself every kTickMs until the duration is over. m_emitted plus m_skipped is everything already
 * counted against the schedule, so owed events are never produced twice. toJSON reports the
 * counters and the rate actually achieved.
 */
#include "sim/server/EventBurst.h"

#include "core/log/Log.h"
#include "sim/components/ComponentStore.h"

#include <algorithm>
#include <cmath>

namespace veltra::sim {

bool EventBurst::start(double rate, std::int64_t durationMs, const std::vector<std::string>& ids,
                       std::string* reason) {
    const auto refuse = [&](std::string why) {
        if (reason) *reason = std::move(why);
        return false;
    };
    // Written as a negated range so that a NaN rate, which fails both comparisons, is refused too.
    if (!(rate >= 1 && rate <= 1'000'000)) return refuse("rate must be between 1 and 1000000 events a second");
    if (durationMs <= 0) return refuse("durationMs must be above 0");
    std::vector<SimComponent*> targets;
    // One unknown id refuses the whole burst, and it does so before any member is touched, so a
    // running burst carries on unchanged.
    for (const std::string& id : ids) {
        SimComponent* c = m_store.find(id);
        if (!c) return refuse("unknown component " + id);
        targets.push_back(c);
    }
    if (targets.empty())
        for (const auto& c : m_store.all()) targets.push_back(c.get());
    if (targets.empty()) return refuse("the installation has no components");

    // Stopping first lets a burst that is still running log its end with its own counters before
    // they are reset below.
    stop();
    m_targets = std::move(targets);
    m_next = 0;
    m_rate = rate;
    m_emitted = 0;
    m_skipped = 0;
    m_startedAt = clock().monotonicMs();
    m_endsAt = m_startedAt + durationMs;
    m_endedAt = 0;
    Log::info("sim:burst:start", json::object{{"rate", rate}, {"durationMs", durationMs}, {"components", m_targets.size()}});
    m_timer.start(0, [this] { tick(); });
    return true;
}

void EventBurst::stop() {
    if (!m_timer.isActive()) return;
    m_timer.stop();
    m_endedAt = clock().monotonicMs();
    Log::info("sim:burst:end", [this] { return json::value(toJSON()); });
}

void EventBurst::tick() {
    const std::int64_t now = std::min(clock().monotonicMs(), m_endsAt);
    // Events owed since the start. For example, at rate 200 and 1234 ms elapsed, floor(200 *
    // 1.234) = 246.
    const auto due = static_cast<std::uint64_t>(std::floor(m_rate * static_cast<double>(now - m_startedAt) / 1000.0));
    // Never catch up more than a tenth of a second at once after a stall of the loop.
    const std::uint64_t cap = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(m_rate / 10));
    // For example, with 246 due, 200 emitted and 0 skipped, n is 46. That is over the cap of 20,
    // so 26 are skipped and 20 are emitted.
    std::uint64_t n = due > m_emitted + m_skipped ? due - m_emitted - m_skipped : 0;
    if (n > cap) {
        m_skipped += n - cap;  // no longer owed
        n = cap;
    }
    for (; n > 0; --n) {
        m_targets[m_next]->burstStep();
        // Round robin over the targets; start guarantees the list is not empty, so the modulo is
        // well defined.
        m_next = (m_next + 1) % m_targets.size();
        ++m_emitted;
    }
    // The burst ends by not re-arming the timer. now was clamped to m_endsAt, so the last tick
    // owes nothing past the duration.
    if (now >= m_endsAt) {
        m_endedAt = now;
        Log::info("sim:burst:end", [this] { return json::value(toJSON()); });
        return;
    }
    m_timer.start(kTickMs, [this] { tick(); });
}

json::object EventBurst::toJSON() const {
    // Elapsed time ends now while running, at m_endedAt once finished, and at the start when there
    // is no end time; that last case gives 0 elapsed and an achieved rate of 0.
    const std::int64_t end = running() ? clock().monotonicMs() : (m_endedAt ? m_endedAt : m_startedAt);
    const double seconds = static_cast<double>(end - m_startedAt) / 1000.0;
    return json::object{{"running", running()},
                        {"rate", m_rate},
                        {"emitted", m_emitted},
                        {"skipped", m_skipped},
                        {"elapsedMs", end - m_startedAt},
                        {"achievedRate", seconds > 0 ? static_cast<double>(m_emitted) / seconds : 0.0}};
}

}  // namespace veltra::sim
