// ConnectionNode's signaling socket against a real WebSocket server on loopback: the
// first message, later serverConnected changes, descriptions and candidates for the
// peer, malformed input, closing and clearing.
#include "core/Clock.h"
#include "core/Config.h"
#include "session/SessionErrors.h"
#include "session/support/LogCapture.h"
#include "session/support/WsTestServer.h"
#include "session/transport/ConnectionNode.h"

#include <QSignalSpy>
#include <QtTest>

using namespace veltra;
using veltra::test::LogCapture;
using veltra::test::WsTestServer;

namespace {

// Upper bound in milliseconds for the QTRY waits on real loopback socket traffic.
constexpr int kWait = 5000;

// A peer that only records what signaling hands it.
class RecordingPeer : public WebrtcPeer {
public:
    // The parsed JSON is stored, so tests compare against the object they serialized rather than
    // the string that went over the socket.
    void applyRemoteDescription(const json::value& description) override { descriptions.push_back(description); }
    void addRemoteCandidate(const json::value& candidate) override { candidates.push_back(candidate); }
    // Counting closes lets a test check that clearWebrtc closes the peer exactly once.
    void close() override { ++closes; }
    std::vector<json::value> descriptions;
    std::vector<json::value> candidates;
    int closes = 0;
};

// Installs a RecordingPeer and leaves the handshake pending until the test settles it.
class ManualConnector : public WebrtcConnector {
public:
    // The peer is installed on the node before returning, so node.peer() matches right after the
    // call. The stored task is never settled here, so connectWebrtc stays pending until the test
    // clears it.
    PCancelable<WebrtcPeer*> connect(ConnectionNode& node) override {
        ++calls;
        peer = new RecordingPeer;
        node.setPeer(peer);
        return task;
    }
    int calls = 0;
    RecordingPeer* peer = nullptr;
    PCancelable<WebrtcPeer*> task;
};

// The task's error is converted to a QString so that QCOMPARE failures print readable text.
QString failureText(const PCancelable<std::optional<bool>>& task) {
    return QString::fromStdString(errorMessage(task.error()));
}

}  // namespace

