// The resume probe: when the window is shown again, find out which paths of the active
// node still carry messages, rebuild a stale peer connection, and treat a node that
// answers on no path as dead.
#include "core/Config.h"
#include "core/log/Log.h"
#include "services/lifecycle/UserSession.h"

#include <memory>

namespace veltra {

namespace {

// How often a rebuilt peer is checked for its main channel while the rebuild time runs.
constexpr std::int64_t kRebuildPollMs = 50;

// Shared by the data-channel chain and the WebSocket chain. running counts the chains still open,
// and the last one to call done() runs finished, which reads the flags both chains set.
struct ResumeProbeState {
    QPointer<ConnectionNode> node;
    bool hadPeer = false;
    bool webrtcPassed = false;
    bool websocketAlive = false;
    bool rebuilt = false;
    bool rebuildFailed = false;
    int running = 0;
    std::function<void()> finished;

    // Only the call that brings running to exactly zero runs finished. It is cleared before it
    // runs, so it runs once.
    void done() {
        if (--running != 0 || !finished) return;
        auto run = std::move(finished);  // breaks the cycle through the captured state
        finished = nullptr;
        run();
    }
};

// Resolves true once the node's data channel is up, false when deadline passes first.
PCancelable<bool> waitForDataChannel(QPointer<ConnectionNode> node, std::int64_t deadline) {
    // Polls every kRebuildPollMs by chaining itself after a delay, and ends with false when the
    // node vanishes or the deadline passes. With a 3000 ms rebuild limit, that is at most about 60
    // checks.
    if (node && node->webrtcConnected()) return PCancelable<bool>::resolved(true);
    if (!node || clock().monotonicMs() >= deadline) return PCancelable<bool>::resolved(false);
    return delay(kRebuildPollMs).then([node, deadline] { return waitForDataChannel(node, deadline); });
}

}  // namespace

// Only the active node is probed: the requested node, else the listened node, must be that node.
// With no active node at all, a pending connection attempt is restarted as a quick connect
// instead.
void UserSession::probeResumedConnection(ConnectionNode* requested) {
    ConnectionNode* node = requested ? requested : m_listenedNode.data();
    ConnectionNode* active = activeNode();
    Log::info("session:event:device:resume", json::object{{"websocket", node && node->wsConnected()},
                                                           {"webrtc", node && node->webrtcConnected()},
                                                           {"active", node && node == active}});
    if (!active) {
        if (hasConnectionAttempt()) {
            Log::info("session:resume:reconnect");
            connect(m_qr, true);
        }
        return;
    }
    if (node != active) return;

    auto state = std::make_shared<ResumeProbeState>();
    state->node = node;
    state->hadPeer = node->peer() != nullptr;
    const bool webrtcUp = node->webrtcConnected();
    const bool websocketUp = node->wsConnected();
    // Until the probe says otherwise, requests prefer the WebSocket.
    if (webrtcUp) node->setWebrtcSuspect(true);

    // The verdict runs once both chains end, and is skipped if the node went away or another node
    // became active. The node is alive when the WebSocket answered or the peer was rebuilt. stale
    // is emitted too when a node that had a peer failed its data-channel probe, so a rebuilt peer
    // still reports stale. Example: the data channel fails, the rebuild succeeds and the WebSocket
    // fails; the node is alive, stale is emitted, and there is no dead handling.
    state->finished = [this, state] {
        ConnectionNode* probed = state->node;
        if (!probed || probed != activeNode()) return;
        Log::info("session:resume:probe", json::object{{"websocket", state->websocketAlive},
                                                        {"webrtc", state->webrtcPassed},
                                                        {"rebuilt", state->rebuilt}});
        if (state->webrtcPassed) probed->setWebrtcSuspect(false);
        const bool alive = state->websocketAlive || state->rebuilt;
        if (!alive || (state->hadPeer && !state->webrtcPassed)) {
            Q_EMIT stale(probed);
            m_events.emit("stale", json::object{{"address", probed->address().toStdString()}});
        }
        if (!alive) {
            Log::warn("session:resume:dead", json::object{{"address", probed->address().toStdString()}});
            onHeartbeatDead();
        }
    };
    // The count is set before either chain is attached, so a probe that settles at once only
    // counts down from two.
    state->running = 2;  // the data-channel probe with its rebuild, and the WebSocket probe

    // Data-channel probe, then the rebuild when it failed.
    const PCancelable<bool> webrtcProbe =
        webrtcUp ? sendHeartbeatCommand(node, ForceChannel::Webrtc, CONFIG.integer("resume.webrtcProbe"))
                 : PCancelable<bool>::resolved(false);
    // Without a working data channel, the probe resolved false at once. A rebuild follows only
    // when the node had a peer, failed the probe, still has its WebSocket and is still active;
    // otherwise this chain ends here.
    webrtcProbe.onSettled([this, state](const PCancelable<bool>& probe) {
        state->webrtcPassed = probe.isResolved() && probe.value();
        ConnectionNode* probed = state->node;
        if (state->webrtcPassed && probed) probed->setWebrtcSuspect(false);
        if (state->webrtcPassed || !state->hadPeer || !probed || !probed->wsConnected() || probed != activeNode()) {
            state->done();
            return;
        }
        Log::warn("session:resume:webrtc:stale", json::object{{"address", probed->address().toStdString()}});
        // The resume.rebuild limit covers both the peer connection and the wait for its data
        // channel, because the deadline is taken before connectWebrtc starts.
        const std::int64_t limit = CONFIG.integer("resume.rebuild");
        const std::int64_t deadline = clock().monotonicMs() + limit;
        const QPointer<ConnectionNode> guard(probed);
        withTimeout(probed->connectWebrtc(), limit, "Peer rebuild timeout")
            .then([guard, deadline](WebrtcPeer*) { return waitForDataChannel(guard, deadline); })
            .onSettled([state](const PCancelable<bool>& rebuild) {
                // A rebuild counts only when the data channel opened before the deadline; a
                // rejection and a timed-out wait both mark it failed.
                state->rebuilt = rebuild.isResolved() && rebuild.value();
                if (!state->rebuilt) {
                    state->rebuildFailed = true;
                    Log::warn("session:resume:webrtc:rebuild:failed",
                              json::object{{"error", rebuild.isRejected() ? errorMessage(rebuild.error())
                                                                          : std::string("no data channel")}});
                }
                state->done();
            });
    });

    // WebSocket probe, tried twice.
    if (!websocketUp) {
        // Without a WebSocket, its slot is released at once and websocketAlive stays false.
        state->done();
        return;
    }
    const std::int64_t wsLimit = CONFIG.integer("resume.wsProbe");
    // A first WebSocket miss is retried once with the same limit, unless the node is gone, is no
    // longer active, or the rebuild has already failed by then.
    sendHeartbeatCommand(node, ForceChannel::Ws, wsLimit).onSettled([this, state, wsLimit](const PCancelable<bool>& first) {
        if (first.isResolved() && first.value()) {
            state->websocketAlive = true;
            state->done();
            return;
        }
        ConnectionNode* probed = state->node;
        if (!probed || probed != activeNode() || state->rebuildFailed) {
            state->done();
            return;
        }
        sendHeartbeatCommand(probed, ForceChannel::Ws, wsLimit).onSettled([state](const PCancelable<bool>& second) {
            state->websocketAlive = second.isResolved() && second.value();
            state->done();
        });
    });
}

}  // namespace veltra
