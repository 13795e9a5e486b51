// The peer connection of a connection candidate on webrtcbin, end to end: a coturn TURN
// server started by the test, a relay on 127.0.0.1 whose server end of the peer is a
// ServerPeer, and a ConnectionNode whose peer is built by GstWebrtcConnector. Both ends
// are relay-only, so every packet goes through TURN and only to loopback (or, for UDP,
// to the test's own network namespace).
#include "core/Config.h"
#include "session/SessionErrors.h"
#include "session/protocol/PacketChannel.h"
#include "session/support/LogCapture.h"
#include "session/support/webrtc/RelayTestServer.h"
#include "session/support/webrtc/TestNetns.h"
#include "session/support/webrtc/TurnServer.h"
#include "session/transport/ConnectionNode.h"
#include "session/webrtc/GstRuntime.h"
#include "session/webrtc/GstWebrtcConnector.h"
#include "session/webrtc/PeerConnection.h"

#include <QSignalSpy>
#include <QtTest>

using namespace veltra;
using veltra::test::LogCapture;
using veltra::test::RelayTestServer;
using veltra::test::TestNetns;
using veltra::test::TurnServer;

namespace {

// Default limit in milliseconds for the polling helpers below; tests that expect slower events
// pass their own limit instead.
constexpr int kWait = 5000;
// Time limit of a peer's handshake in these tests (GstWebrtcOptions::connectTimeoutMs).
constexpr int kConnectLimit = 2500;

// Spins the event loop in 10 ms slices until the task stops pending or the limit passes. It
// returns whether the task settled, not whether it resolved, so callers still check isResolved or
// isRejected; a timeout gives false.
template <typename T>
bool waitSettled(const PCancelable<T>& task, int ms = kWait) {
    QElapsedTimer timer;
    timer.start();
    while (task.isPending() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return task.isSettled();
}

// Same polling as waitSettled, but for any predicate. The condition is evaluated once more after
// the loop, so one that turns true during the last slice still counts.
template <typename F>
bool waitFor(F condition, int ms = kWait) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// One ICE server entry for the server end of the peer: the TURN URL for the given transport, with
// the credentials the test's TURN server was started with.
json::array iceServersFor(const TurnServer& turn, const QString& transport) {
    return json::array{json::object{{"urls", json::array{turn.url(transport).toStdString()}},
                                    {"username", turn.options().user.toStdString()},
                                    {"credential", turn.options().password.toStdString()}}};
}

// The relay's TURN servers as the client reads them from CONFIG.
void configureRelay(const TurnServer& turn, const QString& transport, const QString& password = QString()) {
    // An empty password means the server's real one. The wrong-credentials case passes another, so
    // only the node's TURN login fails while the server end, configured by relayOnlyServer, keeps
    // the right credentials.
    Config::overrideForTesting(json::object{
        {"remoteServerBaseAddresses", json::array{turn.url(transport).toStdString()}},
        {"remoteServerIceConfig",
         json::object{{"username", turn.options().user.toStdString()},
                      {"credential", (password.isEmpty() ? turn.options().password : password).toStdString()}}}});
}

// Peers built by this connector use relay candidates only and give up a handshake after
// kConnectLimit ms, which bounds how long the failure tests wait for a rejection.
std::shared_ptr<GstWebrtcConnector> relayOnlyConnector() {
    GstWebrtcOptions options;
    options.iceTransportPolicy = QStringLiteral("relay");
    options.connectTimeoutMs = kConnectLimit;
    return std::make_shared<GstWebrtcConnector>(options);
}

// Deterministic bytes. i*7 alone repeats every 256 bytes; the i/251 term shifts the pattern every
// 251 bytes, so chunks of a long payload that arrive misplaced will not compare equal. For
// example, byte 300 is (2100 + 1) & 0xFF = 53.
QByteArray patternBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

}  // namespace

// Each test builds its own TURN server, relay and node through the helpers below; cleanup()
// destroys them in the order tearDown needs.
class TestWebrtc : public QObject {
    Q_OBJECT

