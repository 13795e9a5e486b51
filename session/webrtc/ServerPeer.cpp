/*
 * Answers each client offer on a freshly built PeerConnection and sends the answer and its local
 * candidates out as signaling text. handleSignaling routes a description to onOffer, which calls
 * rebuild to replace any earlier connection and its channels, then chains setRemoteDescription,
 * createAnswer and setLocalDescription. Each step first checks that this peer and the same
 * connection still exist, so a newer offer stops the older chain at its next step. After the
 * answer is sent, the main channel is created once per connection, and addChannel registers
 * channels, local or remote, in m_channels by label once they open.
 */
#include "session/webrtc/ServerPeer.h"

#include "core/log/Log.h"
#include "session/protocol/PacketChannel.h"
#include "session/webrtc/GstDataChannel.h"

namespace veltra {

namespace {

std::string str(const QString& s) { return s.toStdString(); }

}  // namespace

ServerPeer::ServerPeer(Options options, QObject* parent) : QObject(parent), m_options(std::move(options)) {}

ServerPeer::~ServerPeer() { close(); }

QString ServerPeer::connectionState() const {
    return m_connection ? m_connection->connectionState() : QStringLiteral("closed");
}

// Disconnects the old connection from this peer before closing it, so its late signals (such as a
// final "closed" state) neither reach this peer nor fire ended. Channels are dropped first so no
// wrapper outlives its connection. m_mainOpened is reset so the new connection gets its own main
// channel. On a failed open or start, false is returned and m_connection still points at the new,
// unusable object.
bool ServerPeer::rebuild() {
    dropChannels();
    if (m_connection) {
        m_connection->disconnect(this);
        m_connection->close();
        m_connection->deleteLater();
    }
    m_mainOpened = false;
    m_connection = new PeerConnection(this);
    PeerConnectionConfig config;
    config.iceServers = m_options.iceServers;
    config.iceTransportPolicy = m_options.iceTransportPolicy;
    // An answering webrtcbin must be PLAYING before the remote description arrives.
    if (!m_connection->open(config) || !m_connection->start()) {
        Log::error("webrtc:server:peer:error", json::object{{"error", str(m_connection->errorString())}});
        return false;
    }
    // Every state is forwarded; only "failed" and "closed" also emit ended.
    connect(m_connection, &PeerConnection::connectionStateChanged, this, [this](const QString& state) {
        Q_EMIT connectionStateChanged(state);
        if (state == QLatin1String("failed") || state == QLatin1String("closed")) Q_EMIT ended(state);
    });
    connect(m_connection, &PeerConnection::localCandidate, this, [this](const IceCandidate& candidate) {
        // The end-of-candidates marker (empty text) is not relayed to the client.
        if (candidate.candidate.empty()) return;
        const json::object record = candidate.toJSON();
        Q_EMIT candidateOut(record);
        // The candidate's value is the record serialized as JSON text, the form the relay carries.
        send(json::object{{"candidate", json::serialize(record)}});
    });
    connect(m_connection, &PeerConnection::dataChannel, this, &ServerPeer::addChannel);
    return true;
}

void ServerPeer::handleSignalingText(const QString& text) {
    bool ok = false;
    // Text that is not JSON, or is JSON but not an object, is ignored without a log.
    const json::value record = parseJsonOrNull(str(text), &ok);
    if (ok && record.is_object()) handleSignaling(record.get_object());
}

void ServerPeer::handleSignaling(const json::object& message) {
    // One message may carry both members; an invalid or non-offer description returns early, so a
    // candidate in the same message is dropped too.
    if (const json::value* value = message.if_contains("description")) {
        std::string reason;
        const auto description = parseSessionDescription(*value, &reason);
        if (!description || description->type != "offer") {
            Log::warn("webrtc:server:description:invalid", json::object{{"reason", description ? "not an offer" : reason}});
            return;
        }
        onOffer(*description);
    }
    if (const json::value* value = message.if_contains("candidate")) {
        if (!m_connection) return;
        // A null or empty candidate means end of candidates and is not passed to webrtcbin.
        const bool end = value->is_null() || (value->is_string() && value->get_string().empty());
        if (end) return;
        // A rejected candidate is only logged at debug level; signaling carries on.
        m_connection->addIceCandidate(*value).onSettled([](const PCancelable<void>& added) {
            if (added.isRejected())
                Log::debug("webrtc:server:candidate:error", json::object{{"error", errorMessage(added.error())}});
        });
    }
}

void ServerPeer::onOffer(const SessionDescription& offer) {
    // Counts every offer received, including one whose rebuild then fails.
    ++m_offers;
    if (!rebuild()) return;
    // self catches this peer being destroyed, and pc is compared with m_connection so a chain
    // belonging to a replaced connection stops.
    QPointer<ServerPeer> self(this);
    PeerConnection* pc = m_connection;
    auto failed = [](const std::exception_ptr& error) {
        Log::error("webrtc:server:answer:error", json::object{{"error", errorMessage(error)}});
    };
    pc->setRemoteDescription(offer).onSettled([self, pc, failed](const PCancelable<void>& applied) {
        if (!self || self->m_connection != pc) return;
        if (applied.isRejected()) return failed(applied.error());
        pc->createAnswer().onSettled([self, pc, failed](const PCancelable<SessionDescription>& created) {
            if (!self || self->m_connection != pc) return;
            if (created.isRejected()) return failed(created.error());
            const SessionDescription answer = created.value();
            pc->setLocalDescription(answer).onSettled([self, pc, failed, answer](const PCancelable<void>& set) {
                if (!self || self->m_connection != pc) return;
                if (set.isRejected()) return failed(set.error());
                // A slot connected to descriptionOut may destroy this peer, so self is checked
                // again before it is used.
                Q_EMIT self->descriptionOut(answer.toJSON());
                if (!self) return;
                self->send(json::object{{"description", json::serialize(answer.toJSON())}});
                // The main channel is created only after the local answer is set, and at most once
                // per connection because only rebuild clears m_mainOpened.
                if (self->m_options.openMainChannel && !self->m_mainOpened) {
                    self->m_mainOpened = true;
                    // A channel that cannot be made is logged and not retried for this connection.
                    if (GstDataChannel* main = pc->createDataChannel(self->m_options.mainChannelName))
                        self->addChannel(main);
                    else
                        Log::error("webrtc:server:channel:error", json::object{{"label", str(self->m_options.mainChannelName)}});
                }
            });
        });
    });
}

void ServerPeer::addChannel(GstDataChannel* channel) {
    const QString label = channel->label();
    // mainChannelOpened is emitted whether or not wrapChannels is set: at once if the channel is
    // already open, otherwise on its opened signal; the QPointer stops a late announce from using
    // a deleted channel.
    if (label == m_options.mainChannelName) {
        QPointer<GstDataChannel> raw(channel);
        auto announce = [this, raw] {
            if (raw) Q_EMIT mainChannelOpened(raw.data());
        };
        if (channel->state() == DataChannel::State::Open)
            announce();
        else
            connect(channel, &DataChannel::opened, this, announce);
    }
    if (!m_options.wrapChannels) return;
    // The wrapper is parented to this peer but enters m_channels only when the channel opens.
    auto* packets = new PacketChannel(channel, m_options.batchSize, this);
    packets->setRole(ChannelRole::Server);
    QPointer<PacketChannel> guard(packets);
    connect(packets, &PacketChannel::messageReceived, this,
            [this, label](const Message& message) { Q_EMIT messageReceived(label, message); });
    auto opened = [this, label, guard] {
        if (!guard) return;
        // A wrapper already stored under the same label is scheduled for deletion and replaced;
        // the comparison skips that when the entry already is this wrapper.
        if (auto old = m_channels.find(label); old != m_channels.end() && old->second && old->second != guard)
            old->second->deleteLater();
        m_channels[label] = guard;
        Q_EMIT channelOpened(label);
    };
    connect(channel, &DataChannel::opened, this, opened);
    connect(channel, &DataChannel::closed, this, [this, label, guard] {
        // The entry is erased only if it still holds this wrapper, so an old channel closing does
        // not remove a newer one with the same label; the wrapper is deleted and channelClosed
        // emitted in either case.
        auto it = m_channels.find(label);
        if (it != m_channels.end() && it->second == guard) m_channels.erase(it);
        if (guard) guard->deleteLater();
        Q_EMIT channelClosed(label);
    });
    // A channel that is open when added is registered here, as the opened connection above only
    // reacts to later opens.
    if (channel->state() == DataChannel::State::Open) opened();
}

PacketChannel* ServerPeer::channel(const QString& label) const {
    auto it = m_channels.find(label);
    // The QPointer yields nullptr when the wrapper was deleted while its entry remained.
    return it == m_channels.end() ? nullptr : it->second.data();
}

bool ServerPeer::sendMessage(const Message& message) {
    PacketChannel* main = mainChannel();
    if (!main) return false;
    // Exceptions from sending are logged and reported as false.
    try {
        main->sendServerMessage(message);
        return true;
    } catch (const std::exception& e) {
        Log::warn("webrtc:server:send:error", json::object{{"error", e.what()}});
        return false;
    }
}

void ServerPeer::closeMainChannel() {
    // Only the raw channel is closed; its closed handler in addChannel removes and deletes the
    // wrapper.
    if (PacketChannel* main = mainChannel(); main && main->channel()) main->channel()->close();
}

void ServerPeer::dropChannels() {
    // m_channels is emptied before deletions are scheduled, so handlers that run during teardown
    // find no entries.
    auto channels = std::exchange(m_channels, {});
    for (auto& [label, packets] : channels)
        if (packets) packets->deleteLater();
}

// Unlike rebuild, m_connection is cleared, so connectionState reads "closed" and incoming
// candidates are ignored until the next offer.
void ServerPeer::close() {
    dropChannels();
    if (m_connection) {
        m_connection->disconnect(this);
        m_connection->close();
        m_connection->deleteLater();
        m_connection = nullptr;
    }
}

void ServerPeer::send(const json::object& record) { Q_EMIT signalingOut(QString::fromStdString(json::serialize(record))); }

}  // namespace veltra
