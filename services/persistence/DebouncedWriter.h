#pragma once
// One debounced write: trailing and restarting. Each trigger restarts the delay, so the
// write runs once, after the triggers have been quiet for the delay, and builds its
// record at that moment. At most one write is pending.
#include "core/Clock.h"

#include <functional>
#include <string>

namespace veltra {

class DebouncedWriter {
public:
    DebouncedWriter(std::int64_t delayMs, std::function<void()> write)
        : m_delayMs(delayMs), m_write(std::move(write)) {}

    void trigger() {
        m_timer.start(m_delayMs, [this] { m_write(); });
    }
    bool isPending() const { return m_timer.isActive(); }
    // Runs a pending write now; returns whether one ran.
    bool flush() {
        if (!m_timer.isActive()) return false;
        m_timer.stop();
        m_write();
        return true;
    }
    // Starts the write now, pending or not.
    void runNow() {
        m_timer.stop();
        m_write();
    }
    void cancel() { m_timer.stop(); }

private:
    std::int64_t m_delayMs;
    std::function<void()> m_write;
    Timer m_timer;
};

}  // namespace veltra
