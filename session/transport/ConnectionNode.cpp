/*
 * Keeps one address's link to the server: a signaling WebSocket and an optional WebRTC peer with
 * its data channels. A socket serial and a peer generation guard them, so late events from
 * replaced sockets or peers are dropped. connect opens the socket, and its task settles on the
 * first message (with the value of serverConnected) or on a failure. Later messages go through
 * handleSignaling, which passes descriptions and candidates to the peer and channelData to
 * WsEnvelope. Data channels are wrapped in PacketChannel objects, held as opening until they open
 * and then by label, and messages from both paths reach handleMessage. Each state change is
 * announced as a Qt signal and as a named event.
 */
#include "session/transport/ConnectionNode.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/log/Log.h"
#include "session/SessionErrors.h"
#include "session/protocol/PacketChannel.h"
#include "session/protocol/WireJson.h"
#include "session/protocol/WsEnvelope.h"
#include "session/transport/DataChannel.h"
#include "session/transport/WebrtcPeer.h"

#include <QWebSocket>

namespace veltra {

namespace {

std::string str(const QString& s) { return s.toStdString(); }

// This connector is shared by every node; a node's own m_webrtcConnector takes precedence in
// connectWebrtc.
std::shared_ptr<WebrtcConnector>& defaultWebrtcConnector() {
    static std::shared_ptr<WebrtcConnector> connector;
    return connector;
}

// The signaling end reports the server as the text "true" (or the boolean true).
bool serverConnectedValue(const json::value& v) {
    // Every other value counts as false, for example the number 1, "TRUE" or "false".
    if (v.is_bool()) return v.get_bool();
    return v.is_string() && v.get_string() == "true";
}

// Signaling members carry JSON text; a record sent as such is accepted too.
json::value parseSignalingMember(const json::value& v, bool* ok) {
    *ok = true;
    // A value that is not a string is returned unchanged with ok true. An empty string gives null,
    // also with ok true.
    if (!v.is_string()) return v;
    const auto& text = v.get_string();
    if (text.empty()) return nullptr;
    return wire::parse(asView(text), ok);
}

// Example: null, "", {}, {"candidate":null} and {"candidate":""} count as the end of candidates.
// Any other value, a number included, is handed on to the peer.
bool isEndOfCandidates(const json::value& candidate) {
    if (candidate.is_null()) return true;
    if (candidate.is_string()) return candidate.get_string().empty();
    if (const auto* o = candidate.if_object()) {
        if (o->empty()) return true;
        const auto* c = o->if_contains("candidate");
        return c && (c->is_null() || (c->is_string() && c->get_string().empty()));
    }
    return false;
}

const char* socketStateName(QAbstractSocket::SocketState state) {
    switch (state) {
    case QAbstractSocket::UnconnectedState: return "unconnected";
    case QAbstractSocket::HostLookupState: return "host-lookup";
    case QAbstractSocket::ConnectingState: return "connecting";
    case QAbstractSocket::ConnectedState: return "connected";
    case QAbstractSocket::BoundState: return "bound";
    case QAbstractSocket::ListeningState: return "listening";
    case QAbstractSocket::ClosingState: return "closing";
    }
    // Reached only for values outside the listed states.
    return "unknown";
}

}  // namespace

std::string_view connectionNodeEventName(ConnectionNodeEvent event) {
    switch (event) {
    case ConnectionNodeEvent::signalingConnect: return "signalingConnect";
    case ConnectionNodeEvent::signalingDisconnect: return "signalingDisconnect";
    case ConnectionNodeEvent::webrtcConnect: return "webrtcConnect";
    case ConnectionNodeEvent::webrtcDisconnect: return "webrtcDisconnect";
    case ConnectionNodeEvent::serverDisconnect: return "serverDisconnect";
    case ConnectionNodeEvent::serverReconnect: return "serverReconnect";
    }
    return "";
}

ConnectionNode::ConnectionNode(QString address, QString projectId, QObject* parent)
    : QObject(parent), m_address(std::move(address)), m_projectId(std::move(projectId)) {}

ConnectionNode::~ConnectionNode() {
    // Settle everything while the node is whole: pending results' callbacks may look at it.
    disconnect();
}

// The Qt signal is emitted first and the named event after it; the event record carries error only
// when one is given.
void ConnectionNode::announce(ConnectionNodeEvent event, const QString& error) {
    switch (event) {
    case ConnectionNodeEvent::signalingConnect: Q_EMIT signalingConnect(m_address); break;
    case ConnectionNodeEvent::signalingDisconnect: Q_EMIT signalingDisconnect(m_address, error); break;
    case ConnectionNodeEvent::webrtcConnect: Q_EMIT webrtcConnect(m_address); break;
    case ConnectionNodeEvent::webrtcDisconnect: Q_EMIT webrtcDisconnect(m_address); break;
    case ConnectionNodeEvent::serverDisconnect: Q_EMIT serverDisconnect(m_address); break;
    case ConnectionNodeEvent::serverReconnect: Q_EMIT serverReconnect(m_address); break;
    }
    json::object value{{"address", str(m_address)}};
    if (!error.isEmpty()) value["error"] = str(error);
    m_events.emit(connectionNodeEventName(event), value);
}

QString ConnectionNode::socketUrl() const {
    const QString base = m_address.endsWith(QLatin1Char('/')) ? m_address : m_address + QLatin1Char('/');
    return base + m_projectId;
}

QStringList ConnectionNode::localTurnAddresses() const {
    return m_localTurnAddresses ? m_localTurnAddresses() : QStringList();
}

// --- signaling WebSocket ---------------------------------------------------------------

PCancelable<std::optional<bool>> ConnectionNode::connect() {
    // Clearing bumps the socket serial and cancels the previous task, so the old socket's handlers
    // can no longer reach this node.
    clearWebsocket();
    PCancelable<std::optional<bool>> task;
    // A task cancelled here or elsewhere settles with nullopt rather than true or false.
    task.setCancelValue(std::nullopt);

    const QString url = socketUrl();
    const QUrl qurl(url, QUrl::StrictMode);
    const QString scheme = qurl.scheme();
    // Only ws and wss URLs with a host get a socket; anything else is rejected at once, without
    // opening one.
    if (!qurl.isValid() || qurl.host().isEmpty() || (scheme != QLatin1String("ws") && scheme != QLatin1String("wss"))) {
        Log::warn("ws:fail", json::object{{"url", str(url)}, {"type", "invalid-url"}});
        task.reject(WebsocketConnectError("Failed to connect to " + str(url)));
        return task;
    }

    // Each handler below captures this serial and ignores events once a newer socket or a clear
    // has bumped it.
    const std::uint64_t serial = ++m_socketSerial;
    auto* ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_ws = ws;
    m_wsTask = task;
    m_wsStartedAt = clock().monotonicMs();
    m_firstMessageSeen = false;
    m_socketEnded = false;

    // Cancelling a task that belongs to an older socket does not touch a newer one.
    task.onCancel([this, serial] {
        if (serial == m_socketSerial) clearWebsocket();
    });
    QObject::connect(ws, &QWebSocket::connected, this, [this, serial] {
        if (serial != m_socketSerial) return;
        Log::debug("ws:open", json::object{{"address", str(m_address)},
                                           {"time", clock().monotonicMs() - m_wsStartedAt}});
        announce(ConnectionNodeEvent::signalingConnect);
    });
    QObject::connect(ws, &QWebSocket::textMessageReceived, this,
                     [this, serial](const QString& text) { onSocketText(serial, text); });
    QObject::connect(ws, &QWebSocket::disconnected, this, [this, serial] { onSocketEnded(serial, QString()); });
    // An empty errorString is replaced by "error", so onSocketEnded always treats this path as an
    // error rather than a clean close.
    QObject::connect(ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, serial, ws](QAbstractSocket::SocketError) {
                         onSocketEnded(serial, ws->errorString().isEmpty() ? QStringLiteral("error") : ws->errorString());
                     });
    ws->open(qurl);
    return task;
}

