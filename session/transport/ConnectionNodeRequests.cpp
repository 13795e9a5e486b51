// Requests, answers and message listeners of a connection candidate.
#include "core/Config.h"
#include "core/log/Log.h"
#include "session/SessionErrors.h"
#include "session/protocol/Commands.h"
#include "session/protocol/PacketChannel.h"
#include "session/protocol/WsEnvelope.h"
#include "session/transport/ConnectionNode.h"

#include <QWebSocket>

namespace veltra {

namespace {

// Turns Qt text into the std::string form that the log records and request ids use.
std::string str(const QString& s) { return s.toStdString(); }

// endWithoutAnswer uses this test, so a WebSocket request whose command begins with "janus" fails
// instead of resolving empty.
bool isJanusCommand(std::string_view cmd) { return cmd.starts_with("janus"); }

// The request as logged when it times out; bytes are summarised by size.
json::value requestRecord(const std::string& cmd, const Payload& payload) {
    // The record keeps the command. Bytes are logged by size only: a byte member "file" of 2048
    // bytes appears as byteMembers {"file": 2048} beside the JSON data.
    json::object record{{"cmd", cmd}};
    if (payload.isBytes()) {
        record["bytes"] = payload.bytes->size();
    } else {
        record["data"] = payload.json;
        if (payload.hasByteMembers()) {
            json::object sizes;
            for (const auto& [name, bytes] : payload.byteMembers) sizes[name] = bytes.size();
            record["byteMembers"] = std::move(sizes);
        }
    }
    return record;
}

// An answer relayed by the server: a data-channel message whose data is itself the
// complete answer to the request id.
std::optional<Message> relayedAnswer(const Message& outer, const std::string& requestId) {
    // The message counts as a relayed answer only when its data is an object with cmd, data and a
    // string id equal to requestId. That object is then serialized again and decoded as a
    // WebSocket envelope, so it is shaped like an answer that came on the socket.
    const json::object* inner = outer.data.if_object();
    if (!inner || !inner->contains("cmd") || !inner->contains("data")) return std::nullopt;
    const json::value* id = inner->if_contains("id");
    if (!id || !id->is_string() || id->get_string() != requestId) return std::nullopt;
    return WsEnvelope::decode(json::serialize(*inner), nullptr);
}

}  // namespace

// --- sending ---------------------------------------------------------------------------------

PCancelable<Reply> ConnectionNode::sendCommand(std::string_view command, const Payload& payload, bool ignoreResponse,
                                               const QString& channelName, ForceChannel forceChannel) {
    // Rtc is chosen when the call is not forced to Ws, WebRTC is fully connected, and either the
    // peer is not suspect, WebRTC is forced, or the socket is down. Example: a suspect peer with
    // the socket up and no force goes by Ws. Forcing WebRTC without it fails at once.
    const std::string cmd(command);
    // Pings are not debug-logged, and when they cannot be sent the failure is logged only as a
    // warning.
    const bool heartbeat = cmd == veltra::cmd::ping;
    const bool wsUp = wsConnected();
    TransportPath path;
    if (forceChannel != ForceChannel::Ws && webrtcConnected() &&
        (!m_webrtcSuspect || forceChannel == ForceChannel::Webrtc || !wsUp)) {
        path = TransportPath::Rtc;
    } else if (forceChannel == ForceChannel::Webrtc) {
        return PCancelable<Reply>::rejected(MissingConnectionError("Cannot send command without webrtc connection!"));
    } else if (wsUp) {
        path = TransportPath::Ws;
    } else {
        // Neither path is usable, so the send is logged and rejected without taking a request id.
        const json::object record{{"address", str(m_address)}, {"cmd", cmd}};
        if (heartbeat)
            Log::warn("user:connection:send:failed", record);
        else
            Log::error("user:connection:send:failed", record);
        return PCancelable<Reply>::rejected(MissingConnectionError("Cannot send command without websocket connection!"));
    }
    if (!heartbeat)
        Log::debug("command:send", [&] {
            return json::object{{"address", str(m_address)}, {"cmd", cmd}, {"path", transportPathName(path)}};
        });
    // The senders throw on a missing channel or a failed write. This turns their exceptions into a
    // logged, rejected result, so callers see every failure the same way.
    try {
        return path == TransportPath::Rtc ? sendOnDataChannel(cmd, payload, ignoreResponse, channelName)
                                          : sendOnWebsocket(cmd, payload, ignoreResponse);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Log::error("user:connection:send:error", json::object{{"address", str(m_address)},
                                                              {"cmd", cmd},
                                                              {"path", transportPathName(path)},
                                                              {"error", errorToJSON(error)}});
        return PCancelable<Reply>::rejected(error);
    }
}

PCancelable<Reply> ConnectionNode::sendOnDataChannel(const std::string& cmd, const Payload& payload,
                                                     bool ignoreResponse, const QString& channelName) {
    // The id is taken before the channel lookup, so a missing channel still uses up one number.
    const std::string id = m_ids.next();
    PacketChannel* packets = channel(channelName);
    if (!packets) {
        Log::error("user:connection:webrtc:channel:missing",
                   json::object{{"address", str(m_address)}, {"channel", str(channelName)}, {"cmd", cmd}});
        throw MissingChannelError(str(channelName));
    }
    // With ignoreResponse no pending entry exists, and the result resolves at once with no answer.
    if (ignoreResponse) {
        packets->send(id, cmd, payload);
        return PCancelable<Reply>::resolved(Reply::noAnswer());
    }
    // The entry is registered before sending, and it is removed if send throws, so nothing waits
    // for a request that never left.
    PCancelable<Reply> result = addPending(id, TransportPath::Rtc, cmd, payload);
    try {
        packets->send(id, cmd, payload);
    } catch (...) {
        m_pending.take(id);
        throw;
    }
    return result;
}

PCancelable<Reply> ConnectionNode::sendOnWebsocket(const std::string& cmd, const Payload& payload,
                                                   bool ignoreResponse) {
    // Only called once wsConnected() holds, so m_ws is set. A sendTextMessage result of zero or
    // less counts as a failed write.
    const std::string id = m_ids.next();
    const QString text = QString::fromStdString(WsEnvelope::encode(id, cmd, payload));
    std::optional<PCancelable<Reply>> result;
    if (!ignoreResponse) result = addPending(id, TransportPath::Ws, cmd, payload);
    if (m_ws->sendTextMessage(text) <= 0) {
        if (result) m_pending.take(id);
        throw MissingConnectionError("Cannot send command without websocket connection!");
    }
    if (!result) return PCancelable<Reply>::resolved(Reply::noAnswer());
    return *result;
}

// --- pending requests ------------------------------------------------------------------------

PCancelable<Reply> ConnectionNode::addPending(const std::string& id, TransportPath path, const std::string& cmd,
                                              const Payload& payload) {
    // The timeout is the configured messageResponseTimeout. When it runs out, the callback hands
    // the id to expirePending.
    return m_pending.add(id, path, cmd, requestRecord(cmd, payload), CONFIG.integer("messageResponseTimeout"),
                         [this](const std::string& expiredId) { expirePending(expiredId); });
}

void ConnectionNode::expirePending(const std::string& id) {
    // take() returns nothing when an answer already settled the entry, so a late timer does
    // nothing.
    std::optional<PendingRequest> entry = m_pending.take(id);
    if (!entry) return;
    Log::warn("user:connection:send:timeout", json::object{{"address", str(m_address)},
                                                          {"path", transportPathName(entry->path)},
                                                          {"id", id},
                                                          {"limit", CONFIG.integer("messageResponseTimeout")},
                                                          {"request", entry->request}});
    endWithoutAnswer(*entry, true);
}

// WebRTC requests and janus requests fail. Other WebSocket requests resolve with no answer, so
// their callers get an empty Reply and not an error.
void ConnectionNode::endWithoutAnswer(PendingRequest& entry, bool timedOut) {
    if (entry.path == TransportPath::Rtc) {
        if (timedOut)
            entry.result.reject(RequestTimeoutError("Timeout"));
        else
            entry.result.reject(MissingConnectionError("Connection closed before response"));
    } else if (isJanusCommand(entry.cmd)) {
        entry.result.reject(MissingConnectionError("No response before timeout or disconnect"));
    } else {
        entry.result.resolve(Reply::noAnswer());
    }
}

void ConnectionNode::settlePending(const Message& message, TransportPath path) {
    // The entry is taken out, so a second message with the same id finds nothing and is ignored.
    std::optional<PendingRequest> entry = m_pending.take(message.id);
    if (!entry) return;
    // A request sent on the socket may be answered through a data channel, with the real answer
    // wrapped inside. In that case the inner message is unwrapped.
    if (entry->path == TransportPath::Ws && path == TransportPath::Rtc) {
        if (std::optional<Message> inner = relayedAnswer(message, message.id)) {
            Log::debug("user:connection:response:relayed",
                       json::object{{"address", str(m_address)}, {"id", message.id}, {"cmd", inner->cmd}});
            entry->result.resolve(Reply::shape(std::move(*inner), entry->path));
            return;
        }
    }
    // The reply is shaped by the path the request was sent on, not by the path it arrived on.
    entry->result.resolve(Reply::shape(message, entry->path));
}

// --- message handling ----------------------------------------------------------------------

void ConnectionNode::handleMessage(const Message& message, TransportPath path) {
    // Settling comes before logging and listeners. A message with an id that matches no request
    // still reaches the listeners.
    if (message.hasId()) settlePending(message, path);
    logMessage(message, path);
    // A copy: listeners may add or remove listeners while they run.
    const ListenerList listeners = message.routesAsError() ? m_errorListeners : m_messageListeners;
    for (const auto& [key, listener] : listeners) listener(message);
}

void ConnectionNode::logMessage(const Message& message, TransportPath path) const {
    // Error messages also log data.component and data.command.cmd when present. They skip the
    // debug record below.
    if (message.routesAsError()) {
        Log::error("session:error", [&] {
            json::object record{{"address", str(m_address)},
                                {"path", transportPathName(path)},
                                {"cmd", message.cmd},
                                {"error", message.error}};
            if (const json::object* data = message.data.if_object()) {
                if (const json::value* component = data->if_contains("component")) record["component"] = *component;
                if (const json::value* command = data->if_contains("command"); command && command->is_object())
                    if (const json::value* name = command->get_object().if_contains("cmd")) record["command"] = *name;
            }
            return record;
        });
        return;
    }
    // Ping answers are not logged, to match the unlogged pings.
    if (message.cmd == veltra::cmd::pingResponse) return;
    Log::debug("session:message", [&] {
        return json::object{{"address", str(m_address)},
                            {"path", transportPathName(path)},
                            {"cmd", message.cmd},
                            {"id", message.id}};
    });
}

// A known key is replaced in place and keeps its position. New keys are appended, so listeners run
// in the order their keys were first registered.
void ConnectionNode::setListener(ListenerList& list, const std::string& key, MessageListener listener) {
    for (auto& [k, l] : list)
        if (k == key) {
            l = std::move(listener);
            return;
        }
    list.emplace_back(key, std::move(listener));
}

void ConnectionNode::removeListener(ListenerList& list, const std::string& key) {
    // Removes every entry with this key; an absent key changes nothing.
    std::erase_if(list, [&](const auto& entry) { return entry.first == key; });
}

void ConnectionNode::listenMessage(const std::string& key, MessageListener listener) {
    setListener(m_messageListeners, key, std::move(listener));
}
void ConnectionNode::removeListenMessage(const std::string& key) { removeListener(m_messageListeners, key); }
void ConnectionNode::listenError(const std::string& key, MessageListener listener) {
    setListener(m_errorListeners, key, std::move(listener));
}
void ConnectionNode::removeListenError(const std::string& key) { removeListener(m_errorListeners, key); }

void ConnectionNode::dropListeners() {
    // Cuts every connection from this node's signals to any receiver. Then the hub and both
    // listener lists are emptied. Pending requests and the transports are left as they are.
    QObject::disconnect(this, nullptr, nullptr, nullptr);
    m_events.reset();
    m_messageListeners.clear();
    m_errorListeners.clear();
}

}  // namespace veltra
