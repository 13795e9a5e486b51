#pragma once
// The WebRTC peer connection of a connection candidate, as the candidate sees it.
//
// The candidate owns the peer and hands it what arrives over signaling; the peer reports
// its states back through ConnectionNode's setters (setPeerConnectionState and the
// others), sends its own descriptions and candidates with ConnectionNode::sendSignaling,
// and registers each data channel with ConnectionNode::registerDataChannel. The peer
// implementation decides the offer/answer roles (the client is the polite side).
#include "core/Json.h"
#include "core/PCancelable.h"

#include <QObject>

namespace veltra {

class ConnectionNode;

class WebrtcPeer : public QObject {
public:
    using QObject::QObject;
    ~WebrtcPeer() override = default;

    // A remote session description (offer or answer), already parsed.
    virtual void applyRemoteDescription(const json::value& description) = 0;
    // A remote ICE candidate, already parsed; never the end-of-candidates marker.
    virtual void addRemoteCandidate(const json::value& candidate) = 0;
    // Closes the peer connection; the candidate deletes the object afterwards.
    virtual void close() = 0;
};

// Builds the peer connection of a candidate (ConnectionNode::connectWebrtc delegates here).
class WebrtcConnector {
public:
    virtual ~WebrtcConnector() = default;
    // Builds the peer with the node's ICE configuration, installs it with
    // node.setPeer(), creates and registers the handshake channel, and yields the peer
    // once that channel is open. Cancelling the result abandons the attempt.
    virtual PCancelable<WebrtcPeer*> connect(ConnectionNode& node) = 0;
};

}  // namespace veltra