json::object ConnectionNode::socketStateRecord() const {
    return json::object{{"address", str(m_address)},
                        {"time", clock().monotonicMs() - m_wsStartedAt},
                        {"state", m_ws ? socketStateName(m_ws->state()) : "none"}};
}

void ConnectionNode::onSocketText(std::uint64_t socketSerial, const QString& text) {
    if (socketSerial != m_socketSerial) return;
    // The first message only settles the connect task; it never reaches handleSignaling.
    if (!m_firstMessageSeen) {
        m_firstMessageSeen = true;
        onFirstMessage(text);
        return;
    }
    handleSignaling(text);
}

void ConnectionNode::onFirstMessage(const QString& text) {
    // A first message that arrives after the task was cancelled or already settled is ignored, but
    // later messages still go to handleSignaling.
    if (!m_wsTask || !m_wsTask->isPending()) return;
    const PCancelable<std::optional<bool>> task = *m_wsTask;
    bool ok = false;
    const json::value first = wire::parse(str(text), &ok);
    const json::value* flag = first.is_object() ? first.get_object().if_contains("serverConnected") : nullptr;
    // Text that is not JSON, JSON that is not an object, and an object without serverConnected all
    // end in this rejection.
    if (!flag) {
        Log::warn("ws:message:first:invalid", json::object{{"address", str(m_address)}, {"length", text.size()}});
        task.reject(WebsocketConnectError("Invalid first message!"));
        // A socket that does not speak the protocol is of no further use.
        clearWebsocket();
        return;
    }
    const bool connected = serverConnectedValue(*flag);
    m_serverConnected = connected;
    // In this file m_serverWasConnected is only ever set to true; it stays set across later losses
    // of the server.
    if (connected) m_serverWasConnected = true;
    Log::info("user:connection:server:connected",
              json::object{{"address", str(m_address)},
                           {"serverWasConnected", m_serverWasConnected},
                           {"serverConnected", connected}});
    // Resolving false still leaves the socket open, so the caller can wait for serverConnected to
    // change.
    task.resolve(connected);
}

