// The listeners on the node that answered the login: losses of the signaling socket,
// of the server and of the peer connection, and the server's lifecycle events.
#include "core/log/Log.h"
#include "services/lifecycle/UserSession.h"
#include "session/protocol/Commands.h"

namespace veltra {

namespace {

// Keys under which these listeners are registered on a node, so they can be removed or replaced by
// key.
constexpr const char* kLifecycleListenerKey = "session:lifecycle";
constexpr const char* kGenericErrorListenerKey = "session:generic:error";

std::string str(const QString& s) { return s.toStdString(); }

// Returns the string member, or an empty string when data is not an object, the key is missing, or
// the value is not a string.
std::string textMember(const json::value& data, std::string_view key) {
    const json::object* o = data.if_object();
    const json::value* v = o ? o->if_contains(key) : nullptr;
    return v && v->is_string() ? std::string(v->get_string()) : std::string();
}

}  // namespace

// Disconnects every stored Qt connection and the lifecycle message listener; the generic error
// listener stays registered on the node.
void UserSession::detachConnectionListeners() {
    for (const auto& c : m_listenerConnections) QObject::disconnect(c);
    m_listenerConnections.clear();
    if (m_listenedNode) m_listenedNode->removeListenMessage(kLifecycleListenerKey);
    m_listenedNode = nullptr;
}

// Detaches first, so the listeners follow exactly one node; each lambda checks the QPointer guard
// before using the node.
void UserSession::attachConnectionListeners(ConnectionNode* node) {
    detachConnectionListeners();
    m_listenedNode = node;
    const QPointer<ConnectionNode> guard(node);
    m_listenerConnections.push_back(QObject::connect(
        node, &ConnectionNode::signalingDisconnect, this, [this, guard](const QString& address, const QString& error) {
            if (!guard) return;
            // A socket error reconnects at once with a quick race. A clean close goes through
            // onConnectionLost and waits the first quick pause.
            if (!error.isEmpty()) {
                Log::warn("session:event:signaling:disconnect",
                          json::object{{"address", str(address)}, {"error", str(error)}});
                connect(m_qr, true);
                return;
            }
            onConnectionLost("session:event:signaling:closed", guard, true);
        }));
    // Losing the server waits the last quick pause, unlike a signaling close, which waits the
    // first.
    m_listenerConnections.push_back(QObject::connect(node, &ConnectionNode::serverDisconnect, this, [this, guard] {
        if (guard) onConnectionLost("session:event:server:disconnect", guard, false);
    }));
    m_listenerConnections.push_back(
        QObject::connect(node, &ConnectionNode::serverReconnect, this, [this, guard](const QString& address) {
            if (!guard) return;
            Log::info("session:event:server:reconnect", json::object{{"address", str(address)}});
            // The server came back on this node, so any pending reconnect is dropped and the login
            // is sent again on it.
            m_reconnectTimer.stop();
            loginOnNode(guard);
        }));
    m_listenerConnections.push_back(
        QObject::connect(node, &ConnectionNode::webrtcDisconnect, this, [this, guard](const QString& address) {
            if (!guard) return;
            Log::warn("session:event:webrtc:disconnect", json::object{{"address", str(address)}});
            // Without the WebSocket there is nothing to rebuild over, so a full non-quick race
            // runs. Otherwise the peer is rebuilt, and only a non-cancel failure on the
            // still-active node falls back to that race.
            if (!guard->wsConnected()) {
                connect(m_qr, false);
                return;
            }
            buildPeer(guard, "session:webrtc:reconnect:error").onSettled([this, guard](const auto& peer) {
                if (peer.isRejected() && !isCancelError(peer.error()) && guard && guard == activeNode())
                    connect(m_qr, false);
            });
        }));
    node->listenMessage(kLifecycleListenerKey, [this](const Message& message) { onServerMessage(message); });
}

// Tears down the peer and the heartbeat before notifying listeners. The reconnect delay then
// depends on the cause: socketClosed uses the first quick delay, otherwise the last.
void UserSession::onConnectionLost(const char* tag, ConnectionNode* node, bool socketClosed) {
    Log::warn(tag, json::object{{"address", str(node->address())}});
    node->clearWebrtc();
    stopHeartbeat();
    Q_EMIT disconnected();
    m_events.emit("disconnected", nullptr);
    if (socketClosed)
        scheduleReconnectAfterSocketLoss();
    else
        scheduleReconnect();
}

// Returns the same pending peer to the caller; the address is copied so the error log does not
// need the node.
PCancelable<WebrtcPeer*> UserSession::buildPeer(ConnectionNode* node, const char* errorTag) {
    const PCancelable<WebrtcPeer*> peer = node->connectWebrtc();
    const std::string address = str(node->address());
    peer.onSettled([errorTag, address](const PCancelable<WebrtcPeer*>& settled) {
        if (settled.isRejected() && !isCancelError(settled.error()))
            Log::error(errorTag, json::object{{"address", address}, {"error", errorToJSON(settled.error())}});
    });
    return peer;
}

void UserSession::attachGenericErrorListener(ConnectionNode* node) {
    node->listenError(kGenericErrorListenerKey, [this](const Message& message) {
        // Errors become toasts only when the message asks to be shown and the login answer gave a
        // positive apiVersion; onLoginAnswer resets that version on each answer.
        if (!message.showMessage || m_serverVersion <= 0) return;
        Q_EMIT errorToast(QString::fromStdString(message.cmd), QString::fromStdString(message.errorText()));
    });
}

void UserSession::onServerMessage(const Message& message) {
    if (message.cmd == cmd::serverQuitEvent) {
        Log::info("session:server:quit:change", json::object{{"data", message.data}});
        // The heartbeat keeps running: its misses or the signaling end drive the reconnection.
        if (ConnectionNode* node = activeNode()) node->clearWebrtc();
        Q_EMIT disconnected();
        m_events.emit("disconnected", nullptr);
    } else if (message.cmd == cmd::sessionExpiredEvent) {
        // Session expiry is addressed per device: events naming another deviceId are ignored.
        const std::string deviceId = textMember(message.data, "deviceId");
        if (deviceId != m_device.deviceId) return;
        const std::string reason = textMember(message.data, "reason");
        Log::warn("session:device:expired", json::object{{"reason", reason}});
        Q_EMIT sessionExpired(QString::fromStdString(reason));
    } else if (message.cmd == cmd::userExpiredEvent) {
        const std::string id = textMember(message.data, "id");
        Log::warn("session:user:expired", json::object{{"id", id}});
        Q_EMIT userExpired(QString::fromStdString(id));
    } else if (message.cmd == cmd::featuresEvent) {
        // Feature events carry only changes, laid over the current features key by key: {a:1,b:2}
        // with {b:3,c:4} gives {a:1,b:3,c:4}. A non-object payload is ignored.
        if (const json::object* changes = message.data.if_object()) {
            json::object merged = m_features;
            for (const auto& [key, value] : *changes) merged[key] = value;
            setServerFeatures(std::move(merged));
        }
    }
}

}  // namespace veltra
