#pragma once
// The one clock and scheduler of the core. Every debounce, retry, heartbeat and time
// limit goes through clock(), so tests install a VirtualClock and run in virtual time.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace veltra {

using TimerId = std::uint64_t;

class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time, milliseconds since the Unix epoch.
    virtual std::int64_t nowMs() const = 0;
    // Monotonic time, milliseconds since an arbitrary fixed origin (the process start
    // for the real clock).
    virtual std::int64_t monotonicMs() const = 0;
    // Runs fn once after delayMs (negative delays count as 0) on the event loop.
    // Returns a non-zero id.
    virtual TimerId schedule(std::int64_t delayMs, std::function<void()> fn) = 0;
    // Cancels a scheduled call; unknown or finished ids are ignored.
    virtual void cancel(TimerId id) = 0;
};

// The process clock; the real one until a test installs another.
Clock& clock();
// Installs c as the process clock (nullptr restores the real one). The caller keeps
// ownership and must restore before c dies.
void setClock(Clock* c);

// Clock driven by the Qt event loop of the calling thread.
class RealClock final : public Clock {
public:
    RealClock();
    ~RealClock() override;
    std::int64_t nowMs() const override;
    std::int64_t monotonicMs() const override;
    TimerId schedule(std::int64_t delayMs, std::function<void()> fn) override;
    void cancel(TimerId id) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Clock that only moves when told to. Scheduled calls run in time order (ties in the
// order they were scheduled) while advance() passes their due time.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(std::int64_t startEpochMs = 1'700'000'000'000);
    std::int64_t nowMs() const override { return m_epoch + m_now; }
    std::int64_t monotonicMs() const override { return m_now; }
    TimerId schedule(std::int64_t delayMs, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // Moves time forward by ms, running every call that falls due on the way.
    void advance(std::int64_t ms);
    // Runs calls that are due now (delay 0) without moving time.
    void runDue() { advance(0); }
    // Time of the next scheduled call, or -1.
    std::int64_t nextDue() const;
    std::size_t pending() const { return m_queue.size(); }

private:
    std::int64_t m_epoch;
    std::int64_t m_now = 0;
    TimerId m_next = 1;
    // (due time, id) → call; ids grow, so ties run in scheduling order.
    std::map<std::pair<std::int64_t, TimerId>, std::function<void()>> m_queue;
    std::map<TimerId, std::int64_t> m_dueById;
};

// Installs a VirtualClock for the lifetime of the guard (tests).
class ScopedVirtualClock {
public:
    explicit ScopedVirtualClock(std::int64_t startEpochMs = 1'700'000'000'000) : clock(startEpochMs) { setClock(&clock); }
    ~ScopedVirtualClock() { setClock(nullptr); }
    VirtualClock clock;
};

// A single-shot timer on clock(): starting again replaces the pending call; destroying
// the timer cancels it.
class Timer {
public:
    Timer() = default;
    ~Timer() { stop(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void start(std::int64_t delayMs, std::function<void()> fn);
    void stop();
    bool isActive() const { return m_id != 0; }

private:
    Clock* m_clock = nullptr;
    TimerId m_id = 0;
};

}  // namespace veltra