void ConnectionNode::onSocketEnded(std::uint64_t socketSerial, const QString& error) {
    // An error is usually followed by a close: report the first of the two only.
    if (socketSerial != m_socketSerial || m_socketEnded) return;
    m_socketEnded = true;
    // While the connect task is still pending, an end is a failed connect: the task is rejected
    // and no signalingDisconnect is announced.
    if (m_wsTask && m_wsTask->isPending()) {
        json::object record = socketStateRecord();
        record["type"] = error.isEmpty() ? "close" : "error";
        if (!error.isEmpty()) record["error"] = str(error);
        // Routine while the race tries addresses that are not there: not a warning.
        Log::info("ws:fail", std::move(record));
        m_serverConnected = false;
        m_wsTask->reject(WebsocketConnectError("Failed to connect to " + str(socketUrl())));
        return;
    }
    m_serverConnected = false;
    // A clean close is logged only if the server was ever connected, while an error is always
    // logged.
    if (error.isEmpty()) {
        if (m_serverWasConnected) Log::info("user:connection:ws:closed", socketStateRecord());
    } else {
        json::object record = socketStateRecord();
        record["error"] = str(error);
        Log::error("user:connection:ws:error", std::move(record));
    }
    // Once the connect task has settled, every end of the socket is announced, whether clean close
    // or error.
    announce(ConnectionNodeEvent::signalingDisconnect, error);
}

void ConnectionNode::clearWebsocket() {
    // The serial is bumped first, so any event still queued from this socket is ignored.
    ++m_socketSerial;
    QWebSocket* ws = std::exchange(m_ws, nullptr);
    auto task = std::exchange(m_wsTask, std::nullopt);
    // nullopt means unknown, which is distinct from false; the next first message sets it again.
    m_serverConnected = std::nullopt;
    if (ws) {
        QObject::disconnect(ws, nullptr, this, nullptr);
        const auto state = ws->state();
        // close is sent only in states where there is a connection or a connection in progress to
        // end.
        if (state == QAbstractSocket::ConnectedState || state == QAbstractSocket::ConnectingState ||
            state == QAbstractSocket::HostLookupState) {
            Log::debug("ws:close", json::object{{"address", str(m_address)}});
            ws->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("disconnect"));
        }
        ws->deleteLater();
    }
    // The task is cancelled last. Its own cancel handler sees the bumped serial and does not call
    // clearWebsocket again.
    if (task) task->cancel();
}

bool ConnectionNode::wsConnected() const {
    // An open socket whose server is absent does not count as connected.
    return m_serverConnected == true && m_ws && m_ws->state() == QAbstractSocket::ConnectedState;
}

bool ConnectionNode::webrtcConnected() const {
    // ICE may report either connected or completed, but gathering must be complete and the main
    // channel must be both open and registered.
    return m_serverConnected == true && m_peerConnectionState == QLatin1String("connected") &&
           (m_iceConnectionState == QLatin1String("connected") || m_iceConnectionState == QLatin1String("completed")) &&
           m_iceGatheringState == QLatin1String("complete") && m_mainChannelState == QLatin1String("open") &&
           m_channels.contains(m_data.mainChannelName);
}