    std::unique_ptr<TurnServer> m_turn;
    // Holds the server end of the peer and records the commands, requests and offers it received,
    // which the tests compare against what the node sent.
    std::unique_ptr<RelayTestServer> m_relay;
    // The node under test, pointed at the relay's URL; its peers come from relayOnlyConnector.
    std::unique_ptr<ConnectionNode> m_node;

    // Replaces any earlier server; the result is whether the server process started.
    bool startTurn(TurnServer::Options options = {}) {
        m_turn = std::make_unique<TurnServer>();
        return m_turn->start(std::move(options));
    }

    // TCP by default, matching the URL that connectSession configures for the node, so both ends
    // reach the same TURN listener.
    ServerPeer::Options relayOnlyServer(const QString& transport = QStringLiteral("tcp")) const {
        ServerPeer::Options options;
        options.iceServers = iceServersFor(*m_turn, transport);
        options.iceTransportPolicy = QStringLiteral("relay");
        return options;
    }

    // The node's signaling socket, open on a new relay.
    bool openSignaling(ServerPeer::Options serverOptions) {
        // The relay is created first because the node needs its URL. The connector is set before
        // connect() so that any peer the node builds uses the relay-only options.
        m_relay = std::make_unique<RelayTestServer>(std::move(serverOptions));
        m_node = std::make_unique<ConnectionNode>(m_relay->url(), QStringLiteral("PROJECT"));
        m_node->setWebrtcConnector(relayOnlyConnector());
        auto signaling = m_node->connect();
        // True only when the signaling promise settled, resolved, and the node reports its
        // WebSocket connected.
        return waitSettled(signaling) && signaling.isResolved() && m_node->wsConnected();
    }

    // Builds the peer and waits for the main channel.
    bool connectPeer() {
        auto peer = m_node->connectWebrtc();
        // A resolved peer is not enough: the main channel can open later or never (see the test
        // that turns openMainChannel off), so webrtcConnected is awaited separately.
        return waitSettled(peer) && peer.isResolved() && peer.value() && waitFor([this] { return m_node->webrtcConnected(); });
    }

    // A relay-only session over TCP TURN on loopback, main channel open.
    bool connectSession() {
        // Returns early when the TURN server cannot start, so the caller's QVERIFY fails there
        // instead of at a later wait.
        if (!startTurn()) return false;
        configureRelay(*m_turn, QStringLiteral("tcp"));
        return openSignaling(relayOnlyServer()) && connectPeer();
    }

    // The node chooses the data channel or the WebSocket for each command; the relay's rtcCommands
    // and wsCommands show which one carried it.
    PCancelable<Reply> request(const std::string& cmd, const Payload& payload = {}) { return m_node->sendCommand(cmd, payload); }

    // Node and relay first, so that their peers release their allocations while the TURN
    // server still runs (the release is sent at once; its answers are not awaited).
    void tearDown() {
        m_node.reset();
        m_relay.reset();
        // One pass of the event loop lets work posted while the node and relay were destroyed run
        // before the TURN server stops.
        QCoreApplication::processEvents();
        m_turn.reset();
        // Drops the configuration overrides, so the next test starts with none.
        Config::resetForTesting();
    }

private Q_SLOTS:
    void initTestCase() {
        // The whole case is skipped, not failed, when the TURN server binary or GStreamer's webrtc
        // support is missing; why carries the reason ensureGstWebrtc gives.
        if (!TurnServer::available()) QSKIP("coturn's turnserver is not installed");
        QString why;
        if (!ensureGstWebrtc(&why)) QSKIP(qPrintable(why));
    }

    // QtTest calls cleanup after every test function, failed ones included, so no server, relay or
    // node outlives its test.
    void cleanup() { tearDown(); }

    // Runs once after all tests; the 12000 ms limit leaves room for several peers closing one
    // after another.
    void cleanupTestCase() {
        // Closed peers finish releasing their ICE agents (about 2 s) before the process ends.
        QVERIFY(waitFor([] { return PeerConnection::closingCount() == 0; }, 12000));
    }

