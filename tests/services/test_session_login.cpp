// The account session end to end against the simulated server over loopback sockets, in
// virtual time: the login of every user state, the PIN, the login that gets no answer,
// the server leaving and coming back on the relay, lost heartbeats, heartbeat.maxMisses
// 0, the resume probe, and the server's session expiry.
#include "services/accounts/AccountErrors.h"
#include "services/support/SessionRig.h"
#include "session/support/LogCapture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace veltra;
using veltra::test::LogCapture;
using veltra::test::SessionRig;

namespace {

// A BasicError maps to its name() and any other exception to "foreign". A null pointer skips the
// rethrow and yields an empty string.
QString errorClass(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const BasicError& e) {
        return QString::fromStdString(e.name());
    } catch (...) {
        return QStringLiteral("foreign");
    }
    return {};
}


}  // namespace

class TestSessionLogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // This runs after each test, so a Config override such as heartbeat.maxMisses 0 does not leak
    // into later tests.
    void cleanup() { Config::resetForTesting(); }

    void loginOfEveryUserState_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("error");    // "" for a login that ends ready
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("overlay");
        QTest::addColumn<bool>("heartbeat");
        // "pending" is the only row whose heartbeat is off afterwards. The disabled and inactive
        // logins are rejected yet keep the heartbeat running.
        QTest::newRow("authorised") << "admin" << "" << "" << "" << true;
        QTest::newRow("pending") << "installer" << "PendingAuthorizationError" << "Device is waiting for authorization!"
                                 << "Pending authorization" << false;
        QTest::newRow("disabled") << "lodger" << "InactiveUserError" << "User is not active!" << "User is disabled!"
                                  << true;
        // "disabled" and "inactive" share an error class but differ in message, while both show
        // the same overlay title.
        QTest::newRow("inactive") << "holiday" << "InactiveUserError" << "User is disabled!" << "User is disabled!"
                                  << true;
    }
    void loginOfEveryUserState() {
        QFETCH(QString, user);
        QFETCH(QString, error);
        QFETCH(QString, message);
        QFETCH(QString, overlay);
        QFETCH(bool, heartbeat);
        SessionRig rig;
        QVERIFY2(rig.sim.started, qPrintable(rig.sim.startError));
        PCancelable<User*> registration = rig.registerAndLogin(user.toStdString());
        QVERIFY(rig.waitFor([&] { return registration.isSettled(); }));
        User* account = rig.users->getUserNodeByQr(QString::fromStdString(rig.sim.simulator->loginCode(user.toStdString())));
        if (error.isEmpty()) {
            QVERIFY(registration.isResolved());
            QCOMPARE(registration.value(), account);
            QVERIFY(account->isReady());
            QCOMPARE(account->connectionStatus(), ConnectionStatus::connected);
            QCOMPARE(account->loginProgress().stepName, loginstep::redirecting);
            // Exactly one interface download is expected per successful login.
            QCOMPARE(rig.counters->interfaceDownloads, 1);
            // The widget behaviours load in the background (asyncWidgetBehaviorsLoad).
            QVERIFY(rig.waitFor([&] { return rig.counters->componentReads == 1; }));
            QVERIFY(rig.counters->components > 0);
            QVERIFY(!account->serverFeatures().empty());
            QVERIFY(!rig.users->showActiveUserOverlay());
        } else {
            QVERIFY(registration.isRejected());
            QCOMPARE(errorClass(registration.error()), error);
            QCOMPARE(QString::fromStdString(errorMessage(registration.error())), message);
            QCOMPARE(rig.users->activeOverlayMessage().title, overlay);
            QVERIFY(rig.users->showActiveUserOverlay());
            QVERIFY(account && !account->hasToken() && !account->isReady());
        }
        // The heartbeat expectation applies to both the accepted and the rejected branches.
        QCOMPARE(account->session()->isHeartbeatRunning(), heartbeat);
    }

    void pinDemandedWrongThenRight() {
        SessionRig rig;
        QVERIFY(rig.sim.started);
        PCancelable<User*> registration = rig.registerAndLogin("anna");
        // The freshly registered user is expected to be the first entry of the list.
        User* account = rig.users->list().front();
        QSignalSpy pinRequested(account, &User::pinRequested);
        QSignalSpy pinRejected(account, &User::pinRejected);
        QVERIFY(rig.waitFor([&] { return account->demandsPin(); }));
        QCOMPARE(rig.users->activeOverlayMessage().kind, OverlayMessage::Kind::Pin);
        QVERIFY(rig.users->showActiveUserOverlay());

        account->setUserPasswordCheck(QStringLiteral("1111"));
        // The wrong PIN is only sent once the 500 virtual ms pass. It is then rejected with
        // "Invalid PIN!", while the PIN is still demanded and the registration stays pending.
        rig.advance(500);  // the check is debounced
        QVERIFY(rig.waitFor([&] { return pinRejected.count() == 1; }));
        QCOMPARE(pinRejected.front().front().toString(), QStringLiteral("Invalid PIN!"));
        QVERIFY(account->demandsPin() && registration.isPending());

        account->setUserPasswordCheck(QStringLiteral("2468"));
        rig.advance(500);
        QVERIFY(rig.waitFor([&] { return registration.isSettled(); }));
        QVERIFY(registration.isResolved());
        QVERIFY(account->isReady() && !account->demandsPin());
        // The PIN is requested only once, so a rejected PIN does not emit pinRequested again.
        QCOMPARE(pinRequested.count(), 1);
    }

    // The retry loop gives up after connectRace.retryDelay without any answer: the
    // account is told (an error the overlay shows with RETRY and CANCEL) and the session
    // starts over by itself; an answer later clears the error.
    void loginWithoutAnswerIsReportedAndRetried() {
        // The capture is created before the rig so it also sees the rig's log lines.
        LogCapture logs;
        SessionRig rig;
        QVERIFY(rig.sim.started);
        // The simulator swallows the login command, so it is received but never answered. "ok"
        // confirms the fault was installed.
        const json::object fault = rig.sim.simulator->execute(json::object{{"op", "fault"}, {"cmd", "login"}, {"swallow", true}});
        QVERIFY(fault.at("ok").as_bool());
        PCancelable<User*> registration = rig.registerAndLogin("admin");
        User* account = rig.users->list().front();
        QVERIFY(rig.waitFor([&] { return account->session()->hasActiveConnection(); }));
        QCOMPARE(rig.users->activeOverlayMessage().title, QStringLiteral("Authenticating"));
        // In this rig, 16000 virtual ms are enough for the retry loop to give up on the unanswered
        // login.
        rig.advance(16000);
        QVERIFY(rig.waitFor([&] { return rig.users->currentConnectionError() != nullptr; }));
        QCOMPARE(errorClass(rig.users->currentConnectionError()), QStringLiteral("SessionConnectError"));
        const OverlayMessage shown = rig.users->activeOverlayMessage();
        QCOMPARE(shown.kind, OverlayMessage::Kind::Error);
        QCOMPARE(shown.title, QStringLiteral("Connection failed!"));
        QVERIFY(logs.has("user:session:login:unanswered"));
        // The connection error does not reject the registration. It stays pending while the
        // session starts over.
        QVERIFY(registration.isPending());

        // After the faults are cleared, 3500 ms let the restarted session's login be answered,
        // which resolves the registration and clears the error.
        rig.sim.simulator->execute(json::object{{"op", "clearFaults"}});
        rig.advance(3500);
        QVERIFY(rig.waitFor([&] { return registration.isSettled(); }));
        QVERIFY(registration.isResolved() && account->isReady());
        QVERIFY(!rig.users->currentConnectionError());
    }

    // The relay reports the server gone and back within 3000 ms: the login runs again on
    // the same node, and no race starts.
    void serverGoneAndBackOnTheRelay() {
        LogCapture logs;
        SessionRig rig(true);
        QVERIFY2(rig.sim.started, qPrintable(rig.sim.startError));
        PCancelable<User*> registration = rig.registerAndLogin("admin");
        QVERIFY(rig.waitFor([&] { return registration.isSettled(); }));
        QVERIFY(registration.isResolved());
        User* account = registration.value();
        UserSession* session = account->session();
        // The node is kept so the test can show that the relay's return reuses it instead of
        // racing to a new one.
        ConnectionNode* node = session->activeNode();
        QVERIFY(node);
        QSignalSpy disconnected(session, &UserSession::disconnected);
        QSignalSpy answered(session, &UserSession::loginAnswered);
        QVERIFY(rig.waitFor([&] { return rig.counters->componentReads == 1; }));

        rig.sim.simulator->execute(json::object{{"op", "relay"}, {"connected", false}});
        QVERIFY(rig.waitFor([&] { return disconnected.count() == 1; }));
        // Losing the server makes the account not ready, stops the heartbeat and shows the status
        // as reconnecting.
        QVERIFY(!account->isReady());
        QVERIFY(!session->isHeartbeatRunning());
        QCOMPARE(account->connectionStatus(), ConnectionStatus::reconnecting);
        // The server is away for 1000 ms, inside the 3000 ms window in which the same node logs in
        // again.
        rig.advance(1000);
        rig.sim.simulator->execute(json::object{{"op", "relay"}, {"connected", true}});
        QVERIFY(rig.waitFor([&] { return answered.count() == 1 && account->isReady(); }));
        QCOMPARE(session->activeNode(), node);
        rig.advance(4000);  // past the scheduled reconnect
        QCOMPARE(session->activeNode(), node);
        // Only the first login's connect is logged, so no race was started.
        QCOMPARE(logs.count("user:session:connect"), 1);
        QVERIFY(session->isHeartbeatRunning());
        // Every login re-reads the values.
        QVERIFY(rig.waitFor([&] { return rig.counters->componentReads == 2; }));
    }

    void threeLostHeartbeatsStartAQuickRace() {
        LogCapture logs;
        SessionRig rig;
        QVERIFY(rig.sim.started);
        PCancelable<User*> registration = rig.registerAndLogin("admin");
        QVERIFY(rig.waitFor([&] { return registration.isSettled(); }));
        User* account = registration.value();
        UserSession* session = account->session();
        QSignalSpy disconnected(session, &UserSession::disconnected);
        rig.advance(5000);  // one answered beat
        QCOMPARE(logs.count("session:heartbeat:miss"), 0);

        rig.sim.simulator->execute(json::object{{"op", "heartbeat"}, {"answer", false}});
        // This advances 3 × (5000 + 6000) + 1000 = 34000 ms with heartbeats unanswered.
        rig.advance(3 * (5000 + 6000) + 1000, 1000);
        QVERIFY(rig.waitFor([&] { return disconnected.count() == 1; }));
        QCOMPARE(logs.count("session:heartbeat:miss"), 3);
        QVERIFY(logs.has("session:heartbeat:dead"));
        QVERIFY(session->race().isQuick());
        // The connect count is two: the first login and the quick race after the dead heartbeat.
        QCOMPARE(logs.count("user:session:connect"), 2);

        // With heartbeats answered again, the race's login completes and the account is ready.
        rig.sim.simulator->execute(json::object{{"op", "heartbeat"}, {"answer", true}});
        QVERIFY(rig.waitFor([&] { return account->isReady(); }));
        QCOMPARE(account->connectionStatus(), ConnectionStatus::connected);
    }

    void noHeartbeatWithMaxMissesZero() {
        // The override is set before the rig exists so the session reads it, and cleanup() removes
        // it.
        Config::overrideForTesting(json::object{{"heartbeat", json::object{{"maxMisses", 0}}}});
        LogCapture logs;
        SessionRig rig;
        QVERIFY(rig.sim.started);
        PCancelable<User*> registration = rig.registerAndLogin("admin");
        QVERIFY(rig.waitFor([&] { return registration.isSettled(); }));
        QVERIFY(registration.isResolved());
        QVERIFY(!registration.value()->session()->isHeartbeatRunning());
        rig.sim.simulator->execute(json::object{{"op", "heartbeat"}, {"answer", false}});
        // For 40000 ms with unanswered heartbeats, no miss is logged and the account stays ready,
        // because no heartbeat runs.
        rig.advance(40000, 2000);
        QCOMPARE(logs.count("session:heartbeat:miss"), 0);
        QVERIFY(registration.value()->isReady());
    }

    // The window comes back: a live WebSocket keeps the session; a dead one (the server
    // answers nothing) ends it with a quick race.
    void resumeProbe() {
        LogCapture logs;
        SessionRig rig;
        QVERIFY(rig.sim.started);
        PCancelable<User*> registration = rig.registerAndLogin("admin");
        QVERIFY(rig.waitFor([&] { return registration.isSettled(); }));
        User* account = registration.value();
        QSignalSpy stale(account->session(), &UserSession::stale);
        // The resume event goes through the rig's bus, as a returning window would send it.
        rig.bus.publish("device:resume");
        QVERIFY(rig.waitFor([&] { return logs.has("session:resume:probe"); }));
        // The probe's log line records whether the WebSocket was alive. A live one leaves the
        // session alone with no stale signal.
        QVERIFY(logs.line("session:resume:probe").find("\"websocket\":true") != std::string::npos);
        QCOMPARE(stale.count(), 0);
        QVERIFY(account->isReady());

        logs.clear();
        // With heartbeats unanswered, the second probe gets no reply. The two 3000 ms steps let it
        // be declared dead.
        rig.sim.simulator->execute(json::object{{"op", "heartbeat"}, {"answer", false}});
        rig.bus.publish("device:resume");
        rig.advance(3000);
        rig.advance(3000);
        QVERIFY(rig.waitFor([&] { return logs.has("session:resume:dead"); }));
        QCOMPARE(stale.count(), 1);
        // A dead probe emits stale once and starts a quick race.
        QVERIFY(account->session()->race().isQuick());
    }

    void sessionExpiredForThisAndAnotherDevice() {
        SessionRig rig;
        QVERIFY(rig.sim.started);
        PCancelable<User*> registration = rig.registerAndLogin("admin");
        QVERIFY(rig.waitFor([&] { return registration.isSettled(); }));
        User* account = registration.value();

        // An expiry for another device id must be ignored: there is no expiry record, the account
        // stays ready and it remains the active user.
        rig.sim.simulator->execute(json::object{{"op", "push"}, {"cmd", "sessionExpiredEvent"},
                                                {"data", json::object{{"deviceId", "another-device"}, {"reason", "x"}}}});
        rig.advance(1000);
        QVERIFY(!rig.users->sessionExpired());
        QVERIFY(account->isReady());
        QCOMPARE(rig.users->activeUser(), account);

        const json::object expired =
            rig.sim.simulator->execute(json::object{{"op", "expireSession"}, {"deviceId", test::kTestDeviceId},
                                                    {"reason", "Removed by the administrator"}});
        QVERIFY(expired.at("ok").as_bool());
        QVERIFY(rig.waitFor([&] { return rig.users->sessionExpired().has_value(); }));
        const json::object& record = *rig.users->sessionExpired();
        QCOMPARE(record.at("userId").as_string(), json::string(account->id().toStdString()));
        // The display name is first checked to be non-empty, so the label comparison below cannot
        // pass on two empty strings.
        QVERIFY(!account->displayName().isEmpty());
        QCOMPARE(QString::fromStdString(std::string(record.at("label").as_string())), account->displayName());
        QCOMPARE(QString::fromStdString(std::string(record.at("reason").as_string())),
                 QStringLiteral("Removed by the administrator"));
        // Expiry clears the token and authorisation, drops the active user and leaves no
        // connection attempt running.
        QVERIFY(!account->isReady() && !account->hasToken() && !account->isAuthorized());
        QVERIFY(!rig.users->activeUser());
        QVERIFY(!account->session()->hasConnectionAttempt());
    }
};

// The macro supplies main() with a QCoreApplication and runs every private slot as a test.
QTEST_GUILESS_MAIN(TestSessionLogin)
#include "test_session_login.moc"