bool ConnectionNode::sendSignaling(const json::object& message) {
    // Because wsConnected requires serverConnected true, nothing is sent while the relay reports
    // the server absent.
    if (!wsConnected()) return false;
    m_ws->sendTextMessage(QString::fromStdString(json::serialize(message)));
    return true;
}

void ConnectionNode::disconnect() {
    clearWebrtc();
    clearWebsocket();
    // Pending requests are taken out of the list first and ended without an answer once both
    // transports are gone.
    for (PendingRequest& entry : m_pending.takeAll()) endWithoutAnswer(entry, false);
}

// --- signaling handler -------------------------------------------------------------------

void ConnectionNode::handleSignaling(const QString& text) {
    bool ok = false;
    const json::value message = wire::parse(str(text), &ok);
    // A bad message is only logged; unlike a bad first message, it leaves the socket open.
    if (!ok || !message.is_object()) {
        Log::warn("ws:message:invalid", json::object{{"address", str(m_address)}, {"length", text.size()}});
        return;
    }
    const json::object& o = message.get_object();
    // Members are handled independently and in this order, so one message can carry several of
    // them.
    if (const auto* v = o.if_contains("serverConnected")) handleServerConnected(*v);
    if (const auto* v = o.if_contains("description")) handleDescription(*v);
    if (const auto* v = o.if_contains("candidate")) handleCandidate(*v);
    if (const auto* v = o.if_contains("channelData")) handleChannelData(*v);
}

void ConnectionNode::handleServerConnected(const json::value& value) {
    const bool connected = serverConnectedValue(value);
    // Coming from the unknown state, any value counts as a change.
    const bool changed = m_serverConnected != connected;
    m_serverConnected = connected;
    if (connected) m_serverWasConnected = true;
    Log::info("user:connection:server:connected:change",
              json::object{{"address", str(m_address)},
                           {"serverWasConnected", m_serverWasConnected},
                           {"serverConnected", connected}});
    // Repeating the same value is logged but announces nothing.
    if (!changed) return;
    announce(connected ? ConnectionNodeEvent::serverReconnect : ConnectionNodeEvent::serverDisconnect);
}

void ConnectionNode::handleDescription(const json::value& value) {
    bool ok = false;
    // The description may arrive as JSON text or as an object; both forms are parsed here.
    const json::value description = parseSignalingMember(value, &ok);
    if (!ok || !description.is_object()) {
        Log::warn("ws:message:description:invalid", json::object{{"address", str(m_address)}});
        return;
    }
    // Without a peer the description is dropped, not queued for one created later.
    if (!m_peer) {
        Log::warn("ws:message:description:no-peer", json::object{{"address", str(m_address)}});
        return;
    }
    Log::debug("ws:message:description", json::object{{"address", str(m_address)}, {"description", description}});
    m_peer->applyRemoteDescription(description);
}

void ConnectionNode::handleCandidate(const json::value& value) {
    bool ok = false;
    const json::value candidate = parseSignalingMember(value, &ok);
    if (!ok) {
        Log::warn("ws:message:candidate:invalid", json::object{{"address", str(m_address)}});
        return;
    }
    // End-of-candidates is checked before the peer, so it is logged at debug level even when there
    // is no peer.
    if (isEndOfCandidates(candidate)) {
        Log::debug("ws:message:candidate:empty", json::object{{"address", str(m_address)}});
        return;
    }
    if (!m_peer) {
        Log::warn("ws:message:candidate:no-peer", json::object{{"address", str(m_address)}});
        return;
    }
    m_peer->addRemoteCandidate(candidate);
}

void ConnectionNode::handleChannelData(const json::value& value) {
    // Text is decoded as it is; an object is serialized again so that decode can parse it.
    const std::string text = value.is_string() ? std::string(asView(value.get_string())) : json::serialize(value);
    std::string reason;
    std::optional<Message> message = WsEnvelope::decode(text, &reason);
    if (!message) {
        Log::warn("ws:message:channel:invalid", json::object{{"address", str(m_address)}, {"reason", reason}});
        return;
    }
    handleMessage(*message, TransportPath::Ws);
}

// --- peer and data channels ----------------------------------------------------------------

void ConnectionNode::setDefaultWebrtcConnector(std::shared_ptr<WebrtcConnector> connector) {
    defaultWebrtcConnector() = std::move(connector);
}

