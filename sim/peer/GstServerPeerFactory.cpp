/*
 * Adapts ServerPeer to the SimServerPeer interface. The factory first checks that GStreamer's
 * webrtc support is available. It then builds options from the ICE servers and the stored
 * transport policy, and returns a wrapper whose constructor forwards the peer's signals to the
 * session's callbacks. Remote descriptions and candidates are each wrapped in a one-member
 * signaling record for handleSignaling.
 */
#include "sim/peer/GstServerPeerFactory.h"

#include "core/log/Log.h"
#include "session/transport/DataChannel.h"
#include "session/webrtc/GstRuntime.h"
#include "session/webrtc/ServerPeer.h"

namespace veltra::sim {

namespace {

class GstServerPeer final : public SimServerPeer {
public:
    GstServerPeer(ServerPeer::Options options, SimServerPeerCallbacks callbacks)
        : m_peer(std::make_unique<ServerPeer>(std::move(options))) {
        ServerPeer* peer = m_peer.get();
        // Each callback is copied into its lambda and tested at call time, so a session may leave
        // any of them empty. The peer is the connection context, so these connections end when it
        // is destroyed.
        QObject::connect(peer, &ServerPeer::descriptionOut, peer, [cb = callbacks.sendDescription](const json::object& d) {
            if (cb) cb(d);
        });
        QObject::connect(peer, &ServerPeer::candidateOut, peer, [cb = callbacks.sendCandidate](const json::object& c) {
            if (cb) cb(c);
        });
        QObject::connect(peer, &ServerPeer::mainChannelOpened, peer,
                         [cb = callbacks.dataChannelOpened](DataChannel* channel) {
                             if (cb) cb(channel);
                         });
        QObject::connect(peer, &ServerPeer::ended, peer, [cb = callbacks.ended](const QString& reason) {
            if (cb) cb(reason);
        });
    }
    // Destruction closes the peer before the unique_ptr deletes it.
    ~GstServerPeer() override { close(); }

    void applyRemoteDescription(const json::value& description) override {
        m_peer->handleSignaling(json::object{{"description", description}});
    }
    void addRemoteCandidate(const json::value& candidate) override {
        m_peer->handleSignaling(json::object{{"candidate", candidate}});
    }
    void close() override {
        if (m_peer) m_peer->close();
    }

private:
    std::unique_ptr<ServerPeer> m_peer;
};

}  // namespace

std::unique_ptr<SimServerPeer> GstServerPeerFactory::create(const json::array& iceServers,
                                                            SimServerPeerCallbacks callbacks) {
    QString why;
    // On failure the reason is logged and no peer is made, which leaves the session on the
    // WebSocket.
    if (!ensureGstWebrtc(&why)) {
        Log::warn("sim:peer:gstreamer:missing", json::object{{"reason", why.toStdString()}});
        return nullptr;
    }
    ServerPeer::Options options;
    options.iceServers = iceServers;
    options.iceTransportPolicy = m_policy;
    // The session wraps the main channel itself, so its requests reach the server.
    options.wrapChannels = false;
    return std::make_unique<GstServerPeer>(std::move(options), std::move(callbacks));
}

}  // namespace veltra::sim
