/*
 * Holds one client's connection: its login state and user, the signaling link used for WebSocket
 * text and signaling records, and an optional WebRTC peer whose data channel carries requests once
 * open. Requests from the data channel go to SimServer::handleMessage. Answers return on the path
 * their request came by, while events prefer the data channel and fall back to the link. A peer
 * generation counter lets callbacks from a replaced peer be ignored, and logout tears the peer
 * down. Events are dropped and counted when the chosen transport's backlog passes
 * kMaxEventBacklog.
 */
#include "sim/server/SimSession.h"

#include "core/log/Log.h"
#include "session/protocol/PacketChannel.h"
#include "session/transport/DataChannel.h"
#include "sim/net/ServerEnvelope.h"
#include "sim/net/SignalingLink.h"
#include "sim/server/SimServer.h"

namespace veltra::sim {

namespace {
const char* stateName(SimSession::State s) {
    switch (s) {
    case SimSession::State::Anonymous: return "anonymous";
    case SimSession::State::Refused: return "refused";
    case SimSession::State::PendingAuthorization: return "pendingAuthorization";
    case SimSession::State::LoggedIn: return "loggedIn";
    }
    return "?";
}
}  // namespace

SimSession::SimSession(SimServer& server, std::uint64_t id, Origin origin, SignalingLink* link, QObject* parent)
    : QObject(parent), m_server(server), m_id(id), m_origin(origin), m_link(link) {}

SimSession::~SimSession() {
    m_packets.reset();
    if (m_peer) m_peer->close();
}

const char* SimSession::originName(Origin origin) {
    switch (origin) {
    case Origin::Local: return "local";
    case Origin::Relay: return "relay";
    case Origin::InProcess: return "inProcess";
    }
    return "?";
}

void SimSession::setLogin(State state, const SimUser* user, std::string userName, std::string deviceId,
                          std::string token) {
    m_state = state;
    m_user = user;
    m_userName = std::move(userName);
    m_deviceId = std::move(deviceId);
    m_token = std::move(token);
    // The PIN counts as confirmed at login only when there is a user who does not require a
    // password. Otherwise it stays false until confirmed elsewhere.
    m_pinConfirmed = user && !user->requirePassword();
}

void SimSession::logout() {
    m_state = State::Anonymous;
    m_user = nullptr;
    m_token.clear();
    m_pinConfirmed = false;
    dropPeer();
}

bool SimSession::sees(std::string_view componentId) const {
    // False with no user or no interface, so an anonymous session sees no component.
    return m_user && m_user->interface && m_user->interface->components.contains(componentId);
}

void SimSession::attachDataChannel(DataChannel* channel) {
    if (!channel) return;
    m_channel = channel;
    m_stalled = false;
    // The previous packet channel is released and deleted later, since this may run inside one of
    // its signals.
    if (m_packets) m_packets.release()->deleteLater();
    m_packets = std::make_unique<PacketChannel>(channel);
    m_packets->setRole(ChannelRole::Server);
    connect(m_packets.get(), &PacketChannel::messageReceived, this, [this](const Message& request) {
        // While stalled, requests arriving on the data channel are ignored.
        if (m_stalled) return;
        m_server.handleMessage(*this, request, TransportPath::Rtc);
    });
    Log::info("sim:session:datachannel:open", json::object{{"session", m_id}, {"label", channel->label().toStdString()}});
}

bool SimSession::dataChannelUp() const {
    return m_packets && m_channel && m_channel->state() == DataChannel::State::Open;
}

void SimSession::closeDataChannel() {
    if (m_channel) m_channel->close();
}

bool SimSession::sendAnswer(const Message& message, TransportPath path) {
    if (path == TransportPath::Rtc) {
        // A stalled channel gives Rtc requests no answer. A channel that is merely down falls back
        // to the WebSocket.
        if (m_stalled) return false;  // the channel is stuck: the answer never arrives
        if (dataChannelUp()) return sendOnDataChannel(message);
    }
    return sendOnWebsocket(message);
}

bool SimSession::sendEvent(const Message& message) {
    const bool rtc = dataChannelUp() && !m_stalled;
    // The data channel's backlog is its buffered bytes plus 16384 per queued packet: 1000 buffered
    // and 2 queued give 33768. Otherwise it is the link's backlog, or 0 without a link.
    const qint64 backlog = rtc ? m_channel->bufferedAmount() + m_packets->queuedPackets() * 16384LL
                               : (m_link ? m_link->backlog() : 0);
    if (backlog > kMaxEventBacklog) {
        ++m_eventsDropped;
        // Warns once per run of over-limit events. The flag resets when an event fits again.
        if (!m_backlogWarned) {
            m_backlogWarned = true;
            Log::warn("sim:session:event:backlog", json::object{{"session", m_id}, {"backlog", backlog}});
        }
        return false;
    }
    m_backlogWarned = false;
    const bool sent = rtc ? sendOnDataChannel(message) : sendOnWebsocket(message);
    if (sent)
        ++m_eventsSent;
    else
        ++m_eventsDropped;
    return sent;
}

bool SimSession::sendOnWebsocket(const Message& message) {
    // Without a link, nothing is sent and the result is false.
    return m_link && m_link->sendText(ServerEnvelope::encodeReused(message));
}

bool SimSession::sendOnDataChannel(const Message& message) {
    try {
        // A send that throws counts as failed, so sendEvent records it as dropped.
        m_packets->sendServerMessage(message);
        return true;
    } catch (const std::exception& e) {
        Log::warn("sim:session:datachannel:send:failed", json::object{{"session", m_id}, {"error", e.what()}});
        return false;
    }
}

bool SimSession::sendSignaling(const json::object& record) { return m_link && m_link->sendText(json::serialize(record)); }

void SimSession::handleDescription(const json::value& description) {
    // Descriptions from sessions not logged in are ignored, so no peer is built for them.
    if (!isLoggedIn()) {
        Log::warn("sim:peer:unauthorized", json::object{{"session", m_id}});
        return;
    }
    SimServerPeerFactory* factory = m_server.peerFactory();
    if (!factory) {
        Log::info("sim:peer:unavailable", json::object{{"session", m_id}});
        return;
    }
    const json::object* d = description.if_object();
    // True only when type is the text "offer".
    const bool offer = d && d->contains("type") && textIs(d->at("type"), "offer");
    // An offer, or a description with no peer yet, builds a fresh peer. Any other description is
    // applied to the existing peer.
    if (offer || !m_peer) {
        // A new offer means a new peer: the client rebuilds its connection rather than
        // restarting ICE on the old one.
        dropPeer();
        SimServerPeerCallbacks callbacks;
        QPointer<SimSession> self(this);
        callbacks.sendDescription = [self](const json::object& local) {
            if (self) self->sendSignaling(json::object{{"description", json::serialize(local)}});
        };
        callbacks.sendCandidate = [self](const json::value& candidate) {
            if (!self) return;
            self->sendSignaling(json::object{
                {"candidate", candidate.is_null() ? json::value(nullptr) : json::value(json::serialize(candidate))}});
        };
        callbacks.dataChannelOpened = [self](DataChannel* channel) {
            if (self) self->attachDataChannel(channel);
        };
        // Each peer gets its own generation, so an ended callback from an older peer does nothing.
        const std::uint64_t generation = ++m_peerGeneration;
        callbacks.ended = [self, generation](const QString& reason) {
            if (!self || self->m_peerGeneration != generation) return;
            Log::info("sim:peer:ended", json::object{{"session", self->m_id}, {"reason", reason.toStdString()}});
            // Queued, so dropPeer runs after the peer's callback returns rather than inside it.
            QMetaObject::invokeMethod(self, [self, generation] {
                // Only the peer that ended; a newer one (the client offered again) stays.
                if (self && self->m_peerGeneration == generation) self->dropPeer();
            }, Qt::QueuedConnection);
        };
        m_peer = factory->create(m_server.iceServers(), std::move(callbacks));
        // When the factory gives no peer, the description is dropped.
        if (!m_peer) return;
        Log::info("sim:peer:create", json::object{{"session", m_id}});
    }
    m_peer->applyRemoteDescription(description);
}

void SimSession::handleCandidate(const json::value& candidate) {
    if (!m_peer) {
        Log::debug("sim:peer:candidate:no-peer", json::object{{"session", m_id}});
        return;
    }
    m_peer->addRemoteCandidate(candidate);
}

void SimSession::dropPeer() {
    // Deferred: this may run inside one of the channel's own signals.
    if (m_packets) m_packets.release()->deleteLater();
    m_channel = nullptr;
    m_stalled = false;
    if (m_peer) {
        // The generation rises and m_peer is emptied before close, so an ended callback fired by
        // close finds a mismatch and does nothing.
        ++m_peerGeneration;
        auto peer = std::move(m_peer);
        peer->close();
    }
}

json::object SimSession::toJSON() const {
    json::object o{{"id", m_id},
                   {"origin", originName(m_origin)},
                   {"state", stateName(m_state)},
                   {"pinConfirmed", m_pinConfirmed},
                   {"dataChannel", dataChannelUp()},
                   {"stalled", m_stalled},
                   {"peer", m_peer != nullptr},
                   {"eventsSent", m_eventsSent},
                   {"eventsDropped", m_eventsDropped}};
    // user and deviceId appear only when set.
    if (!m_userName.empty()) o["user"] = m_userName;
    if (!m_deviceId.empty()) o["deviceId"] = m_deviceId;
    return o;
}

}  // namespace veltra::sim
