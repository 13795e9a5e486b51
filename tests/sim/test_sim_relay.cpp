// The relay and the fault scripting of the simulator, through the client's
// ConnectionNode: the relay reports the server gone and back; the data channel carries
// requests and events and can be stalled or closed while the WebSocket stays up;
// scripted error, delayed, swallowed and unanswered-heartbeat requests; event bursts;
// a restart that keeps the installation's state.
#include "session/transport/MemoryDataChannel.h"
#include "sim/support/SimRig.h"

#include <QSignalSpy>
#include <QtTest>

using namespace veltra;
using veltra::test::SimRig;

namespace {

// Options whose relayPort is set. Tests built with them reach the server through the relay by
// passing true to loggedIn or connect.
sim::SimulatorOptions withRelay() {
    sim::SimulatorOptions options;
    options.relayPort = 0;
    return options;
}

// A settled request, or nullopt when no answer came within waitMs of real time.
std::optional<Reply> settleWithin(const PCancelable<Reply>& pending, int waitMs) {
    // A request that settles rejected also gives nullopt. So nullopt means either a timeout or a
    // rejection, and callers use it only to tell "answered" from "not answered".
    if (!QTest::qWaitFor([&] { return pending.isSettled(); }, waitMs) || !pending.isResolved()) return std::nullopt;
    return pending.value();
}

// The client's "data" channel to the session of deviceId, opened in memory in place of
// a WebRTC peer (the server side is what is under test).
struct MemoryPeer {
    // Parent of both channel ends, so they are destroyed together with the MemoryPeer.
    QObject owner;
    MemoryDataChannel* client = nullptr;
    MemoryDataChannel* server = nullptr;

    // The order matters. The server end is attached to the session first, then the client end is
    // registered and opened. The peer and ICE states are set afterwards so that the node considers
    // WebRTC up. Returns true only if the registration resolves within kSimWait and the node
    // reports webrtcConnected.
    bool open(ConnectionNode* node, sim::SimSession* session) {
        auto [c, s] = MemoryDataChannel::createPair(QStringLiteral("data"), MemoryDataChannel::Delivery::Queued, &owner);
        client = c;
        server = s;
        session->attachDataChannel(server);
        auto registration = node->registerDataChannel(client);
        client->open();
        node->setPeerConnectionState(QStringLiteral("connected"));
        node->setIceConnectionState(QStringLiteral("completed"));
        node->setIceGatheringState(QStringLiteral("complete"));
        return QTest::qWaitFor([&] { return registration.isSettled(); }, test::kSimWait) && registration.isResolved() &&
               node->webrtcConnected();
    }
};

}  // namespace

class TestSimRelay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void relayReportsTheServerGoneAndBack() {
        SimRig rig(withRelay());
        QVERIFY2(rig.started, qPrintable(rig.startError));
        // The third argument routes this login through the relay, so relay ops reach this node.
        ConnectionNode* node = rig.loggedIn("admin", "device-a", true);
        QVERIFY(node);
        QSignalSpy gone(node, &ConnectionNode::serverDisconnect);
        QSignalSpy back(node, &ConnectionNode::serverReconnect);

