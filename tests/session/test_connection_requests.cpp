// Requests of a ConnectionNode: the path choice, request ids, pending requests with
// their time limits on both paths, answer shaping, the relayed-answer rule, closing,
// and the routing of messages and error messages to listeners. The WebSocket path runs
// against a real server on loopback; the data channel is an in-memory pair whose far
// end answers like the server.
#include "core/Clock.h"
#include "session/SessionErrors.h"
#include "session/protocol/PacketChannel.h"
#include "session/support/LogCapture.h"
#include "session/support/WsTestServer.h"
#include "session/transport/ConnectionNode.h"
#include "session/transport/MemoryDataChannel.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace veltra;
using veltra::test::LogCapture;
using veltra::test::WsTestServer;

namespace {

// Upper bound in milliseconds for each QTest wait in this file; a wait that reaches it fails its
// check instead of blocking the run.
constexpr int kWait = 5000;
// Response limit the node is expected to apply, in virtual clock units: pendingRequestTimesOut
// shows a request still pending after 39999 and settled at 40000, and finds 40000 in the timeout
// log line.
constexpr std::int64_t kResponseLimit = 40000;

// Rethrows the stored exception to read name() from a BasicError; any other exception type gives
// "?", so a name comparison fails visibly instead of letting the exception escape the test.
std::string errorName(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const BasicError& e) {
        return e.name();
    } catch (...) {
        return "?";
    }
}

// A node connected to a loopback server, with an in-memory data channel "data" whose
// far end plays the server.
struct Rig {
    // Echo makes the far end answer each request with the same id, cmd plus "Response" and the
    // request's data; Never only records the request, so it stays pending until a timeout, a close
    // or a hand-written rtcSend.
    enum class RtcAnswering { Echo, Never };

    // Pending-request timers run on this clock, so tests settle timeouts with clock.advance rather
    // than waiting in real time.
    ScopedVirtualClock virtualClock;
    WsTestServer server;
    // Owner passed to createPair for every memory channel pair, which is why the channel ends are
    // held here as raw pointers.
    QObject channels;
    MemoryDataChannel* clientEnd = nullptr;
    MemoryDataChannel* serverEnd = nullptr;
    // Server-role packet channel on the far end; it reassembles the node's requests and sends the
    // answers.
    std::unique_ptr<PacketChannel> serverPackets;
    // Every request the far end received, whether or not it was answered; tests read ids and
    // counts from it.
    std::vector<Message> rtcRequests;
    RtcAnswering rtcAnswering = RtcAnswering::Echo;
    // Declared last, so it is destroyed first, while the clock, server and channel owner still
    // exist.
    std::unique_ptr<ConnectionNode> node;

    // The node starts unconnected; connectWs and then openDataChannel bring up the two paths in
    // that order.
    Rig() { node = std::make_unique<ConnectionNode>(server.url(), QStringLiteral("P")); }

    bool connectWs() {
        auto task = node->connect();
        // True only if the connect task settled within kWait, resolved, and the node reports its
        // WebSocket as connected.
        return QTest::qWaitFor([&] { return task.isSettled(); }, kWait) && task.isResolved() && node->wsConnected();
    }

