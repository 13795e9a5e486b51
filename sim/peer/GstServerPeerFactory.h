#pragma once
// Server peers on GStreamer's webrtcbin (ServerPeer): what the veltra-sim executable
// installs so that relay and local clients get their data channel after login.
#include "sim/peer/ServerPeerSeam.h"

#include <QString>

namespace veltra::sim {

class GstServerPeerFactory final : public SimServerPeerFactory {
public:
    // iceTransportPolicy: "all", or "relay" to use relayed candidates only.
    explicit GstServerPeerFactory(QString iceTransportPolicy = QStringLiteral("all"))
        : m_policy(std::move(iceTransportPolicy)) {}

    // nullptr when GStreamer's webrtcbin is not available (the reason is logged).
    std::unique_ptr<SimServerPeer> create(const json::array& iceServers, SimServerPeerCallbacks callbacks) override;

private:
    QString m_policy;
};

}  // namespace veltra::sim