PCancelable<WebrtcPeer*> ConnectionNode::connectWebrtc() {
    clearWebrtc();
    // In ws-only mode any previous peer is still cleared, and the task resolves to null at once.
    if (CONFIG.boolean("wsOnly")) return PCancelable<WebrtcPeer*>::resolved(nullptr);
    const std::shared_ptr<WebrtcConnector> connector = m_webrtcConnector ? m_webrtcConnector : defaultWebrtcConnector();
    if (!connector) {
        Log::debug("webrtc:connect:unavailable", json::object{{"address", str(m_address)}});
        return PCancelable<WebrtcPeer*>::resolved(nullptr);
    }
    // The task is kept so that clearWebrtc can cancel it if the peer is torn down before it
    // settles.
    PCancelable<WebrtcPeer*> task = connector->connect(*this);
    m_webrtcTask = task;
    return task;
}

void ConnectionNode::setPeer(WebrtcPeer* peer) {
    if (m_peer == peer) return;
    // The old peer is closed and deleted later, and the generation bump makes its channels'
    // callbacks do nothing.
    if (m_peer) {
        m_peer->close();
        m_peer->deleteLater();
    }
    ++m_peerGeneration;
    m_peer = peer;
    // The node takes ownership, so the peer is deleted with the node if it is not replaced first.
    if (peer) peer->setParent(this);
}

PCancelable<void> ConnectionNode::registerDataChannel(DataChannel* channel) {
    PCancelable<void> registration;
    const QString label = channel->label();
    const bool isMain = label == m_data.mainChannelName;
    // Every callback below compares this generation with the current one, so they become no-ops
    // after clearWebrtc or setPeer.
    const std::uint64_t generation = m_peerGeneration;
    auto* packets = new PacketChannel(channel, m_data.batchSize, this);
    // The channel stays in the opening list until it opens or ends, so that clearWebrtc can close
    // it meanwhile.
    m_openingChannels.push_back(ChannelEntry{channel, packets});
    QPointer<PacketChannel> packetsGuard(packets);
    QPointer<DataChannel> channelGuard(channel);

    // For the main channel every event refreshes m_mainChannelState, which webrtcConnected reads.
    if (isMain) {
        auto record = [this, label, generation, channelGuard] {
            if (generation != m_peerGeneration || !channelGuard) return;
            // A main channel that was replaced by a newer one no longer speaks for it.
            auto stored = m_channels.find(label);
            if (stored != m_channels.end() && stored->second.channel != channelGuard) return;
            m_mainChannelState = DataChannel::stateName(channelGuard->state());
        };
        QObject::connect(channel, &DataChannel::opened, this, record);
        QObject::connect(channel, &DataChannel::closing, this, record);
        QObject::connect(channel, &DataChannel::closed, this, record);
        QObject::connect(channel, &DataChannel::errorOccurred, this, record);
        QObject::connect(channel, &DataChannel::textReceived, this, record);
        QObject::connect(channel, &DataChannel::binaryReceived, this, record);
        // Called once now so the state is known before any event arrives.
        record();
    }

    auto onOpen = [this, label, generation, packetsGuard, channelGuard, registration] {
        // The pending check keeps a second open, such as the signal after the immediate call
        // below, from registering the channel twice.
        if (generation != m_peerGeneration || !packetsGuard || !registration.isPending()) return;
        std::erase_if(m_openingChannels, [&](const ChannelEntry& e) { return e.packets == packetsGuard; });
        // A newer channel with the same label replaces the old one, and the old one's packet
        // wrapper is released.
        if (auto old = m_channels.find(label); old != m_channels.end()) {
            Log::warn("webrtc:channel:duplicate", json::object{{"address", str(m_address)}, {"label", str(label)}});
            releasePackets(old->second.packets.data());
            m_channels.erase(old);
        }
        m_channels[label] = ChannelEntry{channelGuard, packetsGuard.data()};
        // Set directly here, since the record lambda may be connected after this slot and would
        // refresh the state only later.
        if (label == m_data.mainChannelName) m_mainChannelState = DataChannel::stateName(DataChannel::State::Open);
        QObject::connect(packetsGuard.data(), &PacketChannel::messageReceived, this,
                         [this](const Message& message) { handleMessage(message, TransportPath::Rtc); });
        registration.resolve();
    };
    auto onEnd = [this, label, isMain, generation, packetsGuard, channelGuard, registration](const QString& reason) {
        // Only an end before the open rejects the registration. If no reason is given, the
        // channel's state name stands in the message, for example "main: closed".
        if (registration.isPending()) {
            const std::string state = channelGuard ? str(DataChannel::stateName(channelGuard->state())) : "closed";
            registration.reject(ClosedChannelError(str(label) + ": " + (reason.isEmpty() ? state : str(reason))));
        }
        // Messages from the wrapper stop even when the channel belongs to an older peer.
        if (!packetsGuard) return;
        QObject::disconnect(packetsGuard.data(), &PacketChannel::messageReceived, this, nullptr);
        if (generation != m_peerGeneration) return;
        // A channel that ends before it opens only has its wrapper released; no webrtcDisconnect
        // is announced.
        if (std::erase_if(m_openingChannels, [&](const ChannelEntry& e) { return e.packets == packetsGuard; }) > 0) {
            releasePackets(packetsGuard.data());
            return;
        }
        auto it = m_channels.find(label);
        // The end of a channel that was already replaced leaves its successor in place.
        if (it == m_channels.end() || it->second.packets != packetsGuard.data()) return;
        dropChannel(label, packetsGuard.data());
        // Only the main channel's end is announced.
        if (isMain) announce(ConnectionNodeEvent::webrtcDisconnect);
    };
    QObject::connect(channel, &DataChannel::opened, this, onOpen);
    QObject::connect(channel, &DataChannel::closing, this, [onEnd] { onEnd(QString()); });
    QObject::connect(channel, &DataChannel::closed, this, [onEnd] { onEnd(QString()); });
    QObject::connect(channel, &DataChannel::errorOccurred, this, [onEnd](const QString& error) { onEnd(error); });

    // A channel that is already open or already ended when it is registered will not signal that
    // again, so it is handled here.
    switch (channel->state()) {
    case DataChannel::State::Open: onOpen(); break;
    case DataChannel::State::Closing:
    case DataChannel::State::Closed: onEnd(QString()); break;
    case DataChannel::State::Connecting: break;
    }
    return registration;
}

