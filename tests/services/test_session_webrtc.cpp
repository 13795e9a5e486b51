// The account session over a real data channel: the simulated server behind its relay,
// the peer connections relay-only through a coturn TURN server on loopback (TCP). The
// server's side of the data channel can stall (it stays open and drops everything)
// while the WebSocket keeps working: the heartbeat must notice and rebuild the peer
// connection without ending the session, and so must the resume probe.
//
// Real time (webrtcbin runs on its own clock), with the heartbeat and probe timings
// shortened so a case takes seconds.
#include "core/Config.h"
#include "core/events/EventBus.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/lifecycle/UserSession.h"
#include "services/support/WireLoginLoader.h"
#include "session/support/LogCapture.h"
#include "session/support/webrtc/TurnServer.h"
#include "session/webrtc/GstRuntime.h"
#include "session/webrtc/GstWebrtcConnector.h"
#include "session/webrtc/PeerConnection.h"
#include "sim/peer/GstServerPeerFactory.h"
#include "sim/support/SimRig.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace veltra;
using veltra::test::LogCapture;
using veltra::test::SimRig;
using veltra::test::TurnServer;

namespace {

constexpr int kWebrtcWait = 20000;
constexpr std::int64_t kHeartbeatInterval = 1000;
constexpr std::int64_t kHeartbeatTimeout = 1500;
constexpr std::int64_t kRebuildLimit = 5000;

json::array iceServersFor(const TurnServer& turn) {
    return json::array{json::object{{"urls", json::array{turn.url(QStringLiteral("tcp")).toStdString()}},
                                    {"username", turn.options().user.toStdString()},
                                    {"credential", turn.options().password.toStdString()}}};
}

sim::SimulatorOptions relayedSimulator(const TurnServer& turn) {
    sim::SimulatorOptions options;
    options.relayPort = 0;
    options.iceServers = iceServersFor(turn);
    return options;
}

// The simulator in real time with its relay, and an account list whose only candidate
// is that relay.
struct WebrtcSessionRig {
    SimRig sim;
    EventBus bus;
    std::unique_ptr<Users> users;

    explicit WebrtcSessionRig(const TurnServer& turn) : sim(relayedSimulator(turn), true) {
        sim.server().setPeerFactory(std::make_shared<sim::GstServerPeerFactory>(QStringLiteral("relay")));
        Config::overrideForTesting(json::object{
            {"wsCloudAddress", sim.simulator->relay()->baseUrl().toStdString()},
            {"remoteServerBaseAddresses", json::array{turn.url(QStringLiteral("tcp")).toStdString()}},
            {"remoteServerIceConfig", json::object{{"username", turn.options().user.toStdString()},
                                                   {"credential", turn.options().password.toStdString()}}},
            {"heartbeat", json::object{{"interval", kHeartbeatInterval}, {"timeout", kHeartbeatTimeout}}},
            {"resume", json::object{{"webrtcProbe", 1000}, {"wsProbe", 1500}, {"rebuild", kRebuildLimit}}}});
        users = std::make_unique<Users>(bus, DeviceIdentity{"01HZTESTDEVICE0000000000RT", "Test PC"});
        CandidateInput input;
        input.mdnsNetwork = false;
        input.cloudNetwork = true;
        users->setCandidateInput(input);
        users->setLoginLoaderFactory([](User&) { return std::make_shared<test::WireLoginLoader>(); });
    }
    ~WebrtcSessionRig() {
        users.reset();
        Config::resetForTesting();
    }

    // Logs admin in and waits until its data channel carries requests; nullptr on failure.
    User* loginWithDataChannel() {
        PCancelable<User*> registration =
            users->registerUser(json::object{{"qrCode", sim.simulator->loginCode("admin")}, {"label", "admin"}}, true);
        if (!QTest::qWaitFor([&] { return registration.isSettled(); }, kWebrtcWait) || !registration.isResolved())
            return nullptr;
        User* account = registration.value();
        ConnectionNode* node = account->session()->activeNode();
        if (!node || !QTest::qWaitFor([&] { return node->webrtcConnected() && serverChannelUp(); }, kWebrtcWait))
            return nullptr;
        return account;
    }
    bool serverChannelUp() {
        const auto sessions = sim.server().sessions();
        return !sessions.empty() && sessions.front()->dataChannelUp();
    }
    void stallDataChannel() {
        const json::object done = sim.simulator->execute({{"op", "dataChannel"}, {"action", "stall"}});
        QVERIFY(done.at("ok").as_bool());
    }
};

// A request forced over the data channel answered within ms.
bool answersOverDataChannel(ConnectionNode* node, int ms = 3000) {
    auto reply = node->sendCommand(std::string(cmd::features), {}, false, QStringLiteral("data"), ForceChannel::Webrtc);
    return QTest::qWaitFor([&] { return reply.isSettled(); }, ms) && reply.isResolved() && reply.value().hasAnswer();
}

}  // namespace

class TestSessionWebrtc : public QObject {
    Q_OBJECT

