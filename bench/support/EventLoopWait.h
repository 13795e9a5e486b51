#pragma once
// Runs Qt's event loop until a condition holds, sleeping while nothing arrives: the
// thread blocks in the event dispatcher and a 5 ms timer wakes it to look at the
// condition again, so a benchmark's waiting adds no CPU time of its own to the figures.
// (QCoreApplication::processEvents with a time limit never sleeps: it polls.)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace veltra::bench {

// False when timeoutMs passed first.
template <typename Done>
bool spinUntil(Done done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    wake.setInterval(5);
    wake.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace veltra::bench
