// The simulated server's login path, driven by the client's own ConnectionNode over a
// loopback WebSocket: the login answer for each kind of user, the refusals before a
// login and while a PIN is owed, device authorisation, expiry events, and the errors
// that name what the server does not do.
#include "core/LoginCode.h"
#include "sim/support/SimRig.h"

#include <QtTest>

using namespace veltra;
using veltra::test::SimRig;

namespace {
// Gives the error text of an error reply. Gives an empty string when no reply came or the reply is
// not an error, so a comparison with an expected message fails in both of those cases.
std::string errorOf(const std::optional<Reply>& reply) { return reply && reply->isError() ? reply->message.errorText() : ""; }
}  // namespace

// Each test builds its own SimRig, so logins, PIN lockouts and faults do not carry over from one
// test to the next.
class TestSimLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first message tells the client whether the server is connected. The flag is written into
    // `connected` during the connect.
    void firstMessageAndWrongProject() {
        SimRig rig;
        QVERIFY2(rig.started, qPrintable(rig.startError));
        std::optional<bool> connected;
        QVERIFY(rig.connect(false, &connected));
        QCOMPARE(connected, std::optional<bool>(true));

        // A node that names a different project is rejected during connect, not at login.
        ConnectionNode stranger(rig.simulator->local()->baseUrl(), QStringLiteral("someone-elses-house"));
        auto task = stranger.connect();
        QTRY_VERIFY_WITH_TIMEOUT(task.isSettled(), test::kSimWait);
        QVERIFY(task.isRejected());
    }

    // The table has one column per login-answer field. "token" means a non-empty token is
    // expected, which is what admits the later requests.
    void loginAnswers_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("authorized");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("requirePassword");
        QTest::addColumn<bool>("token");
        QTest::newRow("owner") << "admin" << true << false << true << true << false << true;
        QTest::newRow("PIN user") << "anna" << true << false << true << true << true << true;
        QTest::newRow("device awaiting authorisation") << "installer" << false << true << true << true << false << false;
        QTest::newRow("disabled user") << "lodger" << true << false << true << false << false << false;
        QTest::newRow("inactive user") << "holiday" << true << false << false << true << false << false;
        QTest::newRow("unknown user") << "mallory" << false << false << false << false << false << false;
    }
    void loginAnswers() {
        QFETCH(QString, user);
        SimRig rig;
        ConnectionNode* node = rig.connect();
        QVERIFY(node);
        const json::value answer = SimRig::login(node, user.toStdString(), "device-1");
        QVERIFY(answer.is_object());
        const json::object& a = answer.get_object();
        QTEST(a.at("authorized").as_bool(), "authorized");
        QTEST(a.at("isPendingAuth").as_bool(), "pending");
        QTEST(a.at("isActive").as_bool(), "active");
        QTEST(a.at("isEnabled").as_bool(), "enabled");
        QTEST(a.at("requirePassword").as_bool(), "requirePassword");
        QTEST(!a.at("token").as_string().empty(), "token");
        QCOMPARE(a.at("apiVersion").to_number<int>(), 3);

        // Only an admitted login opens the server's data.
        QFETCH(bool, token);
        QFETCH(bool, requirePassword);
        const auto features = SimRig::request(node, cmd::features);
        QVERIFY(features);
        QCOMPARE(features->isError(), !token);
        const auto ui = SimRig::request(node, cmd::userInterface, json::object{{"username", user.toStdString()}});
        QVERIFY(ui);
        QCOMPARE(ui->isError(), !token || requirePassword);
    }

    void refusesRequestsBeforeLogin() {
        SimRig rig;
        ConnectionNode* node = rig.connect();
        QVERIFY(node);
        const auto read = SimRig::request(node, cmd::componentReadAll, json::object{{"components", json::array{}}});
        // The refusal names the command that was refused.
        QCOMPARE(errorOf(read), "Login required before " + std::string(cmd::componentReadAll));
        // ping needs no login (the sample announces appKeepAlive).
        const auto ping = SimRig::request(node, cmd::ping);
        QVERIFY(ping && !ping->isError());
    }

    void namesWhatItDoesNotDo() {
        SimRig rig;
        ConnectionNode* node = rig.loggedIn("admin", "device-1");
        QVERIFY(node);
        // A command the server knows but does not serve and a command it does not know get
        // different error texts.
        QCOMPARE(errorOf(SimRig::request(node, cmd::matterDevicesRead)),
                 "Command not implemented yet: " + std::string(cmd::matterDevicesRead));
        QCOMPARE(errorOf(SimRig::request(node, "teleport")), "Unknown command: teleport");
        // The services the sample has nothing in answer empty.
        const auto schedules = SimRig::request(node, cmd::scheduleEventList);
        // A known service with nothing in the sample answers an empty array, not an error.
        QVERIFY(schedules && !schedules->isError());
        QVERIFY(schedules->data().is_array());
    }

    void pinIsOwedBeforeTheInterface() {
        SimRig rig;
        ConnectionNode* node = rig.loggedIn("anna", "device-1");
        QVERIFY(node);
        // What the client asks before showing the PIN pad is served.
        const auto userData = SimRig::request(node, cmd::userData, json::object{{"username", "anna"}});
        QVERIFY(userData && !userData->isError());
        QCOMPARE(userData->data().at("voskUiMd5").as_string().size(), 32u);
        QCOMPARE(errorOf(SimRig::request(node, cmd::userInterface, json::object{{"username", "anna"}})),
                 "PIN required before " + std::string(cmd::userInterface));

        // A wrong PIN is a normal answer with false, not an error. The right PIN answers true and
        // then unlocks the interface request.
        const auto wrong = SimRig::request(node, cmd::checkPassword, json::object{{"password", "0000"}});
        QVERIFY(wrong && !wrong->isError());
        QCOMPARE(wrong->data(), json::value(false));
        const auto right = SimRig::request(node, cmd::checkPassword, json::object{{"password", "2468"}});
        QVERIFY(right && !right->isError());
        QCOMPARE(right->data(), json::value(true));

        const auto ui = SimRig::request(node, cmd::userInterface, json::object{{"username", "anna"}});
        QVERIFY(ui && !ui->isError());
        QCOMPARE(ui->data().at("config").at("style"), json::value("map"));
    }

    void wrongPinsLockOut() {
        SimRig rig;
        ConnectionNode* node = rig.loggedIn("anna", "device-1");
        QVERIFY(node);
        // The answers to the three wrong tries are not checked; only the lockout they cause is.
        for (int i = 0; i < 3; ++i) SimRig::request(node, cmd::checkPassword, json::object{{"password", "1111"}});
        // Locked: even the right PIN is refused until the lockout ends (virtual time).
        const auto locked = SimRig::request(node, cmd::checkPassword, json::object{{"password", "2468"}});
        QVERIFY(locked && locked->isError() && locked->message.showMessage);
        // Moves the simulator's virtual clock past the lockout, so no real waiting is needed
        // before the right PIN is accepted again.
        rig.advance(30001);
        const auto right = SimRig::request(node, cmd::checkPassword, json::object{{"password", "2468"}});
        QVERIFY(right && !right->isError());
        QCOMPARE(right->data(), json::value(true));
    }

    // Authorisation is given per user and device. The simulator's authorizeDevice control op
    // admits "laptop" for installer, while "phone" for the same user still waits.
    void pendingDeviceOnceAuthorised() {
        SimRig rig;
        ConnectionNode* node = rig.connect();
        QVERIFY(node);
        QCOMPARE(SimRig::login(node, "installer", "laptop").at("isPendingAuth"), json::value(true));
        const json::object grant{{"op", "authorizeDevice"}, {"user", "installer"}, {"deviceId", "laptop"}};
        QCOMPARE(rig.simulator->execute(grant).at("ok"), json::value(true));
        // The same node logs in again after the grant and now gets a token.
        const json::value again = SimRig::login(node, "installer", "laptop");
        QCOMPARE(again.at("isPendingAuth"), json::value(false));
        QVERIFY(!again.at("token").as_string().empty());
        // Another device of the same user still waits.
        ConnectionNode* other = rig.connect();
        QCOMPARE(SimRig::login(other, "installer", "phone").at("isPendingAuth"), json::value(true));
    }

    void userDataOfAnotherUserIsRefused() {
        SimRig rig;
        ConnectionNode* node = rig.loggedIn("admin", "device-1");
        QVERIFY(node);
        // Even a logged-in owner may not read another user's data or interface; both errors start
        // with "Forbidden".
        QVERIFY(errorOf(SimRig::request(node, cmd::userData, json::object{{"username", "anna"}})).starts_with("Forbidden"));
        QVERIFY(errorOf(SimRig::request(node, cmd::userInterface, json::object{{"username", "anna"}}))
                    .starts_with("Forbidden"));
    }

    void expiryEventsLogOut() {
        SimRig rig;
        ConnectionNode* a = rig.loggedIn("admin", "device-a");
        ConnectionNode* b = rig.loggedIn("admin", "device-b");
        QVERIFY(a && b);
        // expireSession targets one device: only device-a gets the event and loses its session,
        // while device-b keeps working.
        QCOMPARE(rig.simulator->execute({{"op", "expireSession"}, {"deviceId", "device-a"}, {"reason", "revoked"}}).at("ok"),
                 json::value(true));
        // Events arrive asynchronously, so the count is polled up to kSimWait.
        QTRY_COMPARE_WITH_TIMEOUT(rig.events(a).named(cmd::sessionExpiredEvent).size(), 1u, test::kSimWait);
        const Message expired = rig.events(a).named(cmd::sessionExpiredEvent).front();
        QCOMPARE(expired.data.at("deviceId"), json::value("device-a"));
        QCOMPARE(expired.data.at("reason"), json::value("revoked"));
        QVERIFY(SimRig::request(a, cmd::features)->isError());
        QVERIFY(!SimRig::request(b, cmd::features)->isError());

        // expireUser ends every session of the user, which here means the one left on device-b,
        // and names the user in the event's "id".
        rig.simulator->execute({{"op", "expireUser"}, {"user", "admin"}});
        QTRY_COMPARE_WITH_TIMEOUT(rig.events(b).named(cmd::userExpiredEvent).size(), 1u, test::kSimWait);
        QCOMPARE(rig.events(b).named(cmd::userExpiredEvent).front().data.at("id"), json::value("admin"));
        QVERIFY(SimRig::request(b, cmd::features)->isError());
    }

    void featuresEventAndQuit() {
        SimRig rig;
        ConnectionNode* node = rig.loggedIn("admin", "device-1");
        QVERIFY(node);
        // The features op both pushes a featuresEvent with the new map and changes what a later
        // features request answers.
        rig.simulator->execute({{"op", "features"}, {"features", {{"componentHistory", true}}}});
        QTRY_COMPARE_WITH_TIMEOUT(rig.events(node).named(cmd::featuresEvent).size(), 1u, test::kSimWait);
        QCOMPARE(rig.events(node).named(cmd::featuresEvent).front().data, json::value({{"componentHistory", true}}));
        const auto features = SimRig::request(node, cmd::features);
        QCOMPARE(features->data().at("componentHistory"), json::value(true));

        // quit is announced to the session with serverQuitEvent before the server goes away, here
        // after a 10 ms delay.
        rig.simulator->execute({{"op", "quit"}, {"delayMs", 10}});
        QTRY_COMPARE_WITH_TIMEOUT(rig.events(node).named(cmd::serverQuitEvent).size(), 1u, test::kSimWait);
    }

    void loginCodesOfTheReadyLine() {
        SimRig rig;
        const json::object info = rig.simulator->readyInfo();
        // The ready info holds one entry per installation user. Each entry's "qr" parses to an app
        // login code for the rig's project and that user's name.
        QCOMPARE(info.at("users").as_array().size(), rig.server().installation().users.size());
        for (const json::value& u : info.at("users").as_array()) {
            const LoginCode code = LoginCode::parse(asView(u.at("qr").as_string()));
            QCOMPARE(code.project, rig.project());
            QCOMPARE(json::value(code.user), u.at("name"));
            QCOMPARE(code.type, "app");
        }
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSimLogin)
#include "test_sim_login.moc"
