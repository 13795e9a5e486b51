// The connection race against real WebSocket servers on loopback, timed in virtual
// time: attempt limits and pauses of the quick and normal race, the winner, a relay
// whose server is absent at first, cancellation and the identity of replaced nodes.
#include "core/Clock.h"
#include "session/race/ConnectionRace.h"
#include "session/support/LogCapture.h"
#include "session/support/WsTestServer.h"
#include "session/transport/ConnectionNode.h"

#include <QSignalSpy>
#include <QtTest>

using namespace veltra;
using veltra::test::LogCapture;
using veltra::test::WsTestServer;

namespace {

// Real-time timeout in milliseconds for the QTRY waits, which cover socket traffic on loopback;
// the race's own limits and pauses move only when the test advances the virtual clock.
constexpr int kWait = 5000;

// Builds a loopback URL on the port from WsTestServer::unusedPort(); the tests use it as the
// candidate whose connection is refused.
QString refusedUrl() { return QStringLiteral("ws://127.0.0.1:%1").arg(WsTestServer::unusedPort()); }

// Moves virtual time forward to the absolute time t.
void advanceTo(VirtualClock& clock, std::int64_t t) { clock.advance(t - clock.monotonicMs()); }

}  // namespace

// Each slot builds its own ScopedVirtualClock, real servers and a fresh ConnectionRace, so no
// timer, socket or node carries over from one test to the next.
class TestRace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the expected start time and time limit of successive attempts against one
    // candidate, for quick and normal races, with a silent or a refused socket.
    void attemptTimings_data() {
        QTest::addColumn<bool>("quick");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QList<qint64>>("starts");  // virtual times at which attempts start
        QTest::addColumn<QList<qint64>>("limits");  // time limit of each of those attempts

        // Quick: limits 4000, 6000, then 10000; pauses 1000, 3000, then 15000.
        const QList<qint64> quickStarts{0, 5000, 14000, 39000};
        // Each start is the previous start plus its limit plus the next pause: 0+4000+1000=5000,
        // 5000+6000+3000=14000, 14000+10000+15000=39000; the fourth row checks that the 10000
        // limit still holds after the third pause.
        const QList<qint64> quickLimits{4000, 6000, 10000, 10000};
        // Normal: 10000 and 15000 throughout.
        const QList<qint64> normalStarts{0, 25000, 50000};
        // Traced the same way: 0+10000+15000=25000, then 25000+10000+15000=50000.
        const QList<qint64> normalLimits{10000, 10000, 10000};
        // The quick and normal schedules are expected to be identical whether the socket stays
        // open and silent or is refused at once.
        QTest::newRow("quick, silent server") << true << false << quickStarts << quickLimits;
        QTest::newRow("quick, refused") << true << true << quickStarts << quickLimits;
        QTest::newRow("normal, silent server") << false << false << normalStarts << normalLimits;
        QTest::newRow("normal, refused") << false << true << normalStarts << normalLimits;
    }
    void attemptTimings() {
        QFETCH(bool, quick);
        QFETCH(bool, refused);
        QFETCH(QList<qint64>, starts);
        QFETCH(QList<qint64>, limits);
        ScopedVirtualClock virtualClock;
        VirtualClock& clock = virtualClock.clock;
        WsTestServer server;
        // With no first message, the accepted socket never reports its server, so each attempt can
        // only end at its time limit.
        server.setFirstMessage(WsTestServer::FirstMessage::Nothing);
        // In the refused rows the server still runs but gets no candidate.
        const QString url = refused ? refusedUrl() : server.url();
        ConnectionRace race;
        QSignalSpy ready(&race, &ConnectionRace::nodeReady);

        auto attempt = race.connectTo({url}, QStringLiteral("P"), quick);
        QVERIFY(race.hasConnectionAttempt());
        QCOMPARE(race.isQuick(), quick);
        for (int i = 0; i < starts.size(); ++i) {
            // The count rises by one at each start, so it also confirms that no attempt began
            // early.
            QCOMPARE(race.attemptCount(url), i + 1);
            // Let the socket get as far as it will: open and silent, or refused.
            if (refused)
                QTRY_VERIFY_WITH_TIMEOUT(race.node(url)->serverConnected() == false, kWait);
            else
                QTRY_COMPARE_WITH_TIMEOUT(server.openClients(), 1, kWait);
            // One millisecond before the limit the socket must still be open, which shows that the
            // limit is not shorter than listed.
            advanceTo(clock, starts[i] + limits[i] - 1);
            if (!refused) QCOMPARE(server.openClients(), 1);
            advanceTo(clock, starts[i] + limits[i]);
            // The attempt ended: the socket is closed, the node waits out its pause.
            QCOMPARE(race.node(url)->ws(), nullptr);
            // The close reaches the server through real socket traffic, so it needs a real-time
            // wait, not a virtual advance.
            if (!refused) QTRY_COMPARE_WITH_TIMEOUT(server.openClients(), 0, kWait);
            if (i + 1 < starts.size()) {
                // The count may not rise before the listed start, so the pause is not shorter than
                // listed either.
                advanceTo(clock, starts[i + 1] - 1);
                QCOMPARE(race.attemptCount(url), i + 1);
                advanceTo(clock, starts[i + 1]);
            }
        }
        // Failures never settle the attempt: it keeps retrying, stays pending and leaves no active
        // connection.
        QCOMPARE(ready.count(), 0);
        QVERIFY(attempt.isPending());
        QVERIFY(!race.hasActiveConnection());
    }

    // The default server first message leads the node to become ready; without the quick flag the
    // race uses the normal schedule.
    void connectedServerMakesTheNodeReady() {
        ScopedVirtualClock virtualClock;
        WsTestServer server;
        ConnectionRace race;
        QSignalSpy ready(&race, &ConnectionRace::nodeReady);
        auto attempt = race.connectTo({server.url()}, QStringLiteral("P"));
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, kWait);
        ConnectionNode* node = race.node(server.url());
        // The first argument of nodeReady is the node that became ready.
        QCOMPARE(ready.front().front().value<ConnectionNode*>(), node);
        QCOMPARE(race.activeConnectionNode(), node);
        QCOMPARE(race.activeConnectionUrl(), server.url());
        QCOMPARE(race.connectedConnectionNodeList(), QList<ConnectionNode*>{node});
        QCOMPARE(race.activeConnections(), QStringList{server.url()});
        // The attempt stays pending (the login continues from here), and the time limit
        // of the finished attempt does not cut the node off.
        virtualClock.clock.advance(60000);
        QVERIFY(attempt.isPending());
        QVERIFY(node->wsConnected());
        // A count of 1 after 60000 virtual ms shows a ready node is neither cut off nor retried.
        QCOMPARE(race.attemptCount(server.url()), 1);
    }

    void typedAddressIsTheOnlyCandidate() {
        ScopedVirtualClock virtualClock;
        WsTestServer server;
        ConnectionRace race;
        QSignalSpy ready(&race, &ConnectionRace::nodeReady);
        CandidateInput input;
        input.staticAddress = QStringLiteral("127.0.0.1:%1").arg(server.port());
        race.connect(QStringLiteral("P7"), input);
        QCOMPARE(race.nodeKeys(), QStringList{server.url()});
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, kWait);
        // The socket path is the name given to connect, with a leading slash.
        QCOMPARE(server.paths(), QStringList{QStringLiteral("/P7")});
    }

    void relayWaitsForItsServer() {
        ScopedVirtualClock virtualClock;
        WsTestServer relay;
        relay.setFirstMessage(WsTestServer::FirstMessage::ServerAbsent);
        ConnectionRace race;
        QSignalSpy ready(&race, &ConnectionRace::nodeReady);
        race.connectTo({relay.url()}, QStringLiteral("P"), true);
        // The relay answers that its server is absent, which the node reports as serverConnected()
        // being false.
        QTRY_VERIFY_WITH_TIMEOUT(race.node(relay.url())->serverConnected() == false, kWait);
        // Answered, but without the server: no limit, no retry, not active.
        virtualClock.clock.advance(60000);
        QCOMPARE(race.attemptCount(relay.url()), 1);
        QCOMPARE(ready.count(), 0);
        QVERIFY(!race.hasActiveConnection());

        // Once the relay reports its server, the waiting node becomes ready without a new attempt.
        relay.setServerConnected(true);
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, kWait);
        QCOMPARE(race.activeConnectionNode(), race.node(relay.url()));
        // A later flip does not announce the node again.
        relay.setServerConnected(false);
        relay.setServerConnected(true);
        // With no condition to poll, a short real wait lets any further status messages arrive.
        QTest::qWait(50);
        QCOMPARE(ready.count(), 1);
    }

    void relayLostWhileWaitingIsRetried() {
        ScopedVirtualClock virtualClock;
        WsTestServer relay;
        relay.setFirstMessage(WsTestServer::FirstMessage::ServerAbsent);
        ConnectionRace race;
        race.connectTo({relay.url()}, QStringLiteral("P"), true);
        QTRY_VERIFY_WITH_TIMEOUT(race.node(relay.url())->serverConnected() == false, kWait);
        relay.closeClients();
        // The relay closing the socket drops the node's ws, which starts the pause before a retry.
        QTRY_VERIFY_WITH_TIMEOUT(race.node(relay.url())->ws() == nullptr, kWait);
        virtualClock.clock.advance(1000);  // the first pause of a quick race
        QCOMPARE(race.attemptCount(relay.url()), 2);
        // A second connection seen by the relay shows the retry reached it.
        QTRY_COMPARE_WITH_TIMEOUT(relay.connectionCount(), 2, kWait);
    }

    void firstCandidateInOrderIsActiveAndLosersAreDeleted() {
        ScopedVirtualClock virtualClock;
        LogCapture logs;
        WsTestServer first, second;
        const QString dead = refusedUrl();
        ConnectionRace race;
        QSignalSpy ready(&race, &ConnectionRace::nodeReady);
        race.connectTo({dead, first.url(), second.url()}, QStringLiteral("P"), true);
        QCOMPARE(race.nodeKeys(), (QStringList{dead, first.url(), second.url()}));
        // Both live servers become ready; the active node is chosen by candidate order, not by
        // which was ready first.
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 2, kWait);
        QCOMPARE(race.activeConnectionNode(), race.node(first.url()));
        QCOMPARE(race.connectedConnectionNodeList().size(), 2);

        // The dead candidate ends its attempt and, with a winner present, is not retried.
        virtualClock.clock.advance(4000 + 1000);
        // At 5000, the end of the dead candidate's first limit and pause, it has not been retried
        // but deleted.
        QCOMPARE(race.attemptCount(dead), 1);
        QCOMPARE(race.nodeKeys(), (QStringList{first.url(), second.url()}));
        QVERIFY(logs.line("user:session:connection:delete").find(dead.toStdString()) != std::string::npos);

        // Keeps only the node under the given key; the others are deleted and their sockets
        // closed.
        race.clearConnectionNodes(first.url());
        QCOMPARE(race.nodeKeys(), QStringList{first.url()});
        QTRY_COMPARE_WITH_TIMEOUT(second.openClients(), 0, kWait);
        QCOMPARE(first.openClients(), 1);
    }

    void cancellingTheAttemptClearsEveryNode() {
        ScopedVirtualClock virtualClock;
        WsTestServer silent;
        silent.setFirstMessage(WsTestServer::FirstMessage::Nothing);
        ConnectionRace race;
        auto attempt = race.connectTo({silent.url(), refusedUrl()}, QStringLiteral("P"));
        QTRY_COMPARE_WITH_TIMEOUT(silent.openClients(), 1, kWait);
        // QPointer tracks the node's deletion, which may finish later, hence the QTRY on isNull.
        QPointer<ConnectionNode> node = race.node(silent.url());
        QVERIFY(attempt.cancel());
        QVERIFY(!race.hasConnectionAttempt());
        QVERIFY(race.nodeKeys().isEmpty());
        QVERIFY(race.activeConnections().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(silent.openClients(), 0, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(node.isNull(), kWait);
        // No limit or pause of a deleted node is left behind.
        QCOMPARE(virtualClock.clock.pending(), std::size_t(0));
    }

    void lateResultsOfReplacedNodesAreIgnored() {
        ScopedVirtualClock virtualClock;
        WsTestServer silent;
        silent.setFirstMessage(WsTestServer::FirstMessage::Nothing);
        ConnectionRace race;
        QSignalSpy ready(&race, &ConnectionRace::nodeReady);
        race.connectTo({silent.url()}, QStringLiteral("P"));
        QTRY_COMPARE_WITH_TIMEOUT(silent.openClients(), 1, kWait);
        QPointer<ConnectionNode> old = race.node(silent.url());

        // A new race replaces the node under the same key.
        race.connectTo({silent.url()}, QStringLiteral("P"));
        ConnectionNode* current = race.node(silent.url());
        // The new node starts its own count, so the replaced node's attempts are not added to it.
        QCOMPARE(race.attemptCount(silent.url()), 1);
        QTRY_VERIFY_WITH_TIMEOUT(old.isNull(), kWait);
        // The old socket closes and the new one opens, so the count can pass 0 or 2 before it
        // settles at 1.
        QTRY_COMPARE_WITH_TIMEOUT(silent.openClients(), 1, kWait);
        // The silent server now reports its server to clients, so only the live node can become
        // ready.
        silent.setServerConnected(true);
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, kWait);
        QCOMPARE(ready.front().front().value<ConnectionNode*>(), current);

        // Deleting a node whose attempt runs leaves nothing to fire later.
        race.deleteConnectionNode(silent.url());
        // 100000 virtual ms exceeds any limit and pause of the schedules, so a leftover timer of
        // the deleted node would have fired.
        virtualClock.clock.advance(100000);
        QVERIFY(race.nodeKeys().isEmpty());
        QCOMPARE(ready.count(), 1);
    }

    void releaseAndDetach() {
        ScopedVirtualClock virtualClock;
        WsTestServer a, b;
        ConnectionRace race;
        QSignalSpy ready(&race, &ConnectionRace::nodeReady);
        race.connectTo({a.url(), b.url()}, QStringLiteral("P"));
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 2, kWait);

        // Detaching removes the node from the race and clears its parent, so the caller owns it
        // and deletes it here.
        ConnectionNode* detached = race.detachConnectionNode(race.node(a.url()));
        QVERIFY(detached);
        QCOMPARE(detached->parent(), nullptr);
        QCOMPARE(race.nodeKeys(), QStringList{b.url()});
        QVERIFY(detached->wsConnected());  // still open: the caller closes it
        // With a's node gone, the next connected node in order becomes active.
        QCOMPARE(race.activeConnectionNode(), race.node(b.url()));
        delete detached;
        QTRY_COMPARE_WITH_TIMEOUT(a.openClients(), 0, kWait);

        ConnectionNode* node = race.node(b.url());
        int reconnects = 0;
        QObject::connect(node, &ConnectionNode::serverReconnect, node, [&] { ++reconnects; });
        // Release drops the socket, clears serverWasConnected and disconnects serverReconnect
        // receivers, the test's lambda included, so emitting it afterwards counts nothing.
        ConnectionRace::releaseConnectionNode(node);
        QVERIFY(!node->serverWasConnected());
        QCOMPARE(node->ws(), nullptr);
        QVERIFY(!race.hasActiveConnection());
        Q_EMIT node->serverReconnect(node->address());
        QCOMPARE(reconnects, 0);
    }

    void emptyCandidateListWaitsForever() {
        ScopedVirtualClock virtualClock;
        ConnectionRace race;
        CandidateInput input;
        // With no cloud, mDNS or static address the candidate list is empty, so no node exists to
        // fail or time out.
        input.cloudNetwork = false;
        input.mdnsNetwork = false;
        auto attempt = race.connect(QStringLiteral("P"), input);
        virtualClock.clock.advance(1'000'000);
        QVERIFY(attempt.isPending());
        QVERIFY(race.hasConnectionAttempt());
        QVERIFY(race.nodeKeys().isEmpty());
        // reset() cancels the pending attempt, the only way it ends here.
        race.reset();
        QVERIFY(attempt.isCanceled());
    }
};

// Runs the tests in a non-GUI application, whose event loop drives the sockets.
QTEST_GUILESS_MAIN(TestRace)
#include "test_race.moc"