    // Checks the node after a first connect: one webrtcConnect signal, a log line that hides the
    // TURN password, the stored ICE servers, the connection states and both channel labels.
    void connectingStoresTheConfigurationAndAnnouncesTheChannel() {
        LogCapture logs;
        QVERIFY(startTurn());
        configureRelay(*m_turn, QStringLiteral("tcp"));
        QVERIFY(openSignaling(relayOnlyServer()));
        // Attached after signaling opened, so the spy counts only the peer's connect.
        QSignalSpy connected(m_node.get(), &ConnectionNode::webrtcConnect);
        QVERIFY(connectPeer());

        QCOMPARE(connected.count(), 1);
        QVERIFY(logs.has("webrtc:connect"));
        // The stored configuration carries the password, yet the connect log line must not.
        QVERIFY2(logs.line("webrtc:connect").find(m_turn->options().password.toStdString()) == std::string::npos,
                 "the TURN password was logged");
        const json::array& servers = m_node->data().webrtcConfig.at("iceServers").as_array();
        QCOMPARE(servers.size(), std::size_t(3));
        QCOMPARE(servers[0].at("urls"), json::value(json::array{m_turn->url("tcp").toStdString()}));
        QCOMPARE(servers[1].at("urls"), json::value(json::array{"turn:127.0.0.1"}));
        QCOMPARE(servers[2].at("urls"), json::value(json::array{"stun:127.0.0.1"}));
        QCOMPARE(m_node->peerConnectionState(), QStringLiteral("connected"));
        QCOMPARE(m_node->iceConnectionState(), QStringLiteral("connected"));
        QCOMPARE(m_node->iceGatheringState(), QStringLiteral("complete"));
        // "client" is the channel the handshake opens and "data" the main one, as the test with
        // openMainChannel off shows.
        QCOMPARE(m_node->channelLabels(), (QStringList{"client", "data"}));
    }

    // Rows name payload shapes by number; the switch in the test builds each one.
    void everyPacketKindTravelsBothWays_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("single") << 0;
        QTest::newRow("json of several packets") << 1;
        QTest::newRow("mixed") << 2;
        QTest::newRow("binary") << 3;
    }
    // Echoes one payload over the data channel and checks that it reached the relay and came back
    // unchanged, and how many packets each way it took.
    void everyPacketKindTravelsBothWays() {
        QFETCH(int, kind);
        QVERIFY(connectSession());
        Payload payload;
        switch (kind) {
        case 0: payload = json::object{{"component", "light-1"}, {"value", true}}; break;
        // About 50 KB of text, too large for one packet.
        case 1: payload = json::object{{"text", std::string(50000, 'x') + "\xC3\xA9\xF0\x9F\x92\xA1"}}; break;
        // A record whose JSON part travels together with a 40000-byte binary member.
        case 2: payload = Payload::record(json::object{{"name", "picture"}}, {{"blob", patternBytes(40000)}}); break;
        case 3: payload = Payload::fromBytes(patternBytes(40000)); break;
        }
        PacketChannel* main = m_node->mainChannel();
        // Read as deltas, so packets counted before this request do not count.
        const qint64 sentBefore = main->packetsSent();
        const qint64 receivedBefore = main->packetsReceived();

        auto reply = request("echo", payload);
        QVERIFY(waitSettled(reply));
        QVERIFY(reply.isResolved());
        const Reply& answer = reply.value();
        QVERIFY(!answer.isError());
        // Only the data channel carried the request; the WebSocket saw no command at all.
        QCOMPARE(m_relay->rtcCommands(), std::vector<std::string>{"echo"});
        QVERIFY(m_relay->wsCommands().empty());

        // The last request the relay received, compared with what was sent.
        const Message& arrived = m_relay->rtcRequests().back();
        if (kind == 3) {
            QCOMPARE(arrived.bytes.value_or(QByteArray()), *payload.bytes);
            QCOMPARE(answer.bytes(), *payload.bytes);
        } else {
            QCOMPARE(arrived.data, payload.json);
            QCOMPARE(answer.data(), payload.json);
        }
        // A mixed record also delivers its binary member as the message's bytes, both on arrival
        // and in the reply, besides the JSON compared above.
        if (kind == 2) {
            QCOMPARE(arrived.bytes.value_or(QByteArray()), payload.byteMembers.front().second);
            QCOMPARE(answer.bytes(), payload.byteMembers.front().second);
        }
        // A single packet each way, or a header with its continuation packets.
        const qint64 sent = main->packetsSent() - sentBefore;
        const qint64 received = main->packetsReceived() - receivedBefore;
        if (kind == 0) {
            QCOMPARE(sent, 1);
            QCOMPARE(received, 1);
        } else {
            // Each large payload needs at least four packets each way: a header and its
            // continuation packets.
            QVERIFY2(sent >= 4 && received >= 4, qPrintable(QStringLiteral("%1 sent, %2 received").arg(sent).arg(received)));
        }
    }

