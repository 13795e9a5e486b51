/*
 * Runs the heartbeat as a chain of timer callbacks, each carrying the generation it was started
 * under. stop() raises the generation, so any callback from an older loop returns without acting.
 * A tick samples the active node and, when it is up, starts attempt 1; each attempt keeps its
 * pending beat in m_beat so stop() can cancel it. A beat that settles without rejection leads to
 * the next tick, the next numbered attempt, or onHeartbeatDead.
 */
#include "services/lifecycle/SessionHeartbeat.h"

#include "core/Config.h"
#include "core/log/Log.h"
#include "services/lifecycle/UserSession.h"

namespace veltra {

namespace {

// Settings are read on every call, so a changed configuration applies from the next timer start.
std::int64_t interval() { return CONFIG.integer("heartbeat.interval"); }
std::int64_t timeoutMs() { return CONFIG.integer("heartbeat.timeout"); }
int maxMisses() { return static_cast<int>(CONFIG.integer("heartbeat.maxMisses")); }

}  // namespace

void SessionHeartbeat::start() {
    stop();
    m_running = true;
    scheduleTick(m_generation);
}

void SessionHeartbeat::stop() {
    ++m_generation;
    m_running = false;
    m_timer.stop();
    // The beat is taken out before cancel, so m_beat is already empty when the cancellation runs.
    if (auto beat = std::exchange(m_beat, std::nullopt)) beat->cancel();
}

void SessionHeartbeat::scheduleTick(std::uint64_t generation) {
    m_timer.start(interval(), [this, generation] { tick(generation); });
}

bool SessionHeartbeat::isAttemptCanceled(const ConnectionNode* node) const {
    return !node || node != m_session.activeNode() || !UserSession::isNodeUp(node);
}

void SessionHeartbeat::tick(std::uint64_t generation) {
    if (!isCurrent(generation)) return;
    ConnectionNode* node = m_session.activeNode();
    // With the node down, or maxMisses at zero or below, no beat is sent, but ticks keep
    // rescheduling so the heartbeat resumes once either changes.
    if (!UserSession::isNodeUp(node) || maxMisses() <= 0) {
        scheduleTick(generation);
        return;
    }
    attempt(generation, node, 1);
}

void SessionHeartbeat::attempt(std::uint64_t generation, QPointer<ConnectionNode> node, int number) {
    if (!isCurrent(generation)) return;
    if (isAttemptCanceled(node)) {
        scheduleTick(generation);
        return;
    }
    const bool webrtcAtStart = node->webrtcConnected();
    PCancelable<bool> beat = m_session.sendHeartbeatCommand(node, ForceChannel::None, timeoutMs());
    m_beat = beat;
    beat.onSettled([this, generation, node, number, webrtcAtStart](const PCancelable<bool>& settled) {
        // A rejected beat ends this chain without rescheduling; timeouts and send errors arrive as
        // false from sendHeartbeatCommand.
        if (!isCurrent(generation) || settled.isRejected()) return;
        m_beat.reset();
        if (settled.value()) {
            scheduleTick(generation);
            return;
        }
        if (isAttemptCanceled(node)) {
            scheduleTick(generation);
            return;
        }
        // The WebSocket fallback is tried only when the data channel was up as the beat started
        // and the WebSocket is connected now; otherwise this counts as a miss.
        if (!webrtcAtStart || !node->wsConnected()) {
            onAttemptFailed(generation, node, number);
            return;
        }
        // The data channel may be the only thing that is gone: try the WebSocket.
        PCancelable<bool> overWs = m_session.sendHeartbeatCommand(node, ForceChannel::Ws, timeoutMs());
        m_beat = overWs;
        overWs.onSettled([this, generation, node, number](const PCancelable<bool>& ws) {
            if (!isCurrent(generation) || ws.isRejected()) return;
            m_beat.reset();
            if (!ws.value()) {
                if (isAttemptCanceled(node))
                    scheduleTick(generation);
                else
                    onAttemptFailed(generation, node, number);
                return;
            }
            // The WebSocket answered, so only the peer is lost. It is rebuilt in the background,
            // and the next tick is scheduled without waiting for it.
            Log::warn("session:heartbeat:webrtc:stale", json::object{{"address", node ? node->address().toStdString() : ""}});
            if (node) {
                const std::string address = node->address().toStdString();
                node->connectWebrtc().onSettled([address](const PCancelable<WebrtcPeer*>& peer) {
                    if (peer.isRejected() && !isCancelError(peer.error()))
                        Log::error("session:heartbeat:webrtc:reconnect:error",
                                   json::object{{"address", address}, {"error", errorToJSON(peer.error())}});
                });
            }
            scheduleTick(generation);
        });
    });
}

void SessionHeartbeat::onAttemptFailed(std::uint64_t generation, QPointer<ConnectionNode> node, int number) {
    Log::warn("session:heartbeat:miss", json::object{{"attempt", number}, {"max", maxMisses()}});
    // Misses are retried after heartbeat.interval without waiting for a tick. With maxMisses 3,
    // the third consecutive miss ends the session.
    if (number >= maxMisses()) {
        m_session.onHeartbeatDead();
        return;
    }
    m_timer.start(interval(), [this, generation, node, number] { attempt(generation, node, number + 1); });
}

}  // namespace veltra
