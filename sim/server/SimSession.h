#pragma once
// One client connection to the simulated server: its login state, the WebSocket it
// came on, and the data channel of its WebRTC peer once one is up.
//
// Answers go back on the path their request came on; events go over the data channel
// when it is up and healthy, else over the WebSocket. A client that does not keep up
// loses events (never answers) once its backlog passes kMaxEventBacklog, so a slow
// reader cannot make the server's memory grow without bound.
#include "core/Json.h"
#include "session/protocol/Message.h"
#include "session/transport/TransportPath.h"
#include "sim/installation/Installation.h"
#include "sim/peer/ServerPeerSeam.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>

namespace veltra {
class DataChannel;
class PacketChannel;
}  // namespace veltra

namespace veltra::sim {

class SignalingLink;
class SimServer;

class SimSession : public QObject {
    Q_OBJECT
public:
    enum class Origin { Local, Relay, InProcess };
    enum class State {
        Anonymous,             // no login yet
        Refused,               // unknown user, disabled or inactive
        PendingAuthorization,  // the device waits to be granted
        LoggedIn,
    };

    static constexpr qint64 kMaxEventBacklog = 8 * 1024 * 1024;

    SimSession(SimServer& server, std::uint64_t id, Origin origin, SignalingLink* link, QObject* parent = nullptr);
    ~SimSession() override;

    std::uint64_t id() const { return m_id; }
    Origin origin() const { return m_origin; }
    static const char* originName(Origin origin);

    // --- login ---
    State state() const { return m_state; }
    bool isLoggedIn() const { return m_state == State::LoggedIn; }
    // Logged in, and the PIN (when the user has one) was given.
    bool isUnlocked() const { return isLoggedIn() && m_pinConfirmed; }
    const SimUser* user() const { return m_user; }
    const std::string& userName() const { return m_userName; }
    const std::string& deviceId() const { return m_deviceId; }
    const std::string& token() const { return m_token; }
    void setLogin(State state, const SimUser* user, std::string userName, std::string deviceId, std::string token);
    void confirmPin() { m_pinConfirmed = true; }
    // Back to Anonymous (expired user or session); the peer is closed.
    void logout();
    // Whether the user's interface shows this component.
    bool sees(std::string_view componentId) const;

    // --- paths ---
    SignalingLink* link() const { return m_link; }
    void detachLink() { m_link = nullptr; }
    // Wraps an open data channel (server side of "data"); its requests reach the server.
    void attachDataChannel(DataChannel* channel);
    PacketChannel* dataChannel() const { return m_packets.get(); }
    bool dataChannelUp() const;
    // Stalled: nothing is sent on the data channel and what arrives there is ignored,
    // while the WebSocket keeps working.
    void setDataChannelStalled(bool stalled) { m_stalled = stalled; }
    bool dataChannelStalled() const { return m_stalled; }
    void closeDataChannel();

    // --- sending ---
    // An answer, on the path its request came on (the WebSocket when that path is gone).
    bool sendAnswer(const Message& message, TransportPath path);
    // An event, on the data channel when it is up, else the WebSocket. False when the
    // client's backlog was too long and the event was dropped.
    bool sendEvent(const Message& message);
    // A signaling record ({description} or {candidate}) on the WebSocket.
    bool sendSignaling(const json::object& record);

    // --- WebRTC ---
    void handleDescription(const json::value& description);
    void handleCandidate(const json::value& candidate);
    bool hasPeer() const { return m_peer != nullptr; }

    json::object toJSON() const;

    std::uint64_t eventsSent() const { return m_eventsSent; }
    std::uint64_t eventsDropped() const { return m_eventsDropped; }

private:
    bool sendOnWebsocket(const Message& message);
    bool sendOnDataChannel(const Message& message);
    void dropPeer();

    SimServer& m_server;
    std::uint64_t m_id;
    Origin m_origin;
    SignalingLink* m_link;

    State m_state = State::Anonymous;
    const SimUser* m_user = nullptr;
    std::string m_userName;
    std::string m_deviceId;
    std::string m_token;
    bool m_pinConfirmed = false;

    QPointer<DataChannel> m_channel;
    std::unique_ptr<PacketChannel> m_packets;
    bool m_stalled = false;
    std::unique_ptr<SimServerPeer> m_peer;
    std::uint64_t m_peerGeneration = 0;  // changes whenever the peer is replaced or dropped

    std::uint64_t m_eventsSent = 0;
    std::uint64_t m_eventsDropped = 0;
    bool m_backlogWarned = false;
};

}  // namespace veltra::sim