    // Sends 1000 requests without waiting between them and checks that the relay received them in
    // sending order and that the replies settled in that same order.
    void aThousandMessagesArriveInOrder() {
        QVERIFY(connectSession());
        constexpr int kCount = 1000;
        std::vector<int> answered;
        std::vector<PCancelable<Reply>> replies;
        for (int i = 0; i < kCount; ++i) {
            replies.push_back(request("sequence", json::object{{"n", i}, {"pad", std::string(200, 'p')}}));
            // Pushes each resolved reply's n in the order replies settle; a rejected reply adds
            // nothing, so the count check below catches it.
            replies.back().onSettled([&answered](const PCancelable<Reply>& r) {
                if (r.isResolved()) answered.push_back(int(r.value().data().at("n").as_int64()));
            });
        }
        // A thousand requests of about 200 bytes each get 15000 ms instead of kWait.
        QVERIFY(waitFor([&] { return int(answered.size()) == kCount; }, 15000));
        QCOMPARE(int(m_relay->rtcRequests().size()), kCount);
        for (int i = 0; i < kCount; ++i) {
            QCOMPARE(m_relay->rtcRequests()[std::size_t(i)].data.at("n").as_int64(), std::int64_t(i));
            QCOMPARE(answered[std::size_t(i)], i);
        }
    }

    // Reads the statistics of a connected node, then checks that a node without a peer yields
    // null.
    void statisticsOfTheActivePeer() {
        QVERIFY(connectSession());
        auto stats = sessionWebrtcStats(*m_node);
        QVERIFY(waitSettled(stats));
        QVERIFY(stats.isResolved());
        const json::object& record = stats.value().as_object();
        QCOMPARE(record.at("connectionState"), json::value("connected"));
        QCOMPARE(record.at("iceConnectionState"), json::value("connected"));
        // Two channels, client and data.
        QCOMPARE(record.at("channels").as_array().size(), std::size_t(2));
        QVERIFY(record.at("report").is_object() && !record.at("report").as_object().empty());

        // Nothing listens on port 1 of loopback and this node never connects, so it has no peer;
        // its statistics resolve at once with null, without any wait.
        auto none = sessionWebrtcStats(ConnectionNode(QStringLiteral("ws://127.0.0.1:1"), "P"));
        QVERIFY(none.isResolved());
        QVERIFY(none.value().is_null());
    }

    // After the server closes the main channel, the node drops it and sends later requests over
    // the WebSocket.
    void dyingDataChannelFallsBackToTheWebsocket() {
        LogCapture logs;
        QVERIFY(connectSession());
        QSignalSpy lost(m_node.get(), &ConnectionNode::webrtcDisconnect);
        // Only the main channel closes; the peer and the WebSocket stay up.
        m_relay->peer()->closeMainChannel();
        QVERIFY(waitFor([&] { return lost.count() > 0; }));
        QVERIFY(!m_node->webrtcConnected());
        QCOMPARE(m_node->mainChannel(), nullptr);
        QVERIFY(m_node->wsConnected());

        auto reply = request("componentRead", json::object{{"component", "c1"}});
        QVERIFY(waitSettled(reply));
        QVERIFY(reply.isResolved());
        // The relay's WebSocket answer carries back the request's payload.
        QCOMPARE(reply.value().data(), json::value(json::object{{"component", "c1"}}));
        QCOMPARE(m_relay->wsCommands(), std::vector<std::string>{"componentRead"});
        QVERIFY(m_relay->rtcCommands().empty());
    }

