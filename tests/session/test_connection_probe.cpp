// The WebSocket probe against loopback endpoints: one that accepts the subprotocol, one
// that refuses the connection, and one that accepts TCP but never answers the handshake.
#include "core/Clock.h"
#include "session/support/LogCapture.h"
#include "session/support/WsTestServer.h"
#include "session/transport/WsProbe.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

using namespace veltra;
using veltra::test::LogCapture;

namespace {
// Upper bound in milliseconds for the QTRY waits on real socket events.
constexpr int kWait = 5000;
}

class TestConnectionProbe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The server accepts only "janus-protocol". A probe that offers it resolves true, and the
    // server then sees the socket close without sending anything.
    void answeringEndpointIsTrueAndClosedAtOnce() {
        ScopedVirtualClock virtualClock;
        LogCapture logs;
        QWebSocketServer server(QStringLiteral("probe"), QWebSocketServer::NonSecureMode);
        server.setSupportedSubprotocols({QStringLiteral("janus-protocol")});
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QString offered;
        bool closed = false;
        QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&] {
            QWebSocket* socket = server.nextPendingConnection();
            offered = socket->subprotocol();
            QObject::connect(socket, &QWebSocket::disconnected, &server, [&closed] { closed = true; });
        });

        auto probe = probeWebSocket(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort())),
                                    QStringLiteral("janus-protocol"));
        QTRY_VERIFY_WITH_TIMEOUT(probe.isSettled(), kWait);
        QCOMPARE(probe.value(), true);
        QCOMPARE(offered, QStringLiteral("janus-protocol"));
        QTRY_VERIFY_WITH_TIMEOUT(closed, kWait);
        QVERIFY(logs.has("ws:try:open"));
        // No timer is left on the virtual clock, so a successful probe cancels its timeout.
        QCOMPARE(virtualClock.clock.pending(), std::size_t(0));
    }

    // Nothing listens on the port, so the refusal ends the probe through the error path before any
    // timeout.
    void refusedEndpointIsFalse() {
        ScopedVirtualClock virtualClock;
        LogCapture logs;
        auto probe = probeWebSocket(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(test::WsTestServer::unusedPort())),
                                    QStringLiteral("janus-protocol"));
        QTRY_VERIFY_WITH_TIMEOUT(probe.isSettled(), kWait);
        QCOMPARE(probe.value(), false);
        QVERIFY(logs.has("ws:try:error"));
        QVERIFY(!logs.has("ws:try:timeout"));
    }

    // The TCP connection is accepted but the WebSocket handshake is never answered, so only the
    // timeout can end the probe.
    void silentEndpointIsFalseAfterTheLimit() {
        ScopedVirtualClock virtualClock;
        LogCapture logs;
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        int accepted = 0;
        QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
            silent.nextPendingConnection();
            ++accepted;
        });

        auto probe = probeWebSocket(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(silent.serverPort())),
                                    QStringLiteral("janus-protocol"));
        QTRY_COMPARE_WITH_TIMEOUT(accepted, 1, kWait);
        // The default limit is 2000 ms of virtual time: at 1999 ms the probe is still pending, and
        // the next millisecond settles it false.
        virtualClock.clock.advance(1999);
        QVERIFY(probe.isPending());
        virtualClock.clock.advance(1);
        QCOMPARE(probe.value(), false);
        QVERIFY(logs.has("ws:try:timeout"));

        // The third argument sets the limit, here 300 ms.
        auto shorter = probeWebSocket(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(silent.serverPort())),
                                      QStringLiteral("janus-protocol"), 300);
        virtualClock.clock.advance(300);
        QCOMPARE(shorter.value(), false);
    }

    // Cancelling resolves false instead of rejecting, and it removes the timeout timer. An empty
    // subprotocol is accepted as an argument.
    void cancellingYieldsFalse() {
        ScopedVirtualClock virtualClock;
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        auto probe = probeWebSocket(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(silent.serverPort())), QString());
        QVERIFY(probe.cancel());
        QCOMPARE(probe.value(), false);
        QCOMPARE(virtualClock.clock.pending(), std::size_t(0));
    }
};

QTEST_GUILESS_MAIN(TestConnectionProbe)
#include "test_connection_probe.moc"
