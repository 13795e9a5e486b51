#pragma once
// The session's heartbeat: every heartbeat.interval, up to heartbeat.maxMisses attempts
// heartbeat.interval apart, each limited to heartbeat.timeout. A beat that fails over
// the data channel but passes over the WebSocket keeps the session and rebuilds the
// peer connection. All attempts missed: the connection is dead (UserSession::
// onHeartbeatDead). A loop stops silently as soon as its generation is not current.
#include "core/Clock.h"
#include "core/PCancelable.h"

#include <QPointer>

#include <cstdint>
#include <optional>

namespace veltra {

class ConnectionNode;
class UserSession;

class SessionHeartbeat {
public:
    explicit SessionHeartbeat(UserSession& session) : m_session(session) {}
    ~SessionHeartbeat() { stop(); }

    // Stops any running loop, then ticks after heartbeat.interval.
    void start();
    // Raises the generation: every running loop ends.
    void stop();
    bool isRunning() const { return m_running; }
    std::uint64_t generation() const { return m_generation; }

private:
    void scheduleTick(std::uint64_t generation);
    void tick(std::uint64_t generation);
    void attempt(std::uint64_t generation, QPointer<ConnectionNode> node, int number);
    void onAttemptFailed(std::uint64_t generation, QPointer<ConnectionNode> node, int number);
    bool isCurrent(std::uint64_t generation) const { return m_running && generation == m_generation; }
    // The node is no longer the active one or lost its connection.
    bool isAttemptCanceled(const ConnectionNode* node) const;

    UserSession& m_session;
    std::uint64_t m_generation = 0;
    bool m_running = false;
    Timer m_timer;
    std::optional<PCancelable<bool>> m_beat;
};

}  // namespace veltra