    // Stopping the TURN server fails the relay-only peer; once a server runs again on the same
    // port, the node connects again without help from the test.
    void restartedTurnServerBringsTheChannelBack() {
        LogCapture logs;
        QVERIFY(connectSession());
        QSignalSpy lost(m_node.get(), &ConnectionNode::webrtcDisconnect);
        QSignalSpy back(m_node.get(), &ConnectionNode::webrtcConnect);
        // Kept because the node's configured TURN URL names this port, so the new server must
        // listen on it.
        const quint16 port = m_turn->port();
        m_turn->stop();
        // A lost TCP relay fails the peer at once; the peer is rebuilt instead of
        // restarting ICE, and rebuilt again once the server is back.
        QVERIFY(waitFor([&] { return lost.count() > 0; }));
        QVERIFY(waitFor([&] { return logs.has("webrtc:ice:restart"); }));
        QVERIFY(!m_node->webrtcConnected());
        TurnServer::Options options;
        options.port = port;
        QVERIFY(m_turn->start(options));
        // 10000 ms, room for more than one rebuild while each attempt can run up to kConnectLimit.
        QVERIFY(waitFor([&] { return m_node->webrtcConnected(); }, 4 * kConnectLimit));
        // Exactly one webrtcConnect for the reconnect, however many rebuilds failed before it.
        QCOMPARE(back.count(), 1);
        // Each rebuild sends a new offer, so there is at least the first offer and one after the
        // restart.
        QVERIFY(m_relay->offers() >= 2);

        auto reply = request("afterRestart");
        QVERIFY(waitSettled(reply));
        QVERIFY(reply.isResolved());
        QCOMPARE(m_relay->rtcCommands(), std::vector<std::string>{"afterRestart"});
    }

    // With wsOnly set the node builds no peer and stores no configuration; the unreachable URL
    // shows that no signaling is needed to reach that result.
    void wsOnlyBuildsNoPeer() {
        LogCapture logs;
        Config::overrideForTesting(json::object{{"wsOnly", true}});
        ConnectionNode node(QStringLiteral("ws://127.0.0.1:1"), QStringLiteral("PROJECT"));
        node.setWebrtcConnector(relayOnlyConnector());
        // Resolves at once with a null peer, without waiting.
        auto peer = node.connectWebrtc();
        QVERIFY(peer.isResolved());
        QCOMPARE(peer.value(), nullptr);
        QCOMPARE(node.peer(), nullptr);
        QVERIFY(node.data().webrtcConfig.is_null());
        QVERIFY(!logs.has("webrtc:connect"));
    }

