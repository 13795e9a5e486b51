#pragma once
// The client's peer connection on a connection candidate: offers, answers the server's
// offers (the client is the polite side), trickles candidates over the candidate's
// signaling socket, opens the handshake channel "client" and registers every channel
// the server opens ("data" above all) with the candidate.
//
// The candidate's peer, ICE and gathering states are kept up to date from the
// connection state (DerivedIceStates.h). ICE restart: webrtcbin 1.22 accepts the
// `ice-restart` offer option and ignores it (same credentials, no new gathering), so
// where ICE would be restarted the peer connection is rebuilt through the candidate
// (ConnectionNode::connectWebrtc). Rebuilds that follow each other without a connection
// in between wait 1, 2, 4, 8 and then 16 seconds.
//
// webrtcbin never reports "failed" for a peer without a usable candidate (it stays
// "new"), so a peer whose handshake channel has not opened within the connect time limit
// is failed here, as a browser's ICE agent fails when its checks time out.
#include "core/Clock.h"
#include "core/Json.h"
#include "core/PCancelable.h"
#include "session/transport/WebrtcPeer.h"
#include "session/webrtc/GstWebrtcConnector.h"
#include "session/webrtc/PeerConnection.h"

#include <QPointer>

namespace veltra {

class ConnectionNode;
class GstDataChannel;

class ClientPeer final : public WebrtcPeer {
public:
    ClientPeer(ConnectionNode& node, GstWebrtcOptions options);
    ~ClientPeer() override;

    // Builds the connection with the candidate's ICE configuration and yields this peer
    // once the handshake channel is open. Call once, after the candidate installed it.
    PCancelable<WebrtcPeer*> start();

    void applyRemoteDescription(const json::value& description) override;
    void addRemoteCandidate(const json::value& candidate) override;
    void close() override;

    PeerConnection* connection() const { return m_connection; }
    // webrtcbin's report with the states and channels of this peer.
    PCancelable<json::value> stats() const;

    // How many rebuilds in a row led to this peer (0: none, or it has connected since).
    int restartCount() const { return m_restartCount; }
    void setRestartCount(int count) { m_restartCount = count; }
    // The wait before the next rebuild after restartCount rebuilds in a row.
    static std::int64_t restartDelayMs(int restartCount);

private:
    bool isCurrent() const;
    void onConnectionState(const QString& state);
    void onConnectTimeout();
    void recordGathering(const QString& gathering, const QString& connection);
    void onIceConnectionState(const QString& state);
    void onNegotiationNeeded();
    void onLocalCandidate(const IceCandidate& candidate);
    void onDataChannel(GstDataChannel* channel);
    void answer();
    // The signaling socket is down when something must be sent.
    void missingSignaling(const char* what);
    void restart();
    void rebuild();
    void fail(std::exception_ptr error);
    json::object addressRecord() const;

    QPointer<ConnectionNode> m_node;
    QString m_address;
    GstWebrtcOptions m_options;
    PeerConnection* m_connection = nullptr;
    PCancelable<WebrtcPeer*> m_task;
    bool m_watchFirstChange = true;
    bool m_wasConnected = false;
    bool m_timedOut = false;
    bool m_signalingLost = false;
    bool m_closed = false;
    int m_restartCount = 0;
    Timer m_restartTimer;
    Timer m_connectTimer;
};

}  // namespace veltra
