/*
 * Routes termination requests to QCoreApplication::quit(), per platform. On Unix, a socket pair
 * carries a byte from the signal handler to a socket notifier on the event loop. On Windows, a
 * console handler queues the quit and leaves a flag for when the application does not exist yet.
 * Other platforms do nothing.
 */
#include "host/QuitOnSignal.h"

#include <QCoreApplication>

#if defined(Q_OS_UNIX)
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <qt_windows.h>

#include <atomic>
#endif

namespace veltra {

#if defined(Q_OS_UNIX)

namespace {

// Self-pipe: the handler only writes a byte; the event loop reads it and quits.
int g_signalPipe[2] = {-1, -1};

// The handler only writes, which is allowed in a signal handler. A write that fails because the
// socket is full is ignored, since a byte is already waiting.
void onQuitSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

void installQuitSignalHandlers() {
    if (g_signalPipe[0] >= 0) return;
    // If the pair cannot be made, no handler is installed and the signals keep their default
    // effect.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
    // Close-on-exec keeps the pair out of child processes. Non-blocking mode keeps the handler
    // from stalling and lets the draining loop end.
    for (int fd : g_signalPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART restarts system calls that the signal interrupts, instead of failing them with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void connectQuitSignalsToApplication() {
    if (g_signalPipe[0] < 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        // Drains every pending byte, so several signals cause one quit and the notifier does not
        // fire again for them.
        while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::quit();
    });
}

#elif defined(Q_OS_WIN)

namespace {

std::atomic<bool> g_quitRequested = false;

BOOL WINAPI onConsoleEvent(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        // Runs on a thread of its own: hand the quit to the event loop.
        g_quitRequested = true;
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
        // Returning TRUE marks the event handled, so later handlers in the chain are not called.
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

void installQuitSignalHandlers() { ::SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

void connectQuitSignalsToApplication() {
    // Covers an event that arrived before the application existed, when the handler could not
    // queue the quit.
    if (g_quitRequested) QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

#else

void installQuitSignalHandlers() {}
void connectQuitSignalsToApplication() {}

#endif

}  // namespace veltra
