#pragma once
// Runs Qt's event loop until a condition holds, sleeping while nothing arrives.
#include <QCoreApplication>
#include <QElapsedTimer>

namespace veltra::bench {

// False when timeoutMs passed first.
template <typename Done>
bool spinUntil(Done done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

}  // namespace veltra::bench
