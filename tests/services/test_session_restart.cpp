// The server restarts while an account is logged in at its typed address: the socket
// closes, the session waits the first quick pause and races again, and a candidate
// whose socket is refused is dialled again every first quick pause while its attempt's
// limit runs, so the account is back within about a second of the server listening when
// it listens during the race's first two attempts (about ten seconds). In virtual time
// against the simulated server; the relay keeps the slower pacing of the race.
#include "services/support/SessionRig.h"
#include "session/race/ConnectionRace.h"
#include "session/support/LogCapture.h"
#include "session/support/WsTestServer.h"

#include <QSignalSpy>
#include <QtTest>

using namespace veltra;
using veltra::test::LogCapture;
using veltra::test::SessionRig;
using veltra::test::WsTestServer;

namespace {

constexpr std::int64_t kFirstQuickPause = 1000;
constexpr std::int64_t kStep = 100;

}  // namespace

class TestSessionRestart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Config::resetForTesting(); }

    void loggedInAgainSoonAfterTheServerListens_data() {
        QTest::addColumn<qint64>("downMs");
        QTest::newRow("down 0.5 s") << qint64(500);
        QTest::newRow("down 5 s") << qint64(5000);
        // Listening again during the second attempt of the race.
        QTest::newRow("down 8 s") << qint64(8000);
    }
    void loggedInAgainSoonAfterTheServerListens() {
        QFETCH(qint64, downMs);
        LogCapture logs;
        SessionRig rig;
        QVERIFY2(rig.sim.started, qPrintable(rig.sim.startError));
        PCancelable<User*> registration = rig.registerAndLogin("admin");
        QVERIFY(rig.waitFor([&] { return registration.isSettled(); }));
        QVERIFY(registration.isResolved());
        User* account = registration.value();
        UserSession* session = account->session();
        QSignalSpy restarted(rig.sim.simulator.get(), &sim::Simulator::restarted);
        QSignalSpy disconnected(session, &UserSession::disconnected);
        VirtualClock& clock = rig.sim.virtualClock->clock;

        rig.sim.simulator->restart(downMs);
        rig.advance(kStep, kStep);  // the quit notice and the closed socket
        QVERIFY(rig.waitFor([&] { return logs.has("session:event:signaling:closed"); }));
        QVERIFY(disconnected.count() >= 1);
        QVERIFY(!account->isReady());
        // The redial that finds the server may fall in the step in which it listens.
        while (restarted.isEmpty() && clock.monotonicMs() < 60000 + downMs) rig.advance(kStep, kStep);
        QCOMPARE(restarted.count(), 1);

        const std::int64_t listening = clock.monotonicMs();
        while (!account->isReady() && clock.monotonicMs() - listening <= kFirstQuickPause + kStep)
            rig.advance(kStep, kStep);
        QVERIFY2(account->isReady(), qPrintable(QStringLiteral("not ready %1 ms after listening")
                                                    .arg(clock.monotonicMs() - listening)));
        QVERIFY(session->isHeartbeatRunning());
        QVERIFY(session->race().isQuick());
        // One race after the loss; the redials belong to its attempts.
        QCOMPARE(logs.count("user:session:connect"), 2);
        QVERIFY(session->race().attemptCount(session->activeNode()->address()) <= 3);
    }

    // Within a quick race's attempt, a refused local candidate is dialled again after the
    // first quick pause; the relay is not, and neither is any candidate of a normal race.
    void refusedCandidateRedials_data() {
        QTest::addColumn<bool>("quick");
        QTest::addColumn<bool>("relay");
        QTest::addColumn<int>("dials");  // sockets opened during the first attempt (4000 ms)
        QTest::newRow("quick, local") << true << false << 4;
        QTest::newRow("quick, relay") << true << true << 1;
        QTest::newRow("normal, local") << false << false << 1;
    }
    void refusedCandidateRedials() {
        QFETCH(bool, quick);
        QFETCH(bool, relay);
        QFETCH(int, dials);
        ScopedVirtualClock virtualClock;
        LogCapture logs;
        const QString url = QStringLiteral("ws://127.0.0.1:%1").arg(WsTestServer::unusedPort());
        if (relay) Config::overrideForTesting(json::object{{"wsCloudAddress", url.toStdString()}});
        ConnectionRace race;
        auto attempt = race.connectTo({url}, QStringLiteral("P"), quick);
        for (std::int64_t t = 0; t < 4000 - kStep; t += kStep) {
            // Let each socket be refused before time moves on.
            QTRY_VERIFY_WITH_TIMEOUT(race.node(url)->serverConnected() == false, 5000);
            QTest::qWait(10);
            virtualClock.clock.advance(kStep);
        }
        QCOMPARE(race.attemptCount(url), 1);
        QCOMPARE(logs.count("user:session:connection:redial"), dials - 1);
        QCOMPARE(logs.count("user:session:connection:failed"), dials);
        QVERIFY(attempt.isPending());
    }

    // A winner elsewhere stops the redials of a refused candidate.
    void noRedialOnceANodeIsActive() {
        ScopedVirtualClock virtualClock;
        LogCapture logs;
        WsTestServer server;
        const QString dead = QStringLiteral("ws://127.0.0.1:%1").arg(WsTestServer::unusedPort());
        ConnectionRace race;
        QSignalSpy ready(&race, &ConnectionRace::nodeReady);
        race.connectTo({dead, server.url()}, QStringLiteral("P"), true);
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(logs.has("user:session:connection:failed"), 5000);
        virtualClock.clock.advance(3000);
        QTest::qWait(50);
        QCOMPARE(logs.count("user:session:connection:redial"), 0);
    }
};

QTEST_GUILESS_MAIN(TestSessionRestart)
#include "test_session_restart.moc"