    std::unique_ptr<TurnServer> m_turn;

private Q_SLOTS:
    void initTestCase() {
        if (!TurnServer::available()) QSKIP("coturn's turnserver is not installed");
        QString why;
        if (!ensureGstWebrtc(&why)) QSKIP(qPrintable(why));
        m_turn = std::make_unique<TurnServer>();
        QVERIFY(m_turn->start({}));
        GstWebrtcOptions options;
        options.iceTransportPolicy = QStringLiteral("relay");
        GstWebrtcConnector::installAsDefault(options);
    }
    void cleanupTestCase() {
        ConnectionNode::setDefaultWebrtcConnector(nullptr);
        QVERIFY(QTest::qWaitFor([] { return PeerConnection::closingCount() == 0; }, kWebrtcWait));
        m_turn.reset();
    }

    // The data channel stops carrying anything while the WebSocket works: the beat that
    // fails over the channel passes over the WebSocket, no miss is counted, the session
    // and its node stay, and a new peer connection carries requests again.
    void heartbeatFailingOnlyOverTheDataChannelRebuildsThePeer() {
        LogCapture logs;
        WebrtcSessionRig rig(*m_turn);
        QVERIFY2(rig.sim.started, qPrintable(rig.sim.startError));
        User* account = rig.loginWithDataChannel();
        QVERIFY(account);
        UserSession* session = account->session();
        ConnectionNode* node = session->activeNode();
        const QPointer<WebrtcPeer> stalledPeer(node->peer());
        QSignalSpy disconnected(session, &UserSession::disconnected);

        rig.stallDataChannel();
        QVERIFY(!answersOverDataChannel(node, 1000));
        QVERIFY(QTest::qWaitFor([&] { return logs.has("session:heartbeat:webrtc:stale"); },
                                3 * (kHeartbeatInterval + kHeartbeatTimeout)));
        QVERIFY(QTest::qWaitFor([&] { return node->peer() != stalledPeer.data() && node->webrtcConnected(); }, kWebrtcWait));
        QVERIFY(QTest::qWaitFor([&] { return rig.serverChannelUp(); }, kWebrtcWait));
        QVERIFY(answersOverDataChannel(node));

        QCOMPARE(session->activeNode(), node);
        QCOMPARE(disconnected.count(), 0);
        QCOMPARE(logs.count("session:heartbeat:miss"), 0);
        QCOMPARE(logs.count("user:session:connect"), 1);
        QVERIFY(!logs.has("session:heartbeat:webrtc:reconnect:error"));
        QVERIFY(account->isReady());
        QVERIFY(session->isHeartbeatRunning());
        // The next beats pass over the new channel.
        logs.clear();
        QTest::qWait(int(2 * kHeartbeatInterval + 500));
        QVERIFY(!logs.has("session:heartbeat:webrtc:stale"));
        QVERIFY(!logs.has("session:heartbeat:miss"));
    }

    // The window comes back with a dead data channel and a live WebSocket: the node is
    // suspect at once, so requests take the WebSocket; the peer connection is rebuilt
    // within resume.rebuild; the session stays.
    void resumeWithADeadDataChannelRebuildsThePeer() {
        LogCapture logs;
        WebrtcSessionRig rig(*m_turn);
        QVERIFY2(rig.sim.started, qPrintable(rig.sim.startError));
        User* account = rig.loginWithDataChannel();
        QVERIFY(account);
        UserSession* session = account->session();
        ConnectionNode* node = session->activeNode();
        const QPointer<WebrtcPeer> stalledPeer(node->peer());
        // Only the probe may find the stall: the heartbeat stays out of the way.
        session->stopHeartbeat();
        QSignalSpy stale(session, &UserSession::stale);
        QSignalSpy disconnected(session, &UserSession::disconnected);

        rig.stallDataChannel();
        QElapsedTimer sinceResume;
        sinceResume.start();
        rig.bus.publish("device:resume");
        QVERIFY(node->webrtcSuspect());
        // Preferred path now: the WebSocket, which answers although the channel is stuck.
        PCancelable<json::value> features = session->requestData(cmd::features);
        QVERIFY(QTest::qWaitFor([&] { return features.isSettled(); }, 2000));
        QVERIFY(features.isResolved());

        QVERIFY(QTest::qWaitFor([&] { return logs.has("session:resume:probe"); }, kWebrtcWait));
        const std::string probe = logs.line("session:resume:probe");
        QVERIFY2(probe.find("\"websocket\":true") != std::string::npos, probe.c_str());
        QVERIFY2(probe.find("\"webrtc\":false") != std::string::npos, probe.c_str());
        QVERIFY2(probe.find("\"rebuilt\":true") != std::string::npos, probe.c_str());
        QVERIFY(sinceResume.elapsed() < 1000 + kRebuildLimit + 1000);
        QVERIFY(logs.has("session:resume:webrtc:stale"));
        QVERIFY(!logs.has("session:resume:webrtc:rebuild:failed"));
        QVERIFY(!logs.has("session:resume:dead"));

        // A new peer whose channel carries requests; the node is trusted again.
        QVERIFY(node->peer() != stalledPeer.data());
        QVERIFY(node->webrtcConnected());
        QVERIFY(!node->webrtcSuspect());
        QVERIFY(answersOverDataChannel(node));
        QCOMPARE(stale.count(), 1);
        QCOMPARE(disconnected.count(), 0);
        QCOMPARE(session->activeNode(), node);
        QCOMPARE(logs.count("user:session:connect"), 1);
        QVERIFY(account->isReady());
    }
};

QTEST_GUILESS_MAIN(TestSessionWebrtc)
#include "test_session_webrtc.moc"
