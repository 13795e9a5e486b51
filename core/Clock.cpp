/*
 * Implements the switchable process clock and two clocks. clock() returns an installed test clock,
 * or otherwise a function-local RealClock. RealClock turns each schedule() into a single-shot Qt
 * timer, kept in a map by id. VirtualClock keeps an ordered queue of (due, id) keys that advance()
 * drains in order. Timer remembers the clock in force at start(), so stop() cancels on that same
 * clock.
 */
#include "core/Clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <unordered_map>

namespace veltra {

namespace {
Clock* g_clock = nullptr;

QElapsedTimer& processTimer() {
    // The timer starts once, on first use, and monotonicMs() counts from that moment.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
// Start the monotonic origin as early as static initialisation allows.
[[maybe_unused]] const bool g_originStarted = (processTimer(), true);
}  // namespace

Clock& clock() {
    if (g_clock) return *g_clock;
    static RealClock real;
    return real;
}

void setClock(Clock* c) { g_clock = c; }

struct RealClock::Impl {
    TimerId next = 1;
    std::unordered_map<TimerId, QTimer*> timers;
};

RealClock::RealClock() : d(std::make_unique<Impl>()) {}

RealClock::~RealClock() {
    for (auto& [id, t] : d->timers) delete t;
}

std::int64_t RealClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

std::int64_t RealClock::monotonicMs() const { return processTimer().elapsed(); }

TimerId RealClock::schedule(std::int64_t delayMs, std::function<void()> fn) {
    const TimerId id = d->next++;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    d->timers.emplace(id, timer);
    // The callback looks its id up first, so a timer that was already cancelled does nothing. It
    // removes the entry and defers deleting the QTimer before calling fn, so fn may schedule or
    // cancel freely without the QTimer being deleted inside its own signal.
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, fn = std::move(fn)] {
        auto it = d->timers.find(id);
        if (it == d->timers.end()) return;
        it->second->deleteLater();
        d->timers.erase(it);
        fn();
    });
    // The delay is clamped to 0..INT32_MAX because QTimer takes an int number of milliseconds.
    timer->start(static_cast<int>(std::clamp<std::int64_t>(delayMs, 0, INT32_MAX)));
    return id;
}

void RealClock::cancel(TimerId id) {
    auto it = d->timers.find(id);
    if (it == d->timers.end()) return;
    it->second->stop();
    it->second->deleteLater();
    d->timers.erase(it);
}

VirtualClock::VirtualClock(std::int64_t startEpochMs) : m_epoch(startEpochMs) {}

TimerId VirtualClock::schedule(std::int64_t delayMs, std::function<void()> fn) {
    const TimerId id = m_next++;
    const std::int64_t due = m_now + std::max<std::int64_t>(0, delayMs);
    m_queue.emplace(std::make_pair(due, id), std::move(fn));
    m_dueById.emplace(id, due);
    return id;
}

void VirtualClock::cancel(TimerId id) {
    auto it = m_dueById.find(id);
    if (it == m_dueById.end()) return;
    m_queue.erase({it->second, id});
    m_dueById.erase(it);
}

void VirtualClock::advance(std::int64_t ms) {
    const std::int64_t target = m_now + std::max<std::int64_t>(0, ms);
    // Each call sets m_now to its own due time before it runs, so it sees the time it was
    // scheduled for. Calls it schedules that fall within the target also run in this same loop.
    while (!m_queue.empty() && m_queue.begin()->first.first <= target) {
        auto node = m_queue.extract(m_queue.begin());
        m_dueById.erase(node.key().second);
        m_now = node.key().first;
        node.mapped()();
    }
    m_now = target;
}

std::int64_t VirtualClock::nextDue() const {
    return m_queue.empty() ? -1 : m_queue.begin()->first.first;
}

void Timer::start(std::int64_t delayMs, std::function<void()> fn) {
    stop();
    m_clock = &clock();
    // m_id is cleared before fn runs, so fn can restart the timer and keep the new id.
    m_id = m_clock->schedule(delayMs, [this, fn = std::move(fn)] {
        m_id = 0;
        fn();
    });
}

void Timer::stop() {
    if (m_id && m_clock) m_clock->cancel(m_id);
    m_id = 0;
}

}  // namespace veltra
