#pragma once
// One connection candidate: a signaling WebSocket to one address, the WebRTC peer built
// on it after login, the data channels of that peer, and the requests waiting for their
// answers on either path.
//
// Events are Qt signals (signalingConnect ... serverReconnect), mirrored on the node's
// event hub under the same names with the value {address} ({address, error} for a
// signaling loss with an error). Messages and error messages go to keyed listeners
// (listenMessage, listenError), where registering a key again replaces the earlier one;
// they are not hub events because a message may carry bytes.
#include "core/Json.h"
#include "core/events/EventHub.h"
#include "core/PCancelable.h"
#include "session/protocol/Message.h"
#include "session/transport/PendingRequests.h"
#include "session/transport/Reply.h"
#include "session/transport/TransportPath.h"
#include "session/transport/WebrtcPeer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QWebSocket;

namespace veltra {

class DataChannel;
class PacketChannel;

// Settings of a candidate's peer connection and channels.
struct ConnectionNodeData {
    bool politeClient = true;
    QString handshakeChannelName = QStringLiteral("client");
    QString mainChannelName = QStringLiteral("data");
    int maxPacketSize = 16384;
    int batchSize = 16;
    json::value webrtcConfig;  // the ICE configuration in use, or null
};

enum class ConnectionNodeEvent {
    signalingConnect,
    signalingDisconnect,
    webrtcConnect,
    webrtcDisconnect,
    serverDisconnect,
    serverReconnect,
};
std::string_view connectionNodeEventName(ConnectionNodeEvent event);

class ConnectionNode : public QObject {
    Q_OBJECT
public:
    using MessageListener = std::function<void(const Message&)>;
    using AddressesFunction = std::function<QStringList()>;

    // address: the candidate URL as text, also its key in the race.
    ConnectionNode(QString address, QString projectId, QObject* parent = nullptr);
    ~ConnectionNode() override;

    const QString& address() const { return m_address; }
    QUrl url() const { return QUrl(m_address); }
    const QString& projectId() const { return m_projectId; }
    // The address, ending in "/", followed by the project id.
    QString socketUrl() const;
    ConnectionNodeData& data() { return m_data; }
    const ConnectionNodeData& data() const { return m_data; }
    // The server's own addresses (from its last `serverInfo`), for ICE.
    void setLocalTurnAddresses(AddressesFunction fn) { m_localTurnAddresses = std::move(fn); }
    QStringList localTurnAddresses() const;

    // --- signaling WebSocket ---
    // Opens the socket and yields serverConnected from the first message. Fails with
    // WebsocketConnectError when the socket closes or errs first, or when the first
    // message is not a record carrying `serverConnected`; yields nullopt when cancelled.
    PCancelable<std::optional<bool>> connect();
    // Closes the socket (code 1000, "disconnect"), cancels its task; ws and
    // serverConnected become null.
    void clearWebsocket();
    // Closes the channels and the peer; resets every peer state and flag.
    void clearWebrtc();
    // Clears both and ends every pending request.
    void disconnect();

    QWebSocket* ws() const { return m_ws; }
    // true/false as last reported by the signaling end; nullopt once the socket is cleared.
    std::optional<bool> serverConnected() const { return m_serverConnected; }
    bool serverWasConnected() const { return m_serverWasConnected; }
    void setServerWasConnected(bool value) { m_serverWasConnected = value; }
    // serverConnected is true and the socket is open.
    bool wsConnected() const;
    // serverConnected is true, the peer is "connected", ICE "connected" or
    // "completed", gathering "complete" and the main channel open.
    bool webrtcConnected() const;
    // Sends a signaling record ({description} or {candidate}) when the WebSocket is up.
    bool sendSignaling(const json::object& message);

    // --- WebRTC peer (built by the installed WebrtcConnector) ---
    // Clears any earlier peer, then builds one through the connector; yields null at
    // once when wsOnly is set or no connector is installed. clearWebrtc cancels it.
    PCancelable<WebrtcPeer*> connectWebrtc();
    void setWebrtcConnector(std::shared_ptr<WebrtcConnector> connector) { m_webrtcConnector = std::move(connector); }
    // The connector of nodes that have none of their own.
    static void setDefaultWebrtcConnector(std::shared_ptr<WebrtcConnector> connector);
    void setPeer(WebrtcPeer* peer);  // takes ownership; replaces (and closes) an earlier one
    WebrtcPeer* peer() const { return m_peer; }
    const QString& peerConnectionState() const { return m_peerConnectionState; }
    const QString& iceConnectionState() const { return m_iceConnectionState; }
    const QString& iceGatheringState() const { return m_iceGatheringState; }
    const QString& mainChannelState() const { return m_mainChannelState; }
    void setPeerConnectionState(const QString& state) { m_peerConnectionState = state; }
    void setIceConnectionState(const QString& state) { m_iceConnectionState = state; }
    void setIceGatheringState(const QString& state) { m_iceGatheringState = state; }
    bool webrtcSuspect() const { return m_webrtcSuspect; }
    void setWebrtcSuspect(bool suspect) { m_webrtcSuspect = suspect; }
    bool makingWebrtcOffer() const { return m_makingWebrtcOffer; }
    void setMakingWebrtcOffer(bool making) { m_makingWebrtcOffer = making; }
    bool ignoreWebrtcOffer() const { return m_ignoreWebrtcOffer; }
    void setIgnoreWebrtcOffer(bool ignore) { m_ignoreWebrtcOffer = ignore; }

