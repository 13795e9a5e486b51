#include "session/webrtc/GstWebrtcConnector.h"

#include "session/transport/ConnectionNode.h"
#include "session/webrtc/ClientPeer.h"

namespace veltra {

GstWebrtcConnector::GstWebrtcConnector(GstWebrtcOptions options) : m_options(std::move(options)) {}

PCancelable<WebrtcPeer*> GstWebrtcConnector::connect(ConnectionNode& node) {
    auto* peer = new ClientPeer(node, m_options);
    // Installed before it starts: signaling for it may arrive as soon as it offers.
    node.setPeer(peer);
    return peer->start();
}

std::shared_ptr<GstWebrtcConnector> GstWebrtcConnector::installAsDefault(GstWebrtcOptions options) {
    auto connector = std::make_shared<GstWebrtcConnector>(std::move(options));
    ConnectionNode::setDefaultWebrtcConnector(connector);
    return connector;
}

PCancelable<json::value> sessionWebrtcStats(const ConnectionNode& node) {
    const auto* peer = dynamic_cast<const ClientPeer*>(node.peer());
    if (!peer) return PCancelable<json::value>::resolved(nullptr);
    return peer->stats();
}

}  // namespace veltra
