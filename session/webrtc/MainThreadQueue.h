#pragma once
// How GStreamer's threads reach the core: every callback copies its arguments and queues
// a call on the main thread (the thread of the application object). Nothing on those
// threads touches a core object.
//
// A MainThreadLink is the only thing a GStreamer thread holds of a core object: the
// object sets `target` when it starts and clears it when it dies, both on the main
// thread, and queued calls read it there, so a call that arrives after its object died
// finds null and does nothing.
#include <QCoreApplication>
#include <QMetaObject>

#include <memory>
#include <utility>

namespace veltra {

template <typename T>
struct MainThreadLink {
    T* target = nullptr;  // main thread only
};

// Queues fn(target) on the main thread, if the target is still alive by then.
template <typename T, typename F>
void queueOnMainThread(const std::shared_ptr<MainThreadLink<T>>& link, F&& fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [link, fn = std::forward<F>(fn)]() mutable {
            if (link->target) fn(*link->target);
        },
        Qt::QueuedConnection);
}

}  // namespace veltra