    // Registers and opens the main channel and reports the peer fully up.
    bool openDataChannel() {
        // Queued delivery sends packets through the event loop, so everything sent on this pair
        // needs a wait before it is seen.
        auto [client, far] = MemoryDataChannel::createPair(QStringLiteral("data"),
                                                           MemoryDataChannel::Delivery::Queued, &channels);
        clientEnd = client;
        serverEnd = far;
        serverPackets = std::make_unique<PacketChannel>(serverEnd);
        serverPackets->setRole(ChannelRole::Server);
        // serverPackets is the context object, so the handler is disconnected when serverPackets
        // is destroyed.
        QObject::connect(serverPackets.get(), &PacketChannel::messageReceived, serverPackets.get(),
                         [this](const Message& request) {
                             rtcRequests.push_back(request);
                             if (rtcAnswering == RtcAnswering::Never) return;
                             Message answer;
                             answer.id = request.id;
                             // For example, a "features" request with {"n":1} comes back as
                             // "featuresResponse" with {"n":1}; pathChoice compares the reply
                             // against exactly that.
                             answer.cmd = request.cmd + "Response";
                             answer.data = request.data;
                             serverPackets->sendServerMessage(answer);
                         });
        // Registration starts before the channel opens, so the node sees the open event that
        // settles it.
        auto registration = node->registerDataChannel(clientEnd);
        clientEnd->open();
        // Peer, ICE and gathering states are all reported before the wait, and the wait also
        // requires webrtcConnected().
        node->setPeerConnectionState(QStringLiteral("connected"));
        node->setIceConnectionState(QStringLiteral("completed"));
        node->setIceGatheringState(QStringLiteral("complete"));
        return QTest::qWaitFor([&] { return registration.isSettled(); }, kWait) && registration.isResolved() &&
               node->webrtcConnected();
    }

    // Sends a message from the server side of the data channel, so a test can answer with an id
    // and payload of its own choosing.
    void rtcSend(const Message& message) { serverPackets->sendServerMessage(message); }

    // Only waits for settling; the caller checks whether the reply resolved or was rejected.
    bool settle(const PCancelable<Reply>& reply) {
        return QTest::qWaitFor([&] { return reply.isSettled(); }, kWait);
    }
};

}  // namespace