class TestConnectionNode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row names what the server sends first, and the node either resolves with that boolean
    // or rejects with the given text. "{url}" is replaced later because the socket URL holds a
    // port chosen at run time.
    void firstMessageDecidesTheOutcome_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");  // "true", "false" or the failure text

        using F = WsTestServer::FirstMessage;
        QTest::newRow("text true") << int(F::ServerConnected) << QString() << "true";
        QTest::newRow("text false") << int(F::ServerAbsent) << QString() << "false";
        QTest::newRow("boolean true") << int(F::Custom) << R"({"serverConnected":true})" << "true";
        // A non-true value is still a valid answer and resolves false, while a list is rejected
        // even though the object inside it has the flag.
        QTest::newRow("other text") << int(F::Custom) << R"({"serverConnected":"yes"})" << "false";
        QTest::newRow("not JSON") << int(F::Garbage) << QString() << "Invalid first message!";
        QTest::newRow("JSON list") << int(F::Custom) << R"([{"serverConnected":"true"}])" << "Invalid first message!";
        QTest::newRow("no flag") << int(F::NoFlag) << QString() << "Invalid first message!";
        // A server that closes before sending anything gives the connection-failure text, not the
        // invalid-message text.
        QTest::newRow("closed first") << int(F::Close) << QString() << "Failed to connect to {url}";
    }
    void firstMessageDecidesTheOutcome() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        ScopedVirtualClock virtualClock;
        WsTestServer server;
        if (kind == int(WsTestServer::FirstMessage::Custom))
            server.setFirstText(text);
        else
            server.setFirstMessage(WsTestServer::FirstMessage(kind));
        ConnectionNode node(server.url(), QStringLiteral("P1"));
        // socketUrl is the base URL with the peer id appended after one slash.
        QCOMPARE(node.socketUrl(), server.url() + QStringLiteral("/P1"));

        auto task = node.connect();
        QTRY_VERIFY_WITH_TIMEOUT(task.isSettled(), kWait);
        // Exactly one connection is made on path /P1, including the failing rows, so a failure is
        // not retried.
        QCOMPARE(server.paths(), QStringList{QStringLiteral("/P1")});
        if (expected == QLatin1String("true") || expected == QLatin1String("false")) {
            const bool connected = expected == QLatin1String("true");
            QVERIFY(task.isResolved());
            QCOMPARE(task.value(), std::optional<bool>(connected));
            QCOMPARE(node.serverConnected(), std::optional<bool>(connected));
            QCOMPARE(node.serverWasConnected(), connected);
            QCOMPARE(node.wsConnected(), connected);
        } else {
            QVERIFY(task.isRejected());
            QCOMPARE(failureText(task), QString(expected).replace(QStringLiteral("{url}"), node.socketUrl()));
            // On rejection neither wsConnected nor serverWasConnected is set.
            QVERIFY(!node.wsConnected());
            QVERIFY(!node.serverWasConnected());
        }
    }

    void refusedSocketFails() {
        ScopedVirtualClock virtualClock;
        LogCapture logs;
        // The base URL ends in "/", and the check on the next line shows the node does not double
        // the slash before the peer id.
        ConnectionNode node(QStringLiteral("ws://127.0.0.1:%1/").arg(WsTestServer::unusedPort()), QStringLiteral("P"));
        QVERIFY(node.socketUrl().endsWith(QLatin1String("/P")) && !node.socketUrl().contains(QLatin1String("//P")));
        auto task = node.connect();
        QTRY_VERIFY_WITH_TIMEOUT(task.isSettled(), kWait);
        QVERIFY(task.isRejected());
        QCOMPARE(failureText(task), QStringLiteral("Failed to connect to ") + node.socketUrl());
        // A refused socket leaves serverConnected at false rather than unset, and logs "ws:fail"
        // once.
        QCOMPARE(node.serverConnected(), std::optional<bool>(false));
        QCOMPARE(logs.count("ws:fail"), 1);
    }

    void cancellingClearsTheSocketAndYieldsNull() {
        ScopedVirtualClock virtualClock;
        WsTestServer server;
        // The server sends no first message, so the task stays pending. Waiting for one open
        // client makes sure the cancel hits an open socket.
        server.setFirstMessage(WsTestServer::FirstMessage::Nothing);
        ConnectionNode node(server.url(), QStringLiteral("P"));
        auto task = node.connect();
        QTRY_COMPARE_WITH_TIMEOUT(server.openClients(), 1, kWait);
        // Cancelling resolves with nullopt instead of rejecting, drops the socket and unsets
        // serverConnected; the server then sees the client go.
        QVERIFY(task.cancel());
        QVERIFY(task.isResolved());
        QCOMPARE(task.value(), std::nullopt);
        QCOMPARE(node.ws(), nullptr);
        QCOMPARE(node.serverConnected(), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(server.openClients(), 0, kWait);
    }

    void clearWebsocketClosesWithDisconnectAndCancelsTask() {
        ScopedVirtualClock virtualClock;
        WsTestServer server;
        ConnectionNode node(server.url(), QStringLiteral("P"));
        QSignalSpy lost(&node, &ConnectionNode::signalingDisconnect);
        auto task = node.connect();
        QTRY_VERIFY_WITH_TIMEOUT(task.isSettled(), kWait);
        QVERIFY(node.wsConnected());

        // Clearing closes with code 1000 and reason "disconnect" and unsets serverConnected, but
        // serverWasConnected stays true.
        node.clearWebsocket();
        QCOMPARE(node.ws(), nullptr);
        QCOMPARE(node.serverConnected(), std::nullopt);
        QVERIFY(node.serverWasConnected());
        QTRY_COMPARE_WITH_TIMEOUT(server.closes().size(), std::size_t(1), kWait);
        QCOMPARE(server.closes().front().first, 1000);
        QCOMPARE(server.closes().front().second, QStringLiteral("disconnect"));
        // Clearing on purpose is no signaling loss.
        QCOMPARE(lost.count(), 0);

        // A new connect replaces nothing that is still alive and works again.
        auto again = node.connect();
        QTRY_VERIFY_WITH_TIMEOUT(again.isSettled(), kWait);
        QCOMPARE(again.value(), std::optional<bool>(true));
    }

    // The first message reports the server absent, and later serverConnected pushes from the
    // server change the node's state. The Qt signals and the node's event hub both receive each
    // change, in the same order.
    void serverConnectedChangesRaiseEvents() {
        ScopedVirtualClock virtualClock;
        WsTestServer server;
        server.setFirstMessage(WsTestServer::FirstMessage::ServerAbsent);
        ConnectionNode node(server.url(), QStringLiteral("P"));
        QSignalSpy reconnects(&node, &ConnectionNode::serverReconnect);
        QSignalSpy disconnects(&node, &ConnectionNode::serverDisconnect);
        std::vector<std::string> hubEvents;
        node.events().on("serverReconnect", [&](const json::value&) { hubEvents.push_back("serverReconnect"); });
        node.events().on("serverDisconnect", [&](const json::value&) { hubEvents.push_back("serverDisconnect"); });

        auto task = node.connect();
        QTRY_VERIFY_WITH_TIMEOUT(task.isSettled(), kWait);
        QVERIFY(!node.serverWasConnected());

        server.setServerConnected(true);
        QTRY_COMPARE_WITH_TIMEOUT(reconnects.count(), 1, kWait);
        // The reconnect signal carries the base server URL, not the socket URL with the peer id.
        QCOMPARE(reconnects.front().front().toString(), server.url());
        QVERIFY(node.serverWasConnected());
        QVERIFY(node.wsConnected());

        // Only changes raise events: the repeated true adds no second reconnect.
        server.setServerConnected(true);  // unchanged: no event
        server.setServerConnected(false);
        QTRY_COMPARE_WITH_TIMEOUT(disconnects.count(), 1, kWait);
        QCOMPARE(reconnects.count(), 1);
        // A server disconnect clears wsConnected but keeps serverWasConnected, which records that
        // the server was seen at least once.
        QVERIFY(!node.wsConnected());
        QVERIFY(node.serverWasConnected());
        QCOMPARE(hubEvents, (std::vector<std::string>{"serverReconnect", "serverDisconnect"}));
    }

    void laterCloseReportsSignalingDisconnect() {
        ScopedVirtualClock virtualClock;
        LogCapture logs;
        WsTestServer server;
        ConnectionNode node(server.url(), QStringLiteral("P"));
        QSignalSpy opened(&node, &ConnectionNode::signalingConnect);
        QSignalSpy lost(&node, &ConnectionNode::signalingDisconnect);
        auto task = node.connect();
        QTRY_VERIFY_WITH_TIMEOUT(task.isSettled(), kWait);
        QCOMPARE(opened.count(), 1);

        // A close started by the server after a successful connect emits signalingDisconnect,
        // unlike clearWebsocket.
        server.closeClients();
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kWait);
        QCOMPARE(lost.front().at(1).toString(), QString());  // a close, not an error
        QCOMPARE(node.serverConnected(), std::optional<bool>(false));
        QVERIFY(!node.wsConnected());
        QVERIFY(logs.has("user:connection:ws:closed"));
        // The short wait checks that the close is reported only once.
        QTest::qWait(50);
        QCOMPARE(lost.count(), 1);
    }

    void descriptionsAndCandidatesGoToThePeer() {
        ScopedVirtualClock virtualClock;
        LogCapture logs;
        WsTestServer server;
        ConnectionNode node(server.url(), QStringLiteral("P"));
        auto task = node.connect();
        QTRY_VERIFY_WITH_TIMEOUT(task.isSettled(), kWait);

        const json::object offer{{"type", "offer"}, {"sdp", "v=0"}};
        const json::object candidate{{"candidate", "candidate:1 1 udp 1 10.0.0.1 9 typ host"}, {"sdpMid", "0"}};
        // These messages arrive before any peer exists, so they are logged as no-peer and dropped.
        server.send(json::object{{"description", json::serialize(offer)}});
        server.send(json::object{{"candidate", json::serialize(candidate)}});
        QTRY_VERIFY_WITH_TIMEOUT(logs.has("ws:message:candidate:no-peer"), kWait);
        QVERIFY(logs.has("ws:message:description:no-peer"));

        auto* peer = new RecordingPeer;
        node.setPeer(peer);
        server.send(json::object{{"description", json::serialize(offer)}});
        server.send(json::object{{"candidate", json::serialize(candidate)}});
        // Three empty forms follow: empty text, JSON null and an object with an empty candidate.
        // All three are logged as empty and never reach the peer. Messages on one socket arrive in
        // order, so waiting for the third empty log means the earlier messages were handled.
        server.send(json::object{{"candidate", ""}});
        server.send(json::object{{"candidate", nullptr}});
        server.send(json::object{{"candidate", R"({"candidate":""})"}});
        QTRY_COMPARE_WITH_TIMEOUT(logs.count("ws:message:candidate:empty"), 3, kWait);
        // Only one description and one candidate reach the peer although two of each were sent, so
        // messages dropped before setPeer are not replayed.
        QCOMPARE(peer->descriptions.size(), std::size_t(1));
        QCOMPARE(peer->descriptions.front(), json::value(offer));
        QCOMPARE(peer->candidates.size(), std::size_t(1));
        QCOMPARE(peer->candidates.front(), json::value(candidate));

        // The peer sends its own signaling back over the socket.
        QVERIFY(node.sendSignaling(json::object{{"description", R"({"type":"answer"})"}}));
        QTRY_COMPARE_WITH_TIMEOUT(server.signaling().size(), std::size_t(1), kWait);

        // QPointer needs a QObject, so RecordingPeer is one through WebrtcPeer. Its deletion is
        // awaited with QTRY, so it may come later from the event loop rather than inside
        // clearWebrtc.
        QPointer<RecordingPeer> alive(peer);
        node.clearWebrtc();
        QCOMPARE(node.peer(), nullptr);
        QCOMPARE(peer->closes, 1);
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), kWait);
    }

    void malformedSignalingIsLoggedAndDropped() {
        ScopedVirtualClock virtualClock;
        LogCapture logs;
        WsTestServer server;
        ConnectionNode node(server.url(), QStringLiteral("P"));
        std::vector<std::string> received;
        // Each malformed message below is logged under its own key and dropped. Waiting for the
        // valid broadcast on the listener works because it is sent last on the same socket.
        node.listenMessage("test", [&](const Message& m) { received.push_back(m.cmd); });
        auto task = node.connect();
        QTRY_VERIFY_WITH_TIMEOUT(task.isSettled(), kWait);

        node.setPeer(new RecordingPeer);
        // The two raw texts are logged as "ws:message:invalid": one is not JSON, and the other is
        // a JSON array rather than an object.
        server.sendRaw(QStringLiteral("not json at all"));
        server.sendRaw(QStringLiteral("[1,2,3]"));
        server.send(json::object{{"channelData", "{broken"}});
        server.send(json::object{{"channelData", "[]"}});
        server.send(json::object{{"description", "{broken"}});
        server.send(json::object{{"candidate", "{broken"}});
        server.send(json::object{{"serverConnected", json::array{}}});  // not "true": the server is gone
        server.broadcastMessage(json::object{{"cmd", "featuresEvent"}, {"data", json::object{}}});
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), std::size_t(1), kWait);
        QCOMPARE(logs.count("ws:message:invalid"), 2);
        QCOMPARE(logs.count("ws:message:channel:invalid"), 2);
        QCOMPARE(logs.count("ws:message:description:invalid"), 1);
        QCOMPARE(logs.count("ws:message:candidate:invalid"), 1);
        QCOMPARE(node.serverConnected(), std::optional<bool>(false));
        QCOMPARE(received.front(), std::string("featuresEvent"));
    }

    void connectWebrtcGoesThroughTheConnector() {
        // Port 1 is never contacted here, since connectWebrtc does not need the signaling socket.
        ConnectionNode node(QStringLiteral("ws://127.0.0.1:1"), QStringLiteral("P"));
        // Without a connector the call resolves at once with nullptr.
        auto none = node.connectWebrtc();
        QVERIFY(none.isResolved());
        QCOMPARE(none.value(), nullptr);

        auto connector = std::make_shared<ManualConnector>();
        node.setWebrtcConnector(connector);
        node.setWebrtcSuspect(true);
        auto task = node.connectWebrtc();
        QCOMPARE(connector->calls, 1);
        QCOMPARE(node.peer(), connector->peer);
        QVERIFY(!node.webrtcSuspect());  // a new peer starts trusted
        QVERIFY(task.isPending());
        // Clearing the peer also cancels the handshake task the connector returned.
        node.clearWebrtc();
        QVERIFY(task.isCanceled());
        QCOMPARE(node.peer(), nullptr);

        // The wsOnly setting makes connectWebrtc resolve with nullptr without calling the
        // connector. The override is reset at once so later tests run with the normal
        // configuration.
        Config::overrideForTesting(json::object{{"wsOnly", true}});
        auto wsOnly = node.connectWebrtc();
        Config::resetForTesting();
        QVERIFY(wsOnly.isResolved());
        QCOMPARE(wsOnly.value(), nullptr);
        QCOMPARE(connector->calls, 1);
    }

    void invalidUrlFailsAtOnce() {
        ConnectionNode node(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("P"));
        // A non-WebSocket scheme rejects synchronously, with no event loop turn, and the message
        // still names the full socket URL with the peer id.
        auto task = node.connect();
        QVERIFY(task.isRejected());
        QCOMPARE(failureText(task), QStringLiteral("Failed to connect to http://127.0.0.1:1/P"));
    }
};

QTEST_GUILESS_MAIN(TestConnectionNode)
#include "test_connection_node.moc"
