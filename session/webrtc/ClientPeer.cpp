/*
 * Drives one candidate's WebRTC peer connection. start() builds a PeerConnection from the node's
 * ICE configuration, creates the handshake data channel and resolves m_task once the node has
 * registered that channel. Each connection-state report is turned into derived ICE states and
 * stored on the node; the first state that settles the attempt decides whether it fails. Offers,
 * answers and local candidates go out through the node's signaling, and remote ones come in
 * through applyRemoteDescription and addRemoteCandidate. An ICE failure schedules a rebuild with a
 * growing delay, and the rebuild asks the node for a fresh peer that replaces this one.
 */
#include "session/webrtc/ClientPeer.h"

#include "core/log/Log.h"
#include "session/SessionErrors.h"
#include "session/protocol/PacketChannel.h"
#include "session/transport/ConnectionNode.h"
#include "session/webrtc/DerivedIceStates.h"
#include "session/webrtc/GstDataChannel.h"
#include "session/webrtc/IceConfiguration.h"

#include <algorithm>

namespace veltra {

namespace {

std::string str(const QString& s) { return s.toStdString(); }

// Descriptions and candidates travel as serialized JSON strings inside the signaling record.
std::string descriptionText(const SessionDescription& description) { return json::serialize(description.toJSON()); }

}  // namespace

ClientPeer::ClientPeer(ConnectionNode& node, GstWebrtcOptions options)
    : m_node(&node), m_address(node.address()), m_options(std::move(options)) {
    // A cancelled attempt yields a null peer instead of an error.
    m_task.setCancelValue(nullptr);
}

// Destruction closes the peer, so its timers and pending task stop with it.
ClientPeer::~ClientPeer() { close(); }

json::object ClientPeer::addressRecord() const { return json::object{{"address", str(m_address)}}; }

// A peer is current only while it is not closed, its node still exists and the node's peer is this
// object. After a rebuild, the old peer's late callbacks therefore do nothing.
bool ClientPeer::isCurrent() const { return !m_closed && m_node && m_node->peer() == this; }

std::int64_t ClientPeer::restartDelayMs(int restartCount) {
    if (restartCount <= 0) return 0;
    // The delay doubles per restart, starting at one second and capped at 16 s: count 1 gives 1000
    // ms, count 3 gives 4000 ms, count 5 or more gives 16000 ms, and count 0 restarts at once.
    return std::min<std::int64_t>(std::int64_t(1000) << std::min(restartCount - 1, 4), 16000);
}

PCancelable<WebrtcPeer*> ClientPeer::start() {
    ConnectionNode& node = *m_node;
    json::object config{{"iceServers", buildIceServers(iceConfigurationInput(node))},
                        {"iceTransportPolicy", str(m_options.iceTransportPolicy)}};
    // The configuration is stored on the node before the connection is opened.
    node.data().webrtcConfig = config;

    m_connection = new PeerConnection(this);
    PeerConnectionConfig pcConfig;
    pcConfig.iceServers = config.at("iceServers").as_array();
    pcConfig.iceTransportPolicy = m_options.iceTransportPolicy;
    // A failure to open rejects the task and returns it at once, before any handler or timer is
    // set up.
    if (!m_connection->open(pcConfig)) {
        json::object record = addressRecord();
        record["error"] = str(m_connection->errorString());
        Log::error("webrtc:connect:error", std::move(record));
        m_task.reject(WebrtcConnectError(BasicError::withDetail("Cannot create peer connection", str(m_connection->errorString()))));
        return m_task;
    }
    json::object record = addressRecord();
    record["config"] = config;
    Log::info("webrtc:connect", std::move(record));

    QObject::connect(m_connection, &PeerConnection::connectionStateChanged, this,
                     [this](const QString& state) { onConnectionState(state); });
    QObject::connect(m_connection, &PeerConnection::negotiationNeeded, this, [this] { onNegotiationNeeded(); });
    QObject::connect(m_connection, &PeerConnection::localCandidate, this,
                     [this](const IceCandidate& candidate) { onLocalCandidate(candidate); });
    QObject::connect(m_connection, &PeerConnection::dataChannel, this,
                     [this](GstDataChannel* channel) { onDataChannel(channel); });

    // Created while READY so that the first offer carries it.
    GstDataChannel* handshake = m_connection->createDataChannel(node.data().handshakeChannelName);
    if (!handshake) {
        Log::error("user:connection:webrtc:channel:error", addressRecord());
        m_task.reject(WebrtcConnectError("Cannot create the handshake channel"));
        return m_task;
    }
    QPointer<ClientPeer> self(this);
    const QString label = handshake->label();
    // The task resolves only after the node has registered the handshake channel; that is what
    // completes the attempt.
    node.registerDataChannel(handshake).onSettled([self, label](const PCancelable<void>& registration) {
        // A registration that finishes after this peer was replaced or closed is ignored.
        if (!self || !self->isCurrent()) return;
        if (registration.isRejected()) {
            json::object error = self->addressRecord();
            error["label"] = str(label);
            error["error"] = errorMessage(registration.error());
            Log::error("user:connection:webrtc:channel:error", std::move(error));
            // Without its handshake channel the attempt can never succeed.
            self->fail(registration.error());
            return;
        }
        // Success ends the first-change watch, the connect timer and the restart count, so later
        // failures go through restart instead of rejecting the task.
        self->m_watchFirstChange = false;
        self->m_connectTimer.stop();
        self->m_restartCount = 0;
        self->m_node->announce(ConnectionNodeEvent::webrtcConnect);
        // announce may run handlers that delete this peer, hence the second check of self.
        if (self) self->m_task.resolve(self.data());
    });
    // start() runs only after the handshake channel exists and its registration is hooked.
    if (!m_connection->start()) {
        Log::error("webrtc:connect:error", addressRecord());
        m_task.reject(WebrtcConnectError(BasicError::withDetail("Cannot start peer connection", str(m_connection->errorString()))));
        return m_task;
    }
    // The timer runs only for a started connection; if it fires while the task is still pending,
    // the attempt fails.
    m_connectTimer.start(m_options.connectTimeoutMs, [this] { onConnectTimeout(); });
    return m_task;
}

void ClientPeer::fail(std::exception_ptr error) {
    // Rejects only while pending; after success or an earlier failure, the call does nothing.
    if (m_task.isPending()) m_task.reject(std::move(error));
}

// --- states ----------------------------------------------------------------------------------

void ClientPeer::onConnectTimeout() {
    if (!isCurrent() || !m_task.isPending()) return;
    json::object record = addressRecord();
    record["state"] = str(m_connection->connectionState());
    record["limit"] = m_options.connectTimeoutMs;
    Log::warn("webrtc:connect:timeout", std::move(record));
    // Fed in as a real "failed" report, so the logs, node states and restart path behave as they
    // would for one. m_timedOut is set only afterwards because onConnectionState ignores
    // everything once it is set.
    onConnectionState(QStringLiteral("failed"));
    // What webrtcbin reports for this peer from now on no longer matters: it is failed.
    m_timedOut = true;
}

void ClientPeer::onConnectionState(const QString& state) {
    if (!isCurrent() || m_timedOut) return;
    QPointer<ClientPeer> self(this);
    ConnectionNode& node = *m_node;
    // Maps one connection state to the ICE gathering and ICE connection states that the node
    // exposes.
    const DerivedIceStates derived = deriveIceStates(state);
    const bool failed = state == QLatin1String("failed");

    // Gathering is recorded before the rest, so a failure after gathering completed logs
    // webrtc:gathering:failed.
    if (node.iceGatheringState() != derived.iceGathering) recordGathering(derived.iceGathering, state);
    // An agent that had connected is first disconnected, then failed (DerivedIceStates.h).
    if (failed && m_wasConnected) node.setIceConnectionState(QStringLiteral("disconnected"));
    if (state == QLatin1String("connected")) m_wasConnected = true;

    // The watch of the first change ends at the first state that settles the attempt:
    // "new" and "connecting" are only on the way.
    if (m_watchFirstChange && state != QLatin1String("new") && state != QLatin1String("connecting")) {
        m_watchFirstChange = false;
        if (failed || state == QLatin1String("disconnected")) {
            json::object record = addressRecord();
            record["state"] = str(state);
            Log::warn("webrtc:connection:failed", std::move(record));
            fail(std::make_exception_ptr(WebrtcConnectionError("Peer connection " + str(state))));
            // Rejecting the task may run callbacks that replace or delete this peer.
            if (!self || !isCurrent()) return;
        }
    }

    node.setPeerConnectionState(state);
    Log::debug("webrtc:connection:state", [&] {
        json::object record = addressRecord();
        record["state"] = str(state);
        return json::value(std::move(record));
    });
    // Any later connected state resets the restart backoff.
    if (state == QLatin1String("connected")) m_restartCount = 0;
    // A failure while the node's ICE state reads disconnected and gathering is complete is
    // announced as a disconnect before the ICE failure triggers a restart.
    if (failed && node.iceConnectionState() == QLatin1String("disconnected") &&
        node.iceGatheringState() == QLatin1String("complete")) {
        node.announce(ConnectionNodeEvent::webrtcDisconnect);
        // The session may have rebuilt or cleared the peer meanwhile.
        if (!self || !isCurrent()) return;
    }
    // The derived ICE state is passed on last; a change to failed schedules a restart.
    onIceConnectionState(derived.iceConnection);
}

void ClientPeer::recordGathering(const QString& gathering, const QString& connection) {
    m_node->setIceGatheringState(gathering);
    m_node->setPeerConnectionState(connection);
    if (gathering == QLatin1String("complete") && connection == QLatin1String("failed")) {
        json::object record = addressRecord();
        record["iceGatheringState"] = str(gathering);
        record["connectionState"] = str(connection);
        Log::error("webrtc:gathering:failed", std::move(record));
    }
}

void ClientPeer::onIceConnectionState(const QString& state) {
    // Unchanged states are dropped, so a repeated failed report does not schedule a second
    // restart.
    if (m_node->iceConnectionState() == state) return;
    m_node->setIceConnectionState(state);
    if (state == QLatin1String("failed")) restart();
}

// --- negotiation -----------------------------------------------------------------------------

void ClientPeer::onNegotiationNeeded() {
    if (!isCurrent()) return;
    // The making-offer flag feeds collision detection in applyRemoteDescription until the offer is
    // sent or fails.
    m_node->setMakingWebrtcOffer(true);
    QPointer<ClientPeer> self(this);
    auto finish = [self] {
        if (self && self->isCurrent()) self->m_node->setMakingWebrtcOffer(false);
    };
    auto offerError = [self, finish](const std::exception_ptr& error) {
        if (self) {
            json::object record = self->addressRecord();
            record["error"] = errorMessage(error);
            Log::error("webrtc:offer:error", std::move(record));
        }
        finish();
    };
    // The order is offer, then local description, then signaling: the description is sent only
    // after it has been applied locally.
    m_connection->createOffer().onSettled([self, finish, offerError](const PCancelable<SessionDescription>& offer) {
        if (!self || !self->isCurrent()) return;
        if (offer.isRejected()) return offerError(offer.error());
        const SessionDescription description = offer.value();
        self->m_connection->setLocalDescription(description).onSettled(
            [self, finish, offerError, description](const PCancelable<void>& applied) {
                if (!self || !self->isCurrent()) return;
                if (applied.isRejected()) return offerError(applied.error());
                if (!self->m_node->sendSignaling(json::object{{"description", descriptionText(description)}}))
                    self->missingSignaling("description");
                finish();
            });
    });
}

void ClientPeer::onLocalCandidate(const IceCandidate& candidate) {
    if (!isCurrent()) return;
    // An empty candidate string is the end-of-candidates marker; it is logged but not signaled.
    if (candidate.candidate.empty()) {
        Log::debug("webrtc:candidate:end", addressRecord());
        return;
    }
    if (!m_node->sendSignaling(json::object{{"candidate", json::serialize(candidate.toJSON())}}))
        missingSignaling("candidate");
}

void ClientPeer::missingSignaling(const char* what) {
    json::object record = addressRecord();
    record["send"] = what;
    Log::warn("webrtc:signaling:missing", std::move(record));
    // Every missing send rejects a pending attempt; only the announcement below is limited.
    fail(std::make_exception_ptr(WebrtcConnectError("Missing signaling connection!")));
    // Once per peer: every later candidate would repeat it.
    if (m_signalingLost || !isCurrent()) return;
    m_signalingLost = true;
    m_node->announce(ConnectionNodeEvent::signalingDisconnect);
}

void ClientPeer::applyRemoteDescription(const json::value& value) {
    if (!isCurrent()) return;
    std::string reason;
    const auto description = parseSessionDescription(value, &reason);
    auto remoteFailed = [this](const std::string& error) {
        json::object record = addressRecord();
        record["error"] = error;
        Log::error("user:connection:webrtc:sdp:remote:failed", std::move(record));
    };
    // An unparsable description is logged and dropped; the attempt is not failed here.
    if (!description) return remoteFailed("Invalid session description: " + reason);

    const bool offer = description->type == "offer";
    // The client is the polite side: it never ignores an offer.
    const bool polite = m_node->data().politeClient;
    // A collision is an offer that arrives while this side is making its own offer or is out of
    // the stable signaling state.
    const bool collision = offer && (m_node->makingWebrtcOffer() || m_connection->signalingState() != QLatin1String("stable"));
    // The ignore flag is recomputed for every remote description, answers included, so an answer
    // always clears it.
    m_node->setIgnoreWebrtcOffer(!polite && collision);
    if (m_node->ignoreWebrtcOffer()) return;

    QPointer<ClientPeer> self(this);
    m_connection->setRemoteDescription(*description).onSettled([self, offer, remoteFailed](const PCancelable<void>& applied) {
        if (!self || !self->isCurrent()) return;
        if (applied.isRejected()) return remoteFailed(errorMessage(applied.error()));
        // Only a remote offer gets an answer; an applied answer completes the negotiation.
        if (offer) self->answer();
    });
}

void ClientPeer::answer() {
    QPointer<ClientPeer> self(this);
    auto failed = [self](const std::exception_ptr& error) {
        if (!self) return;
        json::object record = self->addressRecord();
        record["error"] = errorMessage(error);
        Log::error("user:connection:webrtc:sdp:remote:failed", std::move(record));
    };
    m_connection->createAnswer().onSettled([self, failed](const PCancelable<SessionDescription>& created) {
        if (!self || !self->isCurrent()) return;
        if (created.isRejected()) return failed(created.error());
        const SessionDescription description = created.value();
        self->m_connection->setLocalDescription(description).onSettled([self, failed, description](const PCancelable<void>& applied) {
            if (!self || !self->isCurrent()) return;
            if (applied.isRejected()) return failed(applied.error());
            if (!self->m_node->sendSignaling(json::object{{"description", descriptionText(description)}}))
                self->missingSignaling("description");
        });
    });
}

void ClientPeer::addRemoteCandidate(const json::value& value) {
    // Candidates are taken by any open peer, current or not, so that late ones can still be
    // classified when they fail.
    if (m_closed || !m_connection) return;
    QPointer<ClientPeer> self(this);
    PeerConnection* connection = m_connection;
    connection->addIceCandidate(value).onSettled([self, value](const PCancelable<void>& added) {
        // Nothing is logged for a candidate that was added.
        if (!self || added.isResolved()) return;
        const auto candidate = parseIceCandidate(value);
        std::string ufrag;
        // The candidate's ufrag comes from usernameFragment, or else from its candidate line.
        if (candidate) ufrag = candidate->usernameFragment.value_or(sdp::candidateUfrag(candidate->candidate));
        const std::string remoteUfrag = self->m_connection->remoteUfrag();
        json::object record = self->addressRecord();
        record["candidate"] = value;
        record["error"] = errorMessage(added.error());
        // A candidate for a replaced peer, or one whose ufrag differs from the remote one when
        // both are known, counts only as stale. Any other failure is an error if a remote
        // description exists; otherwise the candidate came too early.
        if (!self->isCurrent() || (!ufrag.empty() && !remoteUfrag.empty() && ufrag != remoteUfrag))
            Log::debug("ws:message:candidate:stale", std::move(record));
        else if (self->m_connection->hasRemoteDescription())
            Log::error("ws:message:candidate:error", std::move(record));
        else
            Log::warn("ws:message:candidate:description:empty", std::move(record));
    });
}

void ClientPeer::onDataChannel(GstDataChannel* channel) {
    if (!isCurrent()) return;
    QPointer<ClientPeer> self(this);
    const QString label = channel->label();
    // Remote channels register with the node like the handshake channel does; only a failure is
    // logged.
    m_node->registerDataChannel(channel).onSettled([self, label](const PCancelable<void>& registration) {
        if (!self || !registration.isRejected()) return;
        json::object record = self->addressRecord();
        record["label"] = str(label);
        record["error"] = errorMessage(registration.error());
        Log::error("user:connection:webrtc:channel:error", std::move(record));
    });
}

// --- restart ---------------------------------------------------------------------------------

void ClientPeer::restart() {
    // The count is not raised here; rebuild passes count + 1 to the replacement peer.
    const std::int64_t delay = restartDelayMs(m_restartCount);
    json::object record = addressRecord();
    record["attempt"] = m_restartCount + 1;
    record["delay"] = delay;
    Log::info("webrtc:ice:restart", std::move(record));
    // Closing this peer stops the timer, so no rebuild runs for a closed peer.
    m_restartTimer.start(delay, [this] { rebuild(); });
}

void ClientPeer::rebuild() {
    if (!isCurrent()) return;
    ConnectionNode* node = m_node.data();
    // Without signaling the new offer could not be sent; the session reconnects first.
    if (!node->wsConnected()) {
        Log::warn("webrtc:ice:restart:skipped", addressRecord());
        return;
    }
    const int next = m_restartCount + 1;
    // The address is copied because this peer may be deleted before the task settles.
    const QString address = m_address;
    // Replaces this peer: it is closed and deleted later, after this call returns.
    PCancelable<WebrtcPeer*> task = node->connectWebrtc();
    // The new peer is read back from the node; its raised count lengthens the delay of the next
    // restart.
    if (auto* peer = dynamic_cast<ClientPeer*>(node->peer())) peer->setRestartCount(next);
    task.onSettled([address](const PCancelable<WebrtcPeer*>& result) {
        // Cancellation, such as a replacement that was itself replaced, is not logged.
        if (!result.isRejected() || isCancelError(result.error())) return;
        Log::warn("webrtc:ice:restart:failed",
                  json::object{{"address", str(address)}, {"error", errorMessage(result.error())}});
    });
}

// --- closing and statistics ------------------------------------------------------------------

void ClientPeer::close() {
    if (m_closed) return;
    // Setting the flag first makes isCurrent false, so callbacks running from the cancel or close
    // below do nothing.
    m_closed = true;
    m_restartTimer.stop();
    m_connectTimer.stop();
    // A pending attempt ends with the null cancel value.
    m_task.cancel();
    if (m_connection) m_connection->close();
}

PCancelable<json::value> ClientPeer::stats() const {
    // A missing or closed connection reports null rather than an empty summary.
    if (!m_connection || m_connection->isClosed()) return PCancelable<json::value>::resolved(nullptr);
    json::object summary{{"connectionState", str(m_connection->connectionState())},
                         {"signalingState", str(m_connection->signalingState())}};
    if (m_node) {
        summary["iceConnectionState"] = str(m_node->iceConnectionState());
        summary["iceGatheringState"] = str(m_node->iceGatheringState());
        json::array channels;
        // One entry per channel label; the state and counters are added only when the node still
        // holds a packet channel with its data channel.
        for (const QString& label : m_node->channelLabels()) {
            PacketChannel* packets = m_node->channel(label);
            json::object ch{{"label", str(label)}};
            if (packets && packets->channel()) {
                ch["state"] = str(DataChannel::stateName(packets->channel()->state()));
                ch["bufferedAmount"] = packets->channel()->bufferedAmount();
                ch["packetsSent"] = packets->packetsSent();
                ch["packetsReceived"] = packets->packetsReceived();
                ch["bytesSent"] = packets->bytesSent();
                ch["bytesReceived"] = packets->bytesReceived();
            }
            channels.push_back(std::move(ch));
        }
        summary["channels"] = std::move(channels);
    }
    // The summary is captured by value and joined with the connection's own report under "report".
    return m_connection->getStats().then([summary](const json::value& report) {
        json::object out = summary;
        out["report"] = report;
        return json::value(std::move(out));
    });
}

}  // namespace veltra