    // Sends signaling records the node must reject and checks that each is logged and leaves the
    // connected peer untouched.
    void malformedSignalingIsLoggedAndDropped() {
        LogCapture logs;
        QVERIFY(startTurn());
        configureRelay(*m_turn, QStringLiteral("tcp"));
        QVERIFY(openSignaling(relayOnlyServer()));
        // A well-formed relay candidate, so later rejections come from the index or the ufrag and
        // not from the line.
        const std::string validCandidate = "candidate:1 1 UDP 2015363327 127.0.0.1 50000 typ relay";
        // A signaling record whose member is the JSON text of record.
        auto signaling = [](const char* member, const json::object& record) {
            // The member's value is the record serialized as a JSON string, not a nested object.
            return QString::fromStdString(json::serialize(json::object{{member, json::serialize(record)}}));
        };
        auto peer = m_node->connectWebrtc();
        // Before the server's answer: the peer has no remote description yet.
        m_relay->sendRaw(signaling("candidate", {{"candidate", validCandidate}, {"sdpMLineIndex", 0}}));
        QVERIFY(waitFor([&] { return logs.has("ws:message:candidate:description:empty"); }));
        QVERIFY(waitSettled(peer) && peer.isResolved());
        QVERIFY(waitFor([&] { return m_node->webrtcConnected(); }));

        // Both are refused: the first by its SDP text, the second by its type; the log count must
        // reach 2.
        m_relay->sendRaw(signaling("description", {{"type", "offer"}, {"sdp", "not sdp"}}));
        m_relay->sendRaw(signaling("description", {{"type", "surprise"}, {"sdp", "v=0"}}));
        QVERIFY(waitFor([&] { return logs.count("user:connection:webrtc:sdp:remote:failed") == 2; }));

        // A candidate line that fails to parse, then a valid line for m-line index 7; each logs an
        // error.
        m_relay->sendRaw(signaling("candidate", {{"candidate", "candidate:garbage"}, {"sdpMLineIndex", 0}}));
        m_relay->sendRaw(signaling("candidate", {{"candidate", validCandidate}, {"sdpMLineIndex", 7}}));
        QVERIFY(waitFor([&] { return logs.count("ws:message:candidate:error") == 2; }));
        // A usernameFragment that differs from the current one marks the candidate stale.
        m_relay->sendRaw(signaling("candidate", {{"candidate", validCandidate}, {"sdpMLineIndex", 0}, {"usernameFragment", "old"}}));
        QVERIFY(waitFor([&] { return logs.has("ws:message:candidate:stale"); }));

        // None of it disturbed the peer.
        QVERIFY(m_node->webrtcConnected());
        auto reply = request("stillThere");
        QVERIFY(waitSettled(reply) && reply.isResolved());
        QCOMPARE(m_relay->rtcCommands(), std::vector<std::string>{"stillThere"});
        // Still the first offer only: none of the bad records caused a rebuild.
        QCOMPARE(m_relay->offers(), 1);
    }

    // The server end never opens the main channel: the peer connects, but the node keeps sending
    // requests over the WebSocket.
    void serverThatNeverOpensTheMainChannelLeavesRequestsOnTheWebsocket() {
        QVERIFY(startTurn());
        configureRelay(*m_turn, QStringLiteral("tcp"));
        ServerPeer::Options options = relayOnlyServer();
        options.openMainChannel = false;
        QVERIFY(openSignaling(options));
        // The handshake channel opens; the main channel never does.
        auto peer = m_node->connectWebrtc();
        QVERIFY(waitSettled(peer) && peer.isResolved());
        QCOMPARE(m_node->peerConnectionState(), QStringLiteral("connected"));
        // Gives a late main channel 200 ms to appear before the labels are read.
        QTest::qWait(200);
        QCOMPARE(m_node->channelLabels(), QStringList{"client"});
        QVERIFY(!m_node->webrtcConnected());
        auto reply = request("viaSocket");
        QVERIFY(waitSettled(reply) && reply.isResolved());
        QCOMPARE(m_relay->wsCommands(), std::vector<std::string>{"viaSocket"});
    }

