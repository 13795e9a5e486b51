/*
 * Formats change and countdown times and drives the page's shared one-second tick.
 * setRunning(true) reads the clock, emits ticked at once and schedules; each timeout updates the
 * time, flips the phase, schedules the next timeout and emits. Stopping resets the phase to false
 * and emits once, so blinking cells settle.
 */
#include "host/viewmodels/GridTicker.h"

#include <algorithm>

namespace veltra {

QString sinceChangeText(std::int64_t nowMs, std::int64_t changedMs) {
    if (changedMs <= 0) return QStringLiteral("-- : -- : --");
    // Example: 3725 seconds gives "01:02:05", and 59 seconds gives "00:59"; the hours are not
    // wrapped, so past 99 they take three digits.
    const std::int64_t seconds = std::max<std::int64_t>(0, nowMs - changedMs) / 1000;
    const auto two = [](std::int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QString minutesSeconds = two(seconds / 60 % 60) + QLatin1Char(':') + two(seconds % 60);
    if (seconds < 3600) return minutesSeconds;
    return two(seconds / 3600) + QLatin1Char(':') + minutesSeconds;
}

QString countdownText(std::int64_t remainingMs) {
    // Rounds up, so 1001 ms reads "00:00:02", and zero or less reads "00:00:00".
    const std::int64_t seconds = (std::max<std::int64_t>(0, remainingMs) + 999) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

GridTicker::GridTicker(QObject* parent) : QObject(parent), m_nowMs(clock().nowMs()) {}

void GridTicker::setRunning(bool running) {
    if (m_running == running) return;
    m_running = running;
    if (!running) {
        m_timer.stop();
        m_phase = false;
        Q_EMIT ticked();
        return;
    }
    m_nowMs = clock().nowMs();
    Q_EMIT ticked();
    schedule();
}

void GridTicker::schedule() {
    m_timer.start(1000, [this] {
        m_nowMs = clock().nowMs();
        m_phase = !m_phase;
        schedule();
        Q_EMIT ticked();
    });
}

}  // namespace veltra