        // Marking the relay disconnected makes the node emit serverDisconnect exactly once and
        // report serverConnected as false.
        QCOMPARE(rig.simulator->execute({{"op", "relay"}, {"connected", false}}).at("ok"), json::value(true));
        QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, test::kSimWait);
        QCOMPARE(node->serverConnected(), std::optional<bool>(false));
        // A client arriving now hears that the server is absent.
        std::optional<bool> connected;
        QVERIFY(rig.connect(true, &connected));
        QCOMPARE(connected, std::optional<bool>(false));

        rig.simulator->execute({{"op", "relay"}, {"connected", true}});
        QTRY_COMPARE_WITH_TIMEOUT(back.count(), 1, test::kSimWait);
        QCOMPARE(node->serverConnected(), std::optional<bool>(true));
        // The server forgot the old session: the client logs in again.
        QVERIFY(SimRig::request(node, cmd::features)->isError());
        QVERIFY(!SimRig::login(node, "admin", "device-a").at("token").as_string().empty());
        QVERIFY(!SimRig::request(node, cmd::features)->isError());
    }

    void dataChannelCarriesRequestsAndEvents() {
        SimRig rig(withRelay());
        ConnectionNode* node = rig.loggedIn("admin", "device-a", true);
        QVERIFY(node);
        MemoryPeer peer;
        QVERIFY(peer.open(node, rig.server().sessionByDevice("device-a")));

        // ForceChannel::Webrtc makes the request go over the memory data channel, not the
        // WebSocket.
        auto viaRtc = node->sendCommand(std::string(cmd::features), {}, false, QStringLiteral("data"), ForceChannel::Webrtc);
        const auto answer = settleWithin(viaRtc, test::kSimWait);
        QVERIFY(answer && !answer->isError());
        QCOMPARE(answer->data().at("appKeepAlive"), json::value(true));

        const std::string lamp = rig.componentNamed("Living room floor lamp");
        // textsSent on the server end counts the messages sent over the data channel. An increase
        // after the write shows the event went that way.
        const qint64 before = peer.server->textsSent();
        rig.simulator->execute({{"op", "write"}, {"component", lamp}, {"value", true}});
        QTRY_COMPARE_WITH_TIMEOUT(rig.events(node).componentEvents(lamp).size(), 1u, test::kSimWait);
        QVERIFY(peer.server->textsSent() > before);  // the event took the data channel

        // A large answer is split into packets and put back together.
        auto ui = node->sendCommand(std::string(cmd::userInterface), json::object{{"username", "admin"}}, false,
                                    QStringLiteral("data"), ForceChannel::Webrtc);
        const auto document = settleWithin(ui, test::kSimWait);
        QVERIFY(document && !document->isError());
        // More than 100 nodes makes the answer large enough to need splitting into packets.
        QVERIFY(document->data().at("widgetNodes").as_object().size() > 100);
    }

    void stalledOrClosedDataChannelWhileTheWebsocketStaysUp() {
        SimRig rig(withRelay());
        ConnectionNode* node = rig.loggedIn("admin", "device-a", true);
        QVERIFY(node);
        MemoryPeer peer;
        QVERIFY(peer.open(node, rig.server().sessionByDevice("device-a")));

        // While the channel is stalled, a data-channel ping stays unanswered for 300 ms of real
        // time, but the same ping forced over the WebSocket is answered.
        rig.simulator->execute({{"op", "dataChannel"}, {"action", "stall"}});
        auto stuck = node->sendCommand(std::string(cmd::ping), {}, false, QStringLiteral("data"), ForceChannel::Webrtc);
        QVERIFY(!settleWithin(stuck, 300));
        auto overWs = node->sendCommand(std::string(cmd::ping), {}, false, QStringLiteral("data"), ForceChannel::Ws);
        QVERIFY(settleWithin(overWs, test::kSimWait));
        // Events fall back to the WebSocket meanwhile.
        const std::string lamp = rig.componentNamed("Living room floor lamp");
        const qint64 rtcBefore = peer.server->textsSent();
        rig.simulator->execute({{"op", "write"}, {"component", lamp}, {"value", true}});
        QTRY_COMPARE_WITH_TIMEOUT(rig.events(node).componentEvents(lamp).size(), 1u, test::kSimWait);
        // No message went over the stalled channel, so the event reached the client over the
        // WebSocket.
        QCOMPARE(peer.server->textsSent(), rtcBefore);

        rig.simulator->execute({{"op", "dataChannel"}, {"action", "resume"}});
        auto resumed = node->sendCommand(std::string(cmd::ping), {}, false, QStringLiteral("data"), ForceChannel::Webrtc);
        QVERIFY(settleWithin(resumed, test::kSimWait));

        QSignalSpy down(node, &ConnectionNode::webrtcDisconnect);
        // Closing the channel makes the node emit webrtcDisconnect, while the WebSocket stays
        // connected and still carries requests.
        rig.simulator->execute({{"op", "dataChannel"}, {"action", "close"}});
        QTRY_COMPARE_WITH_TIMEOUT(down.count(), 1, test::kSimWait);
        QVERIFY(node->wsConnected());
        QVERIFY(!SimRig::request(node, cmd::features)->isError());
    }

    void scriptedFaults() {
        SimRig rig;
        ConnectionNode* node = rig.loggedIn("admin", "device-a");
        QVERIFY(node);
        const std::string lamp = rig.componentNamed("Living room floor lamp");
        const json::object read{{"component", lamp}};

        // A fault with count 1 fails one request with the scripted text and showMessage. The next
        // read succeeds again.
        rig.simulator->execute({{"op", "fault"}, {"cmd", cmd::componentRead}, {"error", "Bus fault"}, {"showMessage", true},
                                {"count", 1}});
        const auto failed = SimRig::request(node, cmd::componentRead, read);
        QVERIFY(failed && failed->isError());
        QCOMPARE(failed->message.errorText(), "Bus fault");
        QVERIFY(failed->message.showMessage);
        QVERIFY(!SimRig::request(node, cmd::componentRead, read)->isError());  // the count is used up

        // The delay runs on the virtual clock. The answer stays pending through 200 ms of real
        // time and arrives only after the rig advances by 2000 ms.
        rig.simulator->execute({{"op", "fault"}, {"cmd", cmd::componentRead}, {"delayMs", 2000}, {"count", 1}});
        auto late = node->sendCommand(std::string(cmd::componentRead), read);
        QVERIFY(!settleWithin(late, 200));
        rig.advance(2000, 0);
        QVERIFY(settleWithin(late, test::kSimWait));

        // A swallow fault has no count and lasts until clearFaults removes it.
        rig.simulator->execute({{"op", "fault"}, {"cmd", cmd::serverInfo}, {"swallow", true}});
        auto lost = node->sendCommand(std::string(cmd::serverInfo));
        QVERIFY(!settleWithin(lost, 300));
        rig.simulator->execute({{"op", "clearFaults"}});
        QVERIFY(SimRig::request(node, cmd::serverInfo));

        // With heartbeat answers switched off, ping goes unanswered, but other requests such as
        // features are still answered.
        rig.simulator->execute({{"op", "heartbeat"}, {"answer", false}});
        auto heartbeat = node->sendCommand(std::string(cmd::ping));
        QVERIFY(!settleWithin(heartbeat, 300));
        QVERIFY(SimRig::request(node, cmd::features));  // with appKeepAlive, features is no heartbeat

        // Faults that make no sense are refused.
        QCOMPARE(rig.simulator->execute({{"op", "fault"}, {"cmd", cmd::componentRead}}).at("ok"), json::value(false));
        QCOMPARE(rig.simulator->execute({{"op", "fault"}, {"cmd", "nope"}, {"swallow", true}}).at("ok"), json::value(false));
    }

    void pushesAnyEvent() {
        SimRig rig;
        ConnectionNode* node = rig.loggedIn("admin", "device-a");
        QVERIFY(node);
        const auto reply = rig.simulator->execute(
            {{"op", "push"}, {"cmd", cmd::activityEvent}, {"data", {{"id", "x"}, {"type", "component"}}}});
        // The reply counts the sessions the event was sent to: here one, the single logged-in
        // session.
        QCOMPARE(reply.at("sessions"), json::value(1));
        QTRY_COMPARE_WITH_TIMEOUT(rig.events(node).named(cmd::activityEvent).size(), 1u, test::kSimWait);
        QCOMPARE(rig.events(node).named(cmd::activityEvent).front().data.at("id"), json::value("x"));
    }

    void burstsEventsAtARate() {
        SimRig rig;
        ConnectionNode* node = rig.loggedIn("admin", "device-a");
        QVERIFY(node);
        const std::string outdoor = rig.componentNamed("Outdoor temperature");
        // 2000 events per second for 500 ms gives 2000 × 0.5 = 1000 events once the virtual clock
        // has moved 500 ms. The client must receive all of them.
        QCOMPARE(rig.simulator
                     ->execute({{"op", "burst"}, {"rate", 2000}, {"durationMs", 500}, {"components", {outdoor}}})
                     .at("ok"),
                 json::value(true));
        rig.advance(500, 0);
        QCOMPARE(rig.server().burst().emitted(), 1000u);
        QTRY_COMPARE_WITH_TIMEOUT(rig.events(node).componentEvents(outdoor).size(), 1000u, test::kSimWait);
        // A rate of zero is refused.
        QCOMPARE(rig.simulator->execute({{"op", "burst"}, {"rate", 0}, {"durationMs", 10}}).at("ok"), json::value(false));
    }

    void restartKeepsTheState() {
        SimRig rig(withRelay());
        ConnectionNode* local = rig.loggedIn("admin", "device-a");
        ConnectionNode* relayed = rig.loggedIn("admin", "device-b", true);
        QVERIFY(local && relayed);
        const std::string lamp = rig.componentNamed("Living room floor lamp");
        rig.simulator->execute({{"op", "write"}, {"component", lamp}, {"value", true}});
        QSignalSpy closed(local, &ConnectionNode::signalingDisconnect);
        QSignalSpy gone(relayed, &ConnectionNode::serverDisconnect);
        QSignalSpy back(relayed, &ConnectionNode::serverReconnect);

        // The local node gets serverQuitEvent first. About 50 ms later its signaling connection
        // closes and the relayed node sees serverDisconnect. After the 1000 ms downtime the
        // relayed node sees serverReconnect.
        rig.simulator->execute({{"op", "restart"}, {"downMs", 1000}});
        QTRY_COMPARE_WITH_TIMEOUT(rig.events(local).named(cmd::serverQuitEvent).size(), 1u, test::kSimWait);
        rig.advance(50);
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, test::kSimWait);
        QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, test::kSimWait);
        rig.advance(1000);
        QTRY_COMPARE_WITH_TIMEOUT(back.count(), 1, test::kSimWait);

        // A fresh login on the local side works without a new address, and the lamp written before
        // the restart still reads true.
        ConnectionNode* again = rig.loggedIn("admin", "device-a");  // same port as before
        QVERIFY(again);
        const auto state = SimRig::request(again, cmd::componentRead, json::object{{"component", lamp}});
        // componentRead answers its state as JSON text, which is parsed here before "value" is
        // read.
        QCOMPARE(parseJsonOrNull(asView(state->data().as_string())).at("value"), json::value(true));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSimRelay)
#include "test_sim_relay.moc"
