#pragma once
// Builds the WebRTC peer connection of a connection candidate on GStreamer's webrtcbin
// (ConnectionNode::connectWebrtc delegates here once installed).
#include "session/transport/WebrtcPeer.h"

#include <QString>

#include <cstdint>

#include <memory>

namespace veltra {

class ConnectionNode;

struct GstWebrtcOptions {
    // "all", or "relay" to use relayed candidates only.
    QString iceTransportPolicy = QStringLiteral("all");
    // A peer whose handshake channel has not opened by then counts as failed. webrtcbin
    // never reports "failed" for a peer that gathered no usable candidate (a TURN server
    // that is down or refuses the credentials): it stays "new" for ever.
    std::int64_t connectTimeoutMs = 15000;
};

class GstWebrtcConnector final : public WebrtcConnector {
public:
    explicit GstWebrtcConnector(GstWebrtcOptions options = {});
    PCancelable<WebrtcPeer*> connect(ConnectionNode& node) override;
    const GstWebrtcOptions& options() const { return m_options; }

    // Makes webrtcbin the peer connection of every candidate without a connector of its own.
    static std::shared_ptr<GstWebrtcConnector> installAsDefault(GstWebrtcOptions options = {});

private:
    GstWebrtcOptions m_options;
};

// Statistics of a candidate's peer connection for the application status record; null
// when it has none.
PCancelable<json::value> sessionWebrtcStats(const ConnectionNode& node);

}  // namespace veltra
