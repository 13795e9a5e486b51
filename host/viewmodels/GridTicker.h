#pragma once
// The one clock tick a grid page's cells share: it moves the blink pulse and the "time
// since the last change" texts once a second, and runs only while something needs it.
#include "core/Clock.h"

#include <QObject>
#include <QString>

#include <cstdint>

namespace veltra {

// "MM:ss" below an hour, "HH:MM:ss" from one hour on, "-- : -- : --" without a change
// time (changedMs <= 0). A change time ahead of now reads as no time passed.
QString sinceChangeText(std::int64_t nowMs, std::int64_t changedMs);
// A state timer's remaining time as "HH:MM:ss" (whole seconds, rounded up).
QString countdownText(std::int64_t remainingMs);

class GridTicker : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool phase READ phase NOTIFY ticked)
    Q_PROPERTY(double nowMs READ nowMsReal NOTIFY ticked)

public:
    explicit GridTicker(QObject* parent = nullptr);

    void setRunning(bool running);
    bool isRunning() const { return m_running; }
    // Flips every tick: blinking cells take their faint and full opacity from it.
    bool phase() const { return m_phase; }
    std::int64_t nowMs() const { return m_nowMs; }
    double nowMsReal() const { return double(m_nowMs); }

Q_SIGNALS:
    void ticked();

private:
    void schedule();

    Timer m_timer;
    bool m_running = false;
    bool m_phase = false;
    std::int64_t m_nowMs = 0;
};

}  // namespace veltra