    // Wraps channel as a PacketChannel and stores it under its label once it opens; its
    // messages then go to message handling on the "rtc" path. Resolves when it opens;
    // fails with ClosedChannelError when it closes or errs before. The channel is not
    // owned; it must outlive its registration or be cleared with clearWebrtc first.
    PCancelable<void> registerDataChannel(DataChannel* channel);
    PacketChannel* channel(const QString& label) const;
    PacketChannel* mainChannel() const { return channel(m_data.mainChannelName); }
    QStringList channelLabels() const;

    // --- requests and messages ---
    // Chooses the path, sends, and yields the shaped answer (see Reply).
    PCancelable<Reply> sendCommand(std::string_view cmd, const Payload& payload = {}, bool ignoreResponse = false,
                                   const QString& channelName = QStringLiteral("data"),
                                   ForceChannel forceChannel = ForceChannel::None);
    void listenMessage(const std::string& key, MessageListener listener);
    void removeListenMessage(const std::string& key);
    void listenError(const std::string& key, MessageListener listener);
    void removeListenError(const std::string& key);
    // Drops every listener: signal connections, hub listeners, message and error listeners.
    void dropListeners();

    // Message handling for a complete message that arrived on path: settles its pending
    // request, logs it, and passes it to the error or message listeners.
    void handleMessage(const Message& message, TransportPath path);

    // The hub that mirrors the node's signals (topics: connectionNodeEventName()).
    EventHub& events() { return m_events; }
    // Emits event as a signal and on the hub; the peer implementation uses it for
    // webrtcConnect and webrtcDisconnect.
    void announce(ConnectionNodeEvent event, const QString& error = {});

    std::size_t pendingRequestCount() const { return m_pending.size(); }
    // The number the next request id is made from.
    std::uint64_t nextRequestNumber() const { return m_ids.peek(); }

Q_SIGNALS:
    void signalingConnect(const QString& address);
    // error is empty when the socket closed, else the socket's error text.
    void signalingDisconnect(const QString& address, const QString& error);
    void webrtcConnect(const QString& address);
    void webrtcDisconnect(const QString& address);
    void serverDisconnect(const QString& address);
    void serverReconnect(const QString& address);

private:
    struct ChannelEntry {
        QPointer<DataChannel> channel;
        QPointer<PacketChannel> packets;
    };
    using ListenerList = std::vector<std::pair<std::string, MessageListener>>;

    // socket
    void onSocketText(std::uint64_t socketSerial, const QString& text);
    void onFirstMessage(const QString& text);
    void onSocketEnded(std::uint64_t socketSerial, const QString& error);
    void handleSignaling(const QString& text);
    void handleServerConnected(const json::value& value);
    void handleDescription(const json::value& value);
    void handleCandidate(const json::value& value);
    void handleChannelData(const json::value& value);
    json::object socketStateRecord() const;

    // channels
    void dropChannel(const QString& label, PacketChannel* packets);
    void releasePackets(PacketChannel* packets);

    // requests
    PCancelable<Reply> sendOnDataChannel(const std::string& cmd, const Payload& payload, bool ignoreResponse,
                                         const QString& channelName);
    PCancelable<Reply> sendOnWebsocket(const std::string& cmd, const Payload& payload, bool ignoreResponse);
    PCancelable<Reply> addPending(const std::string& id, TransportPath path, const std::string& cmd,
                                  const Payload& payload);
    void expirePending(const std::string& id);
    // Ends a request that got no answer: timedOut says whether its time ran out (else
    // the candidate closed).
    static void endWithoutAnswer(PendingRequest& entry, bool timedOut);
    void settlePending(const Message& message, TransportPath path);
    void logMessage(const Message& message, TransportPath path) const;
    static void setListener(ListenerList& list, const std::string& key, MessageListener listener);
    static void removeListener(ListenerList& list, const std::string& key);

    QString m_address;
    QString m_projectId;
    ConnectionNodeData m_data;
    AddressesFunction m_localTurnAddresses;

    QWebSocket* m_ws = nullptr;
    std::optional<PCancelable<std::optional<bool>>> m_wsTask;
    std::uint64_t m_socketSerial = 0;  // changes whenever the socket is replaced or cleared
    std::int64_t m_wsStartedAt = 0;
    bool m_firstMessageSeen = false;
    bool m_socketEnded = false;
    std::optional<bool> m_serverConnected;
    bool m_serverWasConnected = false;

    QPointer<WebrtcPeer> m_peer;
    std::shared_ptr<WebrtcConnector> m_webrtcConnector;
    std::optional<PCancelable<WebrtcPeer*>> m_webrtcTask;
    std::uint64_t m_peerGeneration = 0;  // changes whenever the peer is replaced or cleared
    QString m_peerConnectionState;
    QString m_iceConnectionState;
    QString m_iceGatheringState;
    QString m_mainChannelState;
    bool m_webrtcSuspect = false;
    bool m_makingWebrtcOffer = false;
    bool m_ignoreWebrtcOffer = false;
    std::map<QString, ChannelEntry> m_channels;
    std::vector<ChannelEntry> m_openingChannels;  // registered, not open yet

    RequestIdCounter m_ids;
    PendingRequests m_pending;
    ListenerList m_messageListeners;
    ListenerList m_errorListeners;
    EventHub m_events;
};

}  // namespace veltra
