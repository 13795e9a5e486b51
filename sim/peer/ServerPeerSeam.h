#pragma once
// Where the simulated server builds its side of a client's WebRTC peer connection.
//
// After an authorised login the client offers a peer connection over signaling; the
// session hands the offer and the client's candidates to a peer made by the installed
// factory, sends the peer's answer and candidates back, and carries messages over the
// "data" channel the peer opens. Without a factory the session stays on the WebSocket
// (the client then keeps using it, as it does whenever the data channel is down).
#include "core/Json.h"

#include <QString>

#include <functional>
#include <memory>

namespace veltra {
class DataChannel;
}

namespace veltra::sim {

class SimServerPeer {
public:
    virtual ~SimServerPeer() = default;
    // The client's description (an offer, or an answer to a renegotiation), parsed.
    virtual void applyRemoteDescription(const json::value& description) = 0;
    // One of the client's candidates, parsed; null marks the end of candidates.
    virtual void addRemoteCandidate(const json::value& candidate) = 0;
    virtual void close() = 0;
};

struct SimServerPeerCallbacks {
    std::function<void(const json::object& description)> sendDescription;
    std::function<void(const json::value& candidate)> sendCandidate;  // null: end of candidates
    // The "data" channel is open; it lives as long as the peer.
    std::function<void(DataChannel* channel)> dataChannelOpened;
    // The connection failed or closed; the session drops the peer.
    std::function<void(const QString& reason)> ended;
};

class SimServerPeerFactory {
public:
    virtual ~SimServerPeerFactory() = default;
    // iceServers: entries {urls, username, credential} from the deployment file.
    virtual std::unique_ptr<SimServerPeer> create(const json::array& iceServers, SimServerPeerCallbacks callbacks) = 0;
};

}  // namespace veltra::sim