void ConnectionNode::dropChannel(const QString& label, PacketChannel* packets) {
    auto it = m_channels.find(label);
    // Nothing happens unless the label still maps to this wrapper.
    if (it == m_channels.end() || it->second.packets != packets) return;
    m_channels.erase(it);
    releasePackets(packets);
}

void ConnectionNode::releasePackets(PacketChannel* packets) {
    if (!packets) return;
    // Cutting the wrapper's connections first means no further message from it is handled.
    QObject::disconnect(packets, nullptr, this, nullptr);
    // The packet channel may be the one emitting right now.
    packets->deleteLater();
}

PacketChannel* ConnectionNode::channel(const QString& label) const {
    auto it = m_channels.find(label);
    // Returns null for a label that has no open channel.
    return it == m_channels.end() ? nullptr : it->second.packets.data();
}

QStringList ConnectionNode::channelLabels() const {
    QStringList labels;
    for (const auto& [label, entry] : m_channels) labels << label;
    return labels;
}

void ConnectionNode::clearWebrtc() {
    ++m_peerGeneration;
    // Both maps are taken out first, so callbacks fired by closing the channels find them empty.
    auto channels = std::exchange(m_channels, {});
    auto opening = std::exchange(m_openingChannels, {});
    auto close = [this](const ChannelEntry& entry) {
        if (entry.channel) {
            const auto state = entry.channel->state();
            // Closing reports to the channel's registration (failed if it never opened);
            // the bumped generation keeps it from touching the node's new state.
            if (state == DataChannel::State::Open || state == DataChannel::State::Connecting) entry.channel->close();
            // After the close, the node stops listening to the channel.
            QObject::disconnect(entry.channel.data(), nullptr, this, nullptr);
        }
        releasePackets(entry.packets.data());
    };
    for (const auto& [label, entry] : channels) close(entry);
    for (const auto& entry : opening) close(entry);
    // A peer still being connected is cancelled, so it is never handed to the node.
    if (auto task = std::exchange(m_webrtcTask, std::nullopt)) task->cancel();
    if (m_peer) {
        WebrtcPeer* peer = m_peer.data();
        // m_peer is cleared before close, so anything the peer reports while closing finds no peer
        // here.
        m_peer = nullptr;
        peer->close();
        peer->deleteLater();
    }
    // With these states cleared, webrtcConnected stays false until a new peer reports its states.
    m_peerConnectionState.clear();
    m_iceConnectionState.clear();
    m_iceGatheringState.clear();
    m_mainChannelState.clear();
    m_webrtcSuspect = false;
    m_makingWebrtcOffer = false;
    m_ignoreWebrtcOffer = false;
    m_data.webrtcConfig = nullptr;
}

}  // namespace veltra
