// The simulator's server-side WebRTC peer, end to end: the client's ConnectionNode
// logs in through the simulated relay, builds its peer connection relay-only through a
// coturn TURN server on loopback (TCP), and the simulated server answers, opens "data"
// and serves requests and events on it; the server can close that channel while the
// WebSocket stays up. Real time: webrtcbin runs on its own clock.
#include "core/Config.h"
#include "session/support/webrtc/TurnServer.h"
#include "session/webrtc/GstRuntime.h"
#include "session/webrtc/GstWebrtcConnector.h"
#include "session/webrtc/PeerConnection.h"
#include "sim/peer/GstServerPeerFactory.h"
#include "sim/support/SimRig.h"

#include <QSignalSpy>
#include <QtTest>

using namespace veltra;
using veltra::test::SimRig;
using veltra::test::TurnServer;

namespace {

constexpr int kWebrtcWait = 20000;

json::array iceServersFor(const TurnServer& turn) {
    return json::array{json::object{{"urls", json::array{turn.url(QStringLiteral("tcp")).toStdString()}},
                                    {"username", turn.options().user.toStdString()},
                                    {"credential", turn.options().password.toStdString()}}};
}

}  // namespace

class TestSimWebrtc : public QObject {
    Q_OBJECT

    std::unique_ptr<TurnServer> m_turn;

private Q_SLOTS:
    void initTestCase() {
        if (!TurnServer::available()) QSKIP("coturn's turnserver is not installed");
        QString why;
        if (!ensureGstWebrtc(&why)) QSKIP(qPrintable(why));
        m_turn = std::make_unique<TurnServer>();
        QVERIFY(m_turn->start({}));
        // The client reads the relay's TURN servers from its constants.
        Config::overrideForTesting(json::object{
            {"remoteServerBaseAddresses", json::array{m_turn->url(QStringLiteral("tcp")).toStdString()}},
            {"remoteServerIceConfig", json::object{{"username", m_turn->options().user.toStdString()},
                                                   {"credential", m_turn->options().password.toStdString()}}}});
    }
    void cleanupTestCase() {
        QVERIFY(QTest::qWaitFor([] { return PeerConnection::closingCount() == 0; }, kWebrtcWait));
        m_turn.reset();
        Config::resetForTesting();
    }

    void dataChannelAfterLoginThroughTheRelay() {
        sim::SimulatorOptions options;
        options.relayPort = 0;
        options.iceServers = iceServersFor(*m_turn);
        SimRig rig(options, true);
        QVERIFY2(rig.started, qPrintable(rig.startError));
        rig.server().setPeerFactory(std::make_shared<sim::GstServerPeerFactory>(QStringLiteral("relay")));

        ConnectionNode* node = rig.loggedIn("admin", "device-a", true);
        QVERIFY(node);
        GstWebrtcOptions clientOptions;
        clientOptions.iceTransportPolicy = QStringLiteral("relay");
        node->setWebrtcConnector(std::make_shared<GstWebrtcConnector>(clientOptions));
        auto peer = node->connectWebrtc();
        QVERIFY(QTest::qWaitFor([&] { return peer.isSettled(); }, kWebrtcWait));
        QVERIFY(peer.isResolved() && peer.value());
        QVERIFY(QTest::qWaitFor([&] { return node->webrtcConnected(); }, kWebrtcWait));
        sim::SimSession* session = rig.server().sessionByDevice("device-a");
        QTRY_VERIFY_WITH_TIMEOUT(session->dataChannelUp(), kWebrtcWait);

        // Requests and their answers on the data channel.
        auto features = node->sendCommand(std::string(cmd::features), {}, false, QStringLiteral("data"),
                                          ForceChannel::Webrtc);
        QVERIFY(QTest::qWaitFor([&] { return features.isSettled(); }, kWebrtcWait));
        QVERIFY(features.isResolved() && !features.value().isError());
        QCOMPARE(features.value().data().at("appKeepAlive"), json::value(true));

        // Events take the data channel too.
        const std::string lamp = rig.componentNamed("Living room floor lamp");
        const std::uint64_t sentBefore = session->eventsSent();
        rig.simulator->execute({{"op", "write"}, {"component", lamp}, {"value", true}});
        QTRY_COMPARE_WITH_TIMEOUT(rig.events(node).componentEvents(lamp).size(), 1u, kWebrtcWait);
        QCOMPARE(session->eventsSent(), sentBefore + 1);

        // The server closes the channel; the client hears it and keeps its WebSocket.
        QSignalSpy down(node, &ConnectionNode::webrtcDisconnect);
        rig.simulator->execute({{"op", "dataChannel"}, {"action", "close"}});
        QTRY_COMPARE_WITH_TIMEOUT(down.count(), 1, kWebrtcWait);
        QVERIFY(node->wsConnected());
        QVERIFY(!SimRig::request(node, cmd::features)->isError());
    }
};

QTEST_GUILESS_MAIN(TestSimWebrtc)
#include "test_sim_webrtc.moc"
