#pragma once
// The state of one login retry loop on a node (UserSession's own).
#include "core/Clock.h"
#include "core/PCancelable.h"
#include "services/lifecycle/UserSession.h"
#include "session/transport/Reply.h"

#include <optional>

namespace veltra {

struct UserSession::LoginLoop {
    std::uint64_t generation = 0;
    QPointer<ConnectionNode> node;
    std::int64_t startedAt = 0;
    std::int64_t pause = 1000;  // doubles after each retry
    int attempt = 0;
    std::optional<PCancelable<Reply>> pending;
    QMetaObject::Connection restartOnReconnect;
    Timer retry;

    ~LoginLoop() {
        QObject::disconnect(restartOnReconnect);
        if (pending) pending->cancel();
    }
};

}  // namespace veltra
