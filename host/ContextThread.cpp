#include "host/ContextThread.h"

#include <QThread>

#include <memory>

namespace veltra {

ContextThreadOutcome runOnContextThread(const std::function<void()>& work) {
    bool ran = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        ran = true;
        work();
    }));
    thread->setObjectName(QStringLiteral("veltra-context"));
    thread->setStackSize(kContextThreadStackSize);
    thread->start();
    thread->wait();
    // A thread that could not be created never ran: start() only warns.
    return ran ? ContextThreadOutcome::Finished : ContextThreadOutcome::NotCreated;
}

}  // namespace veltra