class TestConnectionRequests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Ids count per node in base 36 with uppercase digits: 37 commands take ids "0" through "9",
    // "A" through "Z", and then "10", because 36 = 1·36 + 0.
    void requestIdsCountPerNodeInBase36() {
        Rig rig;
        QVERIFY(rig.connectWs());
        std::vector<PCancelable<Reply>> replies;
        for (int i = 0; i < 37; ++i) replies.push_back(rig.node->sendCommand("features"));
        // Requests travel over a real socket, so the count is polled until all 37 have arrived.
        QTRY_COMPARE_WITH_TIMEOUT(rig.server.requests().size(), std::size_t(37), kWait);
        const auto& requests = rig.server.requests();
        QCOMPARE(requests[0].id, std::string("0"));
        QCOMPARE(requests[9].id, std::string("9"));
        QCOMPARE(requests[10].id, std::string("A"));
        QCOMPARE(requests[35].id, std::string("Z"));
        QCOMPARE(requests[36].id, std::string("10"));
        // Requests on the WebSocket path carry type "json".
        QCOMPARE(requests[0].type, std::string("json"));

        // A second node starts again at "0".
        ConnectionNode other(rig.server.url(), QStringLiteral("P"));
        auto task = other.connect();
        QTRY_VERIFY_WITH_TIMEOUT(task.isSettled(), kWait);
        other.sendCommand("features");
        QTRY_COMPARE_WITH_TIMEOUT(rig.server.requests().size(), std::size_t(38), kWait);
        QCOMPARE(rig.server.requests().back().id, std::string("0"));
    }

    // Rules read from the rows: an unforced command uses rtc only when the peer is up and not
    // suspect; forcing webrtc overrides suspicion but fails when the peer is down; with the server
    // gone, both unforced and forced-ws sends fail with the websocket text.
    void pathChoice_data() {
        QTest::addColumn<bool>("rtcUp");
        QTest::addColumn<bool>("serverConnected");
        QTest::addColumn<bool>("suspect");
        QTest::addColumn<int>("force");
        QTest::addColumn<QString>("expected");  // "rtc", "ws" or the failure text

        // ForceChannel values are carried in an int column and cast back with ForceChannel(force)
        // in pathChoice.
        const int none = int(ForceChannel::None), ws = int(ForceChannel::Ws), rtc = int(ForceChannel::Webrtc);
        const QString noRtc = QStringLiteral("Cannot send command without webrtc connection!");
        const QString noWs = QStringLiteral("Cannot send command without websocket connection!");
        QTest::newRow("peer up") << true << true << false << none << "rtc";
        QTest::newRow("peer up, forced ws") << true << true << false << ws << "ws";
        // A suspect peer alone moves an unforced command to the WebSocket, even though the data
        // channel is open.
        QTest::newRow("peer suspect") << true << true << true << none << "ws";
        QTest::newRow("peer suspect, forced webrtc") << true << true << true << rtc << "rtc";
        QTest::newRow("peer down") << false << true << false << none << "ws";
        QTest::newRow("peer down, forced webrtc") << false << true << false << rtc << noRtc;
        // An unforced command fails with the websocket text here even though the peer is up.
        QTest::newRow("server gone") << true << false << false << none << noWs;
        // Forcing webrtc while the server is gone fails with the webrtc text, not the websocket
        // one.
        QTest::newRow("server gone, forced webrtc") << true << false << false << rtc << noRtc;
        QTest::newRow("server gone, forced ws") << false << false << false << ws << noWs;
    }
    void pathChoice() {
        QFETCH(bool, rtcUp);
        QFETCH(bool, serverConnected);
        QFETCH(bool, suspect);
        QFETCH(int, force);
        QFETCH(QString, expected);
        LogCapture logs;
        Rig rig;
        QVERIFY(rig.connectWs());
        if (rtcUp) QVERIFY(rig.openDataChannel());
        // The server reports itself disconnected and the node learns this through the socket,
        // hence the wait until serverConnected() turns false.
        if (!serverConnected) {
            rig.server.setServerConnected(false);
            QTRY_VERIFY_WITH_TIMEOUT(rig.node->serverConnected() == false, kWait);
        }
        // Set in every row, false included, after both paths have been brought up.
        rig.node->setWebrtcSuspect(suspect);

        // The arguments are data, ignoreResponse false, channel label "data" and the row's forced
        // path.
        auto reply = rig.node->sendCommand("features", json::object{{"n", 1}}, false, QStringLiteral("data"),
                                           ForceChannel(force));
        QVERIFY(rig.settle(reply));
        if (expected == QLatin1String("rtc") || expected == QLatin1String("ws")) {
            QVERIFY(reply.isResolved());
            QCOMPARE(reply.value().kind, Reply::Kind::Answer);
            QCOMPARE(reply.value().data(), json::value(json::object{{"n", 1}}));
            // Exactly one path carried the request: one entry in rtcRequests and none at the
            // server for rtc, the reverse for ws.
            const bool onRtc = expected == QLatin1String("rtc");
            QCOMPARE(rig.rtcRequests.size(), std::size_t(onRtc ? 1 : 0));
            QCOMPARE(rig.server.requests().size(), std::size_t(onRtc ? 0 : 1));
            // The command:send log line records the path chosen, as a "path":"rtc" or "path":"ws"
            // entry.
            const std::string pathEntry = std::string("\"path\":\"") + (onRtc ? "rtc" : "ws") + "\"";
            QVERIFY(logs.line("command:send").find(pathEntry) != std::string::npos);
        } else {
            QVERIFY(reply.isRejected());
            QCOMPARE(errorName(reply.error()), std::string("MissingConnectionError"));
            QCOMPARE(QString::fromStdString(errorMessage(reply.error())), expected);
            // Only failures with the websocket text log user:connection:send:failed; rows whose
            // text mentions webrtc, such as "peer down, forced webrtc", log nothing under that
            // tag.
            QCOMPARE(logs.has("user:connection:send:failed"), !expected.contains(QLatin1String("webrtc")));
        }
    }

    // The node points at port 1 and is never connected; both commands are checked for rejection at
    // once, with no wait, so refusal happens synchronously.
    void heartbeatFailureIsOnlyAWarning() {
        LogCapture logs;
        ConnectionNode node(QStringLiteral("ws://127.0.0.1:1"), QStringLiteral("P"));
        auto ping = node.sendCommand("ping");
        auto features = node.sendCommand("features");
        QVERIFY(ping.isRejected() && features.isRejected());
        QCOMPARE(logs.count("user:connection:send:failed"), 2);
        // The line found for this tag is logged at WARNING level.
        QVERIFY(logs.line("user:connection:send:failed").find("WARNING") != std::string::npos);
        // A refused command never produces a command:send line.
        QVERIFY(!logs.has("command:send"));
    }

    // Label "files" was never registered, so the send is rejected at once with MissingChannelError
    // whose message is the label, and no pending entry is left behind.
    void missingChannelFails() {
        LogCapture logs;
        Rig rig;
        QVERIFY(rig.connectWs());
        QVERIFY(rig.openDataChannel());
        auto reply = rig.node->sendCommand("features", {}, false, QStringLiteral("files"));
        QVERIFY(reply.isRejected());
        QCOMPARE(errorName(reply.error()), std::string("MissingChannelError"));
        QCOMPARE(errorMessage(reply.error()), std::string("files"));
        QVERIFY(logs.has("user:connection:webrtc:channel:missing"));
        QVERIFY(logs.has("user:connection:send:error"));
        QCOMPARE(rig.node->pendingRequestCount(), std::size_t(0));
    }

    // Timeout outcome by path: on the data channel every command rejects with RequestTimeoutError;
    // on the WebSocket "features" resolves as NoAnswer while "janusWrite" rejects with
    // MissingConnectionError.
    void pendingRequestTimesOut_data() {
        QTest::addColumn<bool>("onRtc");
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QString>("expected");  // "no answer" or "{error name}: {message}"

        QTest::newRow("data channel") << true << "features" << "RequestTimeoutError: Timeout";
        QTest::newRow("data channel janus") << true << "janusWrite" << "RequestTimeoutError: Timeout";
        QTest::newRow("websocket") << false << "features" << "no answer";
        QTest::newRow("websocket janus")
            << false << "janusWrite" << "MissingConnectionError: No response before timeout or disconnect";
    }
    void pendingRequestTimesOut() {
        QFETCH(bool, onRtc);
        QFETCH(QString, cmd);
        QFETCH(QString, expected);
        LogCapture logs;
        Rig rig;
        // Neither end answers, so only the response limit can settle the reply.
        rig.server.setAnswering(WsTestServer::Answering::Never);
        rig.rtcAnswering = Rig::RtcAnswering::Never;
        QVERIFY(rig.connectWs());
        if (onRtc) QVERIFY(rig.openDataChannel());

        auto reply = rig.node->sendCommand(cmd.toStdString());
        // The clock is advanced only after the request has reached one of the two ends.
        QTRY_VERIFY_WITH_TIMEOUT(rig.rtcRequests.size() + rig.server.requests().size() == 1, kWait);
        // One tick short of the limit leaves the reply pending and the next tick settles it, which
        // pins the limit at exactly kResponseLimit.
        rig.virtualClock.clock.advance(kResponseLimit - 1);
        QVERIFY(reply.isPending());
        rig.virtualClock.clock.advance(1);
        QVERIFY(reply.isSettled());
        // A timed-out request is removed from the pending set whichever outcome it produced.
        QCOMPARE(rig.node->pendingRequestCount(), std::size_t(0));
        if (expected == QLatin1String("no answer")) {
            QVERIFY(reply.isResolved());
            QCOMPARE(reply.value().kind, Reply::Kind::NoAnswer);
        } else {
            QVERIFY(reply.isRejected());
            QCOMPARE(QString::fromStdString(errorName(reply.error()) + ": " + errorMessage(reply.error())), expected);
        }
        const std::string line = logs.line("user:connection:send:timeout");
        QVERIFY(line.find("40000") != std::string::npos);
        QVERIFY(line.find(cmd.toStdString()) != std::string::npos);
    }

    // With ignoreResponse true, the reply resolves as NoAnswer inside sendCommand on both paths,
    // and nothing is left pending.
    void ignoreResponseYieldsNoAnswerAtOnce() {
        Rig rig;
        rig.server.setAnswering(WsTestServer::Answering::Never);
        rig.rtcAnswering = Rig::RtcAnswering::Never;
        QVERIFY(rig.connectWs());
        auto onWs = rig.node->sendCommand("janusWrite", {}, true);
        QVERIFY(onWs.isResolved());
        QCOMPARE(onWs.value().kind, Reply::Kind::NoAnswer);
        QVERIFY(rig.openDataChannel());
        auto onRtc = rig.node->sendCommand("appNavigationEvent", {}, true);
        QVERIFY(onRtc.isResolved());
        QCOMPARE(onRtc.value().kind, Reply::Kind::NoAnswer);
        QCOMPARE(rig.node->pendingRequestCount(), std::size_t(0));
        // The rtc request is still sent even though its answer is ignored.
        QTRY_COMPARE_WITH_TIMEOUT(rig.rtcRequests.size(), std::size_t(1), kWait);
    }

    void answersMatchByIdInAnyOrder() {
        Rig rig;
        // Manual answering holds each request until answerData is called for it.
        rig.server.setAnswering(WsTestServer::Answering::Manual);
        QVERIFY(rig.connectWs());
        std::vector<PCancelable<Reply>> replies;
        for (int i = 0; i < 3; ++i) replies.push_back(rig.node->sendCommand("componentRead", json::object{{"n", i}}));
        QTRY_COMPARE_WITH_TIMEOUT(rig.server.requests().size(), std::size_t(3), kWait);
        const auto requests = rig.server.requests();
        // Answers are sent in the order 2, 0, 1; each reply still receives the answer carrying its
        // own index, so matching goes by id, not by arrival order.
        for (int i : {2, 0, 1}) rig.server.answerData(requests[i], json::object{{"answer", i}});
        for (auto& reply : replies) QVERIFY(rig.settle(reply));
        for (int i = 0; i < 3; ++i) QCOMPARE(replies[i].value().data(), json::value(json::object{{"answer", i}}));
        // An answer to an id that nobody waits for is just a message.
        std::vector<std::string> ids;
        rig.node->listenMessage("ids", [&](const Message& m) { ids.push_back(m.id); });
        // The reply for requests[0] is already settled, so this second answer with its id reaches
        // the "ids" message listener.
        rig.server.answerData(requests[0], 1);
        QTRY_COMPARE_WITH_TIMEOUT(ids.size(), std::size_t(1), kWait);
    }

    void answersAreShaped() {
        Rig rig;
        QVERIFY(rig.connectWs());
        // An error answer resolves the reply rather than rejecting it: kind ErrorAnswer, with the
        // error text, showMessage and the response cmd kept on the message.
        rig.server.setAnswering(WsTestServer::Answering::Error);
        auto error = rig.node->sendCommand("componentWrite");
        QVERIFY(rig.settle(error));
        QCOMPARE(error.value().kind, Reply::Kind::ErrorAnswer);
        QCOMPARE(error.value().message.errorText(), std::string("Denied"));
        QVERIFY(error.value().message.showMessage);
        QCOMPARE(error.value().message.cmd, std::string("componentWriteResponse"));

        rig.server.setAnswering(WsTestServer::Answering::Bytes);
        auto bytes = rig.node->sendCommand("assetRead");
        QVERIFY(rig.settle(bytes));
        QCOMPARE(bytes.value().kind, Reply::Kind::Answer);
        QVERIFY(bytes.value().isBytes);
        // The Bytes mode answers with the five bytes "hello" as a byte payload.
        QCOMPARE(bytes.value().bytes(), QByteArray("hello"));

        // A byte answer on the data channel.
        QVERIFY(rig.openDataChannel());
        // Switched to Never so the test writes the data-channel answer itself.
        rig.rtcAnswering = Rig::RtcAnswering::Never;
        auto rtcBytes = rig.node->sendCommand("assetRead");
        QTRY_COMPARE_WITH_TIMEOUT(rig.rtcRequests.size(), std::size_t(1), kWait);
        Message answer;
        answer.id = rig.rtcRequests.back().id;
        answer.cmd = "assetReadResponse";
        answer.data = nullptr;
        // 40000 bytes span three byte packets of 16384, 16384 and 7232, so the answer is
        // reassembled before it matches; data is null for a pure byte answer.
        answer.bytes = QByteArray(40000, 'x');
        rig.rtcSend(answer);
        QVERIFY(rig.settle(rtcBytes));
        QVERIFY(rtcBytes.value().isBytes);
        QCOMPARE(rtcBytes.value().bytes().size(), 40000);
    }

    void relayedAnswerResolvesWithTheInnerMessage() {
        LogCapture logs;
        Rig rig;
        // The server never answers, so only the answers injected with rtcSend settle these
        // WebSocket requests; an id sent on one path is matched by an answer arriving on the
        // other.
        rig.server.setAnswering(WsTestServer::Answering::Never);
        QVERIFY(rig.connectWs());
        QVERIFY(rig.openDataChannel());
        auto relayed = rig.node->sendCommand("userData", {}, false, QStringLiteral("data"), ForceChannel::Ws);
        auto plain = rig.node->sendCommand("serverInfo", {}, false, QStringLiteral("data"), ForceChannel::Ws);
        QTRY_COMPARE_WITH_TIMEOUT(rig.server.requests().size(), std::size_t(2), kWait);
        const std::string relayedId = rig.server.requests()[0].id;
        const std::string plainId = rig.server.requests()[1].id;

        Message outer;
        outer.id = relayedId;
        outer.cmd = "userDataResponse";
        // The outer data repeats the outer id and cmd and wraps the real payload; because the
        // inner id equals the request id, the reply resolves with the inner message.
        outer.data = json::object{{"id", relayedId}, {"cmd", "userDataResponse"}, {"data", json::object{{"voskUiMd5", "abc"}}}};
        rig.rtcSend(outer);
        // Inner id differs: the outer message is the answer.
        Message notRelayed;
        notRelayed.id = plainId;
        notRelayed.cmd = "serverInfoResponse";
        notRelayed.data = json::object{{"id", "other"}, {"cmd", "x"}, {"data", 1}};
        rig.rtcSend(notRelayed);

        QVERIFY(rig.settle(relayed));
        QVERIFY(rig.settle(plain));
        QCOMPARE(relayed.value().message.cmd, std::string("userDataResponse"));
        QCOMPARE(relayed.value().data(), json::value(json::object{{"voskUiMd5", "abc"}}));
        // With the inner id "other", the whole outer data is the answer, and only the first reply
        // logs response:relayed.
        QCOMPARE(plain.value().data(), notRelayed.data);
        QCOMPARE(logs.count("user:connection:response:relayed"), 1);
    }

    // After the timeout has resolved the reply as NoAnswer, an answer arriving later is passed to
    // message listeners with its id and response cmd.
    void lateAnswerStillReachesListeners() {
        Rig rig;
        rig.server.setAnswering(WsTestServer::Answering::Manual);
        QVERIFY(rig.connectWs());
        std::vector<Message> seen;
        rig.node->listenMessage("late", [&](const Message& m) { seen.push_back(m); });
        auto reply = rig.node->sendCommand("features");
        QTRY_COMPARE_WITH_TIMEOUT(rig.server.requests().size(), std::size_t(1), kWait);
        // Advancing the clock fires the timeout synchronously, so the reply can be read at once.
        rig.virtualClock.clock.advance(kResponseLimit);
        QCOMPARE(reply.value().kind, Reply::Kind::NoAnswer);

        rig.server.answerData(rig.server.requests()[0], json::object{{"late", true}});
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), std::size_t(1), kWait);
        QCOMPARE(seen[0].id, rig.server.requests()[0].id);
        QCOMPARE(seen[0].cmd, std::string("featuresResponse"));
    }

    void closingEndsPendingRequestsPerPath() {
        Rig rig;
        rig.server.setAnswering(WsTestServer::Answering::Never);
        rig.rtcAnswering = Rig::RtcAnswering::Never;
        QVERIFY(rig.connectWs());
        auto ws = rig.node->sendCommand("features");
        // Checked below to end the same way as a WebSocket janusWrite that timed out.
        auto janus = rig.node->sendCommand("janusIncomingCallRead");
        QVERIFY(rig.openDataChannel());
        auto rtc = rig.node->sendCommand("features");
        QTRY_COMPARE_WITH_TIMEOUT(rig.rtcRequests.size(), std::size_t(1), kWait);
        // Two WebSocket requests plus one on the data channel are pending at once.
        QCOMPARE(rig.node->pendingRequestCount(), std::size_t(3));

        // Closing ends every pending request with the outcome for its path: ws "features" as
        // NoAnswer, the ws janus request as MissingConnectionError, and rtc with "Connection
        // closed before response" rather than the RequestTimeoutError it would get on a timeout.
        rig.node->disconnect();
        QCOMPARE(rig.node->pendingRequestCount(), std::size_t(0));
        QCOMPARE(ws.value().kind, Reply::Kind::NoAnswer);
        QCOMPARE(errorName(janus.error()), std::string("MissingConnectionError"));
        QCOMPARE(errorMessage(janus.error()), std::string("No response before timeout or disconnect"));
        QCOMPARE(errorName(rtc.error()), std::string("MissingConnectionError"));
        QCOMPARE(errorMessage(rtc.error()), std::string("Connection closed before response"));
        // Disconnecting also drops the WebRTC state: no connection, no channel labels, an empty
        // peer connection state.
        QVERIFY(!rig.node->webrtcConnected());
        QVERIFY(rig.node->channelLabels().isEmpty());
        QCOMPARE(rig.node->peerConnectionState(), QString());
        // The stopped timers fire nothing later.
        rig.virtualClock.clock.advance(kResponseLimit * 2);
    }

    // Cancelling removes the pending entry and its timer, so the virtual clock has nothing
    // scheduled afterwards.
    void cancellingARequestForgetsIt() {
        Rig rig;
        rig.server.setAnswering(WsTestServer::Answering::Manual);
        QVERIFY(rig.connectWs());
        auto reply = rig.node->sendCommand("features");
        QCOMPARE(rig.node->pendingRequestCount(), std::size_t(1));
        reply.cancel();
        QCOMPARE(rig.node->pendingRequestCount(), std::size_t(0));
        QCOMPARE(rig.virtualClock.clock.pending(), std::size_t(0));
    }

    // Listeners are keyed by name; registering "a" a second time replaces the first, so replaced
    // stays 0.
    void messagesAndErrorsGoToTheirListeners() {
        Rig rig;
        QVERIFY(rig.connectWs());
        std::vector<std::string> messages, errors;
        int replaced = 0;
        rig.node->listenMessage("a", [&](const Message&) { ++replaced; });
        rig.node->listenMessage("a", [&](const Message& m) { messages.push_back(m.cmd); });
        rig.node->listenError("e", [&](const Message& m) { errors.push_back(m.cmd); });

        // Routing: data only goes to messages; a non-empty error list goes to errors; cmd "error"
        // goes to errors with no error field; an empty error string goes to messages, matching the
        // routesAsError table in test_message.
        rig.server.broadcastMessage(json::object{{"cmd", "componentEvent"}, {"data", json::object{{"component", "c1"}}}});
        rig.server.broadcastMessage(json::object{{"cmd", "componentEvent"}, {"error", json::array{"a", "b"}}});
        rig.server.broadcastMessage(json::object{{"cmd", "error"}, {"data", "x"}});
        rig.server.broadcastMessage(json::object{{"cmd", "featuresEvent"}, {"error", ""}});
        QTRY_COMPARE_WITH_TIMEOUT(messages.size() + errors.size(), std::size_t(4), kWait);
        QCOMPARE(messages, (std::vector<std::string>{"componentEvent", "featuresEvent"}));
        QCOMPARE(errors, (std::vector<std::string>{"componentEvent", "error"}));
        QCOMPARE(replaced, 0);

        // After removal, the broadcasts below reach no listener of either kind.
        rig.node->removeListenMessage("a");
        rig.node->removeListenError("e");
        rig.server.broadcastMessage(json::object{{"cmd", "componentEvent"}, {"data", 1}});
        rig.server.broadcastMessage(json::object{{"cmd", "error"}});
        // "end" is broadcast last on the same socket, so once it has arrived the two broadcasts
        // before it have been routed too; that makes the final count check meaningful.
        rig.server.broadcastMessage(json::object{{"cmd", "end"}});
        int ends = 0;
        rig.node->listenMessage("end", [&](const Message& m) { ends += m.cmd == "end"; });
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, kWait);
        QCOMPARE(messages.size() + errors.size(), std::size_t(4));
    }

    // Covers main channel registration, replacement by a channel with the same label, loss of the
    // main channel, and a channel that closes before opening.
    void dataChannelRegistration() {
        LogCapture logs;
        Rig rig;
        QVERIFY(rig.connectWs());
        QVERIFY(rig.openDataChannel());
        QSignalSpy lost(rig.node.get(), &ConnectionNode::webrtcDisconnect);
        QCOMPARE(rig.node->mainChannelState(), QStringLiteral("open"));

        // Messages on the channel reach the listeners on the "rtc" path.
        std::vector<std::string> seen;
        rig.node->listenMessage("rtc", [&](const Message& m) { seen.push_back(m.cmd); });
        Message event;
        event.cmd = "componentEvent";
        event.data = json::object{{"component", "c"}};
        rig.rtcSend(event);
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), std::size_t(1), kWait);

        // A second channel under the same label replaces the first.
        auto [client2, far2] =
            MemoryDataChannel::createPair(QStringLiteral("data"), MemoryDataChannel::Delivery::Queued, &rig.channels);
        // Only the client end is registered; the far end stays alive under rig.channels.
        Q_UNUSED(far2);
        auto second = rig.node->registerDataChannel(client2);
        client2->open();
        QTRY_VERIFY_WITH_TIMEOUT(second.isResolved(), kWait);
        // The replacement is logged as a duplicate, and only one "data" label remains.
        QVERIFY(logs.has("webrtc:channel:duplicate"));
        QCOMPARE(rig.node->channelLabels(), QStringList{QStringLiteral("data")});
        // The replaced channel closing is no loss of the main channel.
        rig.clientEnd->close();
        // There is nothing positive to wait for, so a short fixed wait lets any queued close
        // handling run before checking that no loss was signalled.
        QTest::qWait(20);
        QCOMPARE(lost.count(), 0);

        client2->close();
        // Closing the current main channel signals webrtcDisconnect once and clears the labels and
        // the connected state.
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kWait);
        QVERIFY(rig.node->channelLabels().isEmpty());
        QVERIFY(!rig.node->webrtcConnected());

        // A channel that closes before it opens fails its registration.
        auto [client3, far3] =
            MemoryDataChannel::createPair(QStringLiteral("client"), MemoryDataChannel::Delivery::Queued, &rig.channels);
        Q_UNUSED(far3);
        auto third = rig.node->registerDataChannel(client3);
        client3->close();
        // A close before open rejects the registration at once with ClosedChannelError and emits
        // no further disconnect signal.
        QVERIFY(third.isRejected());
        QCOMPARE(errorName(third.error()), std::string("ClosedChannelError"));
        QCOMPARE(lost.count(), 1);
    }

    void clearWebrtcFailsChannelsStillOpening() {
        Rig rig;
        QVERIFY(rig.connectWs());
        auto [client, far] =
            MemoryDataChannel::createPair(QStringLiteral("data"), MemoryDataChannel::Delivery::Queued, &rig.channels);
        Q_UNUSED(far);
        auto registration = rig.node->registerDataChannel(client);
        rig.node->setWebrtcSuspect(true);
        rig.node->setMakingWebrtcOffer(true);
        // clearWebrtc rejects the registration that is still waiting and resets the suspect and
        // making-offer flags.
        rig.node->clearWebrtc();
        QVERIFY(registration.isRejected());
        QVERIFY(!rig.node->webrtcSuspect());
        QVERIFY(!rig.node->makingWebrtcOffer());
        // An open arriving after the clear does not add the channel back.
        client->open();
        QTest::qWait(20);
        QVERIFY(rig.node->channelLabels().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestConnectionRequests)
#include "test_connection_requests.moc"