    // The node's TURN password is wrong, or the TURN server stops after the first offer.
    void peerFailingBeforeItConnectsFailsTheAttempt_data() {
        QTest::addColumn<bool>("wrongPassword");
        QTest::newRow("TURN refuses the credentials") << true;
        QTest::newRow("TURN server gone during the offer") << false;
    }
    // Either way the connect promise rejects with WebrtcConnectionError, no webrtcConnect is
    // emitted, and requests keep using the WebSocket.
    void peerFailingBeforeItConnectsFailsTheAttempt() {
        QFETCH(bool, wrongPassword);
        LogCapture logs;
        QVERIFY(startTurn());
        // Only the node's credentials change; the server end keeps the right ones.
        configureRelay(*m_turn, QStringLiteral("tcp"), wrongPassword ? QStringLiteral("wrong") : QString());
        QVERIFY(openSignaling(relayOnlyServer()));
        QSignalSpy connected(m_node.get(), &ConnectionNode::webrtcConnect);
        auto peer = m_node->connectWebrtc();
        if (!wrongPassword) {
            // Stopped only once an offer exists, so the failure happens during the handshake and
            // not before it starts.
            QVERIFY(waitFor([&] { return m_relay->offers() > 0; }));
            m_turn->stop();
        }
        // Requests keep flowing over the WebSocket meanwhile.
        auto reply = request("meanwhile");
        QVERIFY(waitSettled(reply) && reply.isResolved());
        QCOMPARE(m_relay->wsCommands(), std::vector<std::string>{"meanwhile"});

        // Two connect limits, 5000 ms, for the handshake to fail or time out.
        QVERIFY(waitSettled(peer, 2 * kConnectLimit));
        QVERIFY(peer.isRejected());
        // Rethrown to check its type: WebrtcConnectionError passes, any other std::exception fails
        // the test with its message.
        try {
            std::rethrow_exception(peer.error());
        } catch (const WebrtcConnectionError&) {
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QCOMPARE(connected.count(), 0);
        QVERIFY(!m_node->webrtcConnected());
        QVERIFY(m_node->wsConnected());
    }

    // Clearing the peer removes it and its channels from the node and releases the TURN
    // allocations of both ends.
    void clearingReleasesTheRelayAllocations() {
        QVERIFY(connectSession());
        // Baseline, so releases logged before clearing are not counted.
        const int releasedBefore = m_turn->log().count(QLatin1String("lifetime=0"));
        m_node->clearWebrtc();
        QCOMPARE(m_node->peer(), nullptr);
        QVERIFY(m_node->channelLabels().isEmpty());
        // The peer, its channels and their packet channels go with the next turn of the
        // event loop; nothing of them stays on the node.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_node->findChildren<PacketChannel*>().isEmpty());
        QVERIFY(m_node->findChildren<PeerConnection*>().isEmpty());
        // Both ends' allocations in use are refreshed with lifetime 0 (released).
        QVERIFY(waitFor([&] { return m_turn->log().count(QLatin1String("lifetime=0")) >= releasedBefore + 1; }));
        // Destroying the relay closes the server end's peer, whose release is the second one.
        m_relay.reset();
        QVERIFY(waitFor([&] { return m_turn->log().count(QLatin1String("lifetime=0")) >= releasedBefore + 2; }));
    }

    // Runs the TURN server on UDP inside a network namespace, so UDP relay traffic never leaves
    // the test's own namespace.
    void udpRelayInsideATestNamespace() {
        TestNetns netns;
        QString why;
        // Without a namespace the test is skipped with the reason create() gives.
        if (!netns.create(&why)) QSKIP(qPrintable(why));
        TurnServer::Options options;
        options.address = netns.innerAddress();
        options.port = 3478;
        // Starting the server through the namespace's exec prefix makes it bind inside the
        // namespace at innerAddress.
        options.prefix = netns.execPrefix();
        QVERIFY(startTurn(options));
        configureRelay(*m_turn, QStringLiteral("udp"));
        QVERIFY(openSignaling(relayOnlyServer(QStringLiteral("udp"))));
        QVERIFY(connectPeer());
        auto reply = request("overUdp", Payload::fromBytes(patternBytes(20000)));
        QVERIFY(waitSettled(reply) && reply.isResolved());
        // 20000 bytes must come back byte for byte over the UDP relay.
        QCOMPARE(reply.value().bytes(), patternBytes(20000));
        QCOMPARE(m_relay->rtcCommands(), std::vector<std::string>{"overUdp"});
        // The TURN server's log must mention UDP.
        QVERIFY(m_turn->log().contains(QLatin1String("UDP")));
        // netns is a local and is destroyed when this function returns, before cleanup() would
        // run, so the teardown happens here.
        tearDown();  // while the namespace still exists
    }
};

// Runs the tests under a QCoreApplication; nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestWebrtc)
#include "test_webrtc.moc"
