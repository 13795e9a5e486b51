// The account view models over a real account list: the login page's list order and
// filter, the QR error dialog texts, the loading overlay's text and its RETRY throttle in
// virtual time, "Edit user" and the "Session expired" dialog.
#include "core/Clock.h"
#include "core/LoginCode.h"
#include "core/events/EventBus.h"
#include "host/viewmodels/AccountListModel.h"
#include "host/viewmodels/EditUserController.h"
#include "host/viewmodels/LoadingOverlayController.h"
#include "host/viewmodels/LoginPageController.h"
#include "host/viewmodels/SessionExpiredController.h"
#include "services/accounts/AccountErrors.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "session/SessionErrors.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace veltra;

// Lets std::exception_ptr serve as a column type in QTest data tables.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// Builds the text of a version 2.0.0 login code. Different projects give different codes, so
// getUserNodeByQr can find each account.
QString code(const std::string& project, const std::string& user = "admin", const std::string& type = "app") {
    return QString::fromStdString(LoginCode{"2.0.0", type, project, user}.text());
}

// bus is declared first, so it exists before users, which is built over it.
struct Accounts {
    EventBus bus;
    Users users{bus, DeviceIdentity{"device", "Test PC"}};

    Accounts() {
        // Sessions may only ever reach the typed loopback address.
        CandidateInput input;
        input.cloudNetwork = false;
        input.mdnsNetwork = false;
        users.setCandidateInput(input);
    }
    // Stores an account record and returns its node.
    User* add(json::object record) { return users.addUserNode(record); }
};

// Reads the given role in column 0 of every row as a string.
QStringList column(const QAbstractItemModel& model, int role) {
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row) values << model.index(row, 0).data(role).toString();
    return values;
}

}  // namespace

class TestViewModelsAccounts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accountListFollowsOrderFilterAndChanges() {
        Accounts a;
        // Six accounts: two labelled with creation times, one favourite with a white colour, one
        // with only a name, one with a blank name and label, and the demo.
        a.add({{"qrCode", code("p1").toStdString()}, {"label", "house 10"}, {"createTimestamp", 1}});
        a.add({{"qrCode", code("p2").toStdString()}, {"label", "house 2"}, {"createTimestamp", 2}});
        a.add({{"qrCode", code("p3").toStdString()}, {"label", "Office"}, {"isFavorite", true}, {"color", "#ffffff"}});
        a.add({{"qrCode", code("p4").toStdString()}, {"name", "bob"}});
        a.add({{"qrCode", code("p5").toStdString()}, {"name", ""}, {"label", ""}, {"color", "#202020"}});
        a.add({{"qrCode", LoginCode::demo("classic").text()}, {"label", "Demo"}, {"isDemo", true}});

        AccountListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The spy is attached before setUsers, so the first fill is counted too.
        QSignalSpy counted(&model, &AccountListModel::countChanged);
        model.setUsers(&a.users);
        QVERIFY(model.hasAccounts());
        // Favourite, labelled in natural order, then unlabelled by name; the demo is left out.
        QCOMPARE(column(model, AccountListModel::DisplayNameRole),
                 (QStringList{"Office", "house 2", "house 10", "", "bob"}));
        // Each letter is the first character as written, case kept. The blank fourth account gets
        // "?".
        QCOMPARE(column(model, AccountListModel::LetterRole), (QStringList{"O", "h", "h", "?", "b"}));
        // Worked example: the white Office avatar gets the letter colour #111.
        QCOMPARE(model.index(0, 0).data(AccountListModel::LetterColorRole).toString(), QStringLiteral("#111"));
        // An account's own colour is kept. bob has none and gets #8c8c8c.
        QCOMPARE(model.index(3, 0).data(AccountListModel::AvatarColorRole).toString(), QStringLiteral("#202020"));
        QCOMPARE(model.index(4, 0).data(AccountListModel::AvatarColorRole).toString(), QStringLiteral("#8c8c8c"));

        // The open filter keeps the stored order and matches label, else name, ignoring case.
        model.setFiltering(true);
        model.setFilterText(QStringLiteral("HOUSE"));
        // The natural order no longer applies: house 10 comes before house 2.
        QCOMPARE(column(model, AccountListModel::DisplayNameRole), (QStringList{"house 10", "house 2"}));
        model.setFilterText(QStringLiteral("Bo"));
        // bob has no label, so the filter matches its name.
        QCOMPARE(column(model, AccountListModel::DisplayNameRole), (QStringList{"bob"}));
        QVERIFY(model.hasAccounts());  // the page keeps the list while nothing matches the filter
        model.setFilterText(QStringLiteral("nothing"));
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.hasAccounts());
        // Closing the filter forgets its text.
        model.setFiltering(false);
        QCOMPARE(model.filterText(), QString());
        QCOMPARE(model.rowCount(), 5);

        // A change of an account re-sorts; a removal shrinks the list.
        User* bob = a.users.getUserNodeByQr(code("p4"));
        // bob becomes a favourite too. The change notice re-sorts the list, and Office stays ahead
        // of bob.
        bob->setConfig({{"isFavorite", true}});
        a.users.notifyUserChanged(bob);
        QCOMPARE(model.index(0, 0).data(AccountListModel::DisplayNameRole).toString(), QStringLiteral("Office"));
        QCOMPARE(model.index(1, 0).data(AccountListModel::DisplayNameRole).toString(), QStringLiteral("bob"));
        // The spy is cleared so that only the removal counts. The page controller works on the
        // same Users, and the list model follows it with one countChanged.
        counted.clear();
        LoginPageController page;
        page.setUsers(&a.users);
        page.removeAccount(bob->id());
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(counted.size(), 1);
    }

    void qrErrorDialogText_data() {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("text");
        // A picture error shows the same text as a structure error. Any other UserError shows the
        // unknown text.
        QTest::newRow("structure") << std::make_exception_ptr(InvalidQrError("Invalid QR!")) << "Invalid QR!";
        QTest::newRow("picture") << std::make_exception_ptr(InvalidQrFileError("x")) << "Invalid QR!";
        QTest::newRow("version") << std::make_exception_ptr(InvalidQrVersionError("x")) << "Incompatible QR version!";
        QTest::newRow("type") << std::make_exception_ptr(InvalidQrTypeError("x")) << "Invalid QR type!";
        QTest::newRow("other") << std::make_exception_ptr(UserError("x")) << "Unknown QR error";
    }
    void qrErrorDialogText() {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, text);
        QCOMPARE(LoginPageController::qrErrorText(error), text);
    }

    void typedCodeErrorsStayOnThePage_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("dialog");
        const std::string body = "2.0.0|app|house|admin";
        // The body with five zeros appended, which the row name marks as a wrong checksum.
        QTest::newRow("wrong checksum") << QString::fromStdString(body + "00000") << "Invalid QR!";
        QTest::newRow("no separator") << "garbage12345" << "Invalid QR!";
        // A valid code with only its version replaced.
        QTest::newRow("old version") << code("house").replace(QStringLiteral("2.0.0"), QStringLiteral("0.1.0"))
                                     << "Incompatible QR version!";
        QTest::newRow("wrong type") << code("house", "admin", "web") << "Invalid QR type!";
    }
    void typedCodeErrorsStayOnThePage() {
        QFETCH(QString, typed);
        QFETCH(QString, dialog);
        Accounts a;
        LoginPageController page;
        page.setUsers(&a.users);
        QSignalSpy loggedIn(&page, &LoginPageController::loggedIn);
        page.loginWithCode(typed, QStringLiteral("Home"));
        // A bad code only sets the dialog text. No account, connection error or active user is
        // left behind, and loggedIn never fires.
        QCOMPARE(page.qrError(), dialog);
        QVERIFY(a.users.list().isEmpty());
        QVERIFY(!a.users.currentConnectionError());
        QVERIFY(!a.users.activeUser());
        QCOMPARE(loggedIn.size(), 0);
        page.clearQrError();
        QCOMPARE(page.qrError(), QString());
    }

    void demoFailsWithItsOwnErrorOnTheOverlay() {
        Accounts a;
        LoginPageController page;
        page.setUsers(&a.users);
        LoadingOverlayController overlay;
        overlay.setUsers(&a.users);
        // The demo login fails on the overlay, not in the QR dialog.
        page.loginDemo(QStringLiteral("map"));
        // The demo documents are not packaged yet: the login fails, visibly, not silently.
        QVERIFY(page.qrError().isEmpty());
        QVERIFY(overlay.isVisible());
        QCOMPARE(overlay.kind(), QStringLiteral("error"));
        QCOMPARE(overlay.title(), QStringLiteral("Invalid User Interface!"));
        QCOMPARE(LoginPageController::demoCode(QStringLiteral("map")),
                 QString::fromStdString(LoginCode::demo("map").text()));
        // CANCEL clears the error and the overlay goes.
        QSignalSpy cancelled(&overlay, &LoadingOverlayController::cancelled);
        // CANCEL emits cancelled once, hides the overlay and leaves no account active.
        overlay.cancel();
        QCOMPARE(cancelled.size(), 1);
        QVERIFY(!overlay.isVisible());
        QVERIFY(!a.users.activeUser());
    }

    void overlayTellsTheErrorByClass_data() {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        // Only this class gives the pending kind. A foreign exception shows its own message as the
        // detail.
        QTest::newRow("pending") << std::make_exception_ptr(PendingAuthorizationError("x")) << "pending"
                                 << "Pending authorization" << "Ask an administrator to allow this device.";
        QTest::newRow("server missing") << std::make_exception_ptr(ServerMissingError("x")) << "error"
                                        << "Server missing!" << "";
        QTest::newRow("disabled") << std::make_exception_ptr(InactiveUserError("x")) << "error"
                                  << "User is disabled!" << "";
        QTest::newRow("foreign") << std::make_exception_ptr(std::runtime_error("boom")) << "error"
                                 << "Unknown error!" << "boom";
    }
    void overlayTellsTheErrorByClass() {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        Accounts a;
        LoadingOverlayController overlay;
        overlay.setUsers(&a.users);
        QVERIFY(!overlay.isVisible());
        QSignalSpy changed(&overlay, &LoadingOverlayController::stateChanged);
        // Setting the error on Users alone drives the overlay. The check allows more than one
        // stateChanged.
        a.users.setCurrentConnectionError(error);
        QVERIFY(changed.size() >= 1);
        QVERIFY(overlay.isVisible());
        QCOMPARE(overlay.kind(), kind);
        QCOMPARE(overlay.title(), title);
        QCOMPARE(overlay.detail(), detail);
    }

    void retryIsThrottledInVirtualTime() {
        // Time moves only through clock.advance, and the throttle is measured in this clock.
        ScopedVirtualClock time;
        // A loopback server that accepts and never answers keeps the login waiting.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        Accounts a;
        // The account's fixed address is the port of the listening server.
        User* user = a.add({{"qrCode", code("house").toStdString()},
                            {"staticAddress", QStringLiteral("127.0.0.1:%1").arg(server.serverPort()).toStdString()}});
        a.users.setActiveUserNode(user);
        int logins = 0;
        // Each retry shows up as one user:login event.
        a.bus.subscribe("user:login", [&logins](const json::value&) { ++logins; });
        a.users.setCurrentConnectionError(std::make_exception_ptr(ServerMissingError("x")));

        LoadingOverlayController overlay;
        overlay.setUsers(&a.users);
        QCOMPARE(overlay.title(), QStringLiteral("Server missing!"));
        QVERIFY(overlay.canEditUser());
        QVERIFY(overlay.retry());
        QCOMPARE(logins, 1);
        QVERIFY(!a.users.currentConnectionError());  // RETRY clears the shown error
        QVERIFY(!overlay.retry());                   // pressed twice: one retry
        // Worked example: 2999 units after the first retry it is still refused; at 3000 the second
        // retry goes out.
        time.clock.advance(2999);
        QVERIFY(!overlay.retry());
        QCOMPARE(logins, 1);
        time.clock.advance(1);
        QVERIFY(overlay.retry());
        QCOMPARE(logins, 2);
        // Cancels the pending login so that nothing is left waiting on the silent server.
        a.users.cancelActiveUserLogin();
    }

    void editUserStoresFieldsAndRefusesBadCodes() {
        Accounts a;
        // Three accounts: one with a code and a name, one with a code and sharing hidden, and one
        // with no code.
        User* coded = a.add({{"qrCode", code("house").toStdString()}, {"name", "admin"}});
        User* hidden = a.add({{"qrCode", code("flat").toStdString()}, {"hideShareAccount", true}});
        User* bare = a.add({{"label", "No code"}});

        EditUserController editor;
        editor.setUsers(&a.users);
        editor.setUserId(coded->id());
        QVERIFY(editor.hasCode());
        QVERIFY(editor.shareable());
        QCOMPARE(editor.shareCode(), code("house"));
        // The file name ends in the name while no label is set. It switches to the label as soon
        // as the label is set, even before save.
        QCOMPARE(editor.shareFileName(), QStringLiteral("Veltra Control_1.25.2_admin"));
        // The fields are set as Qt properties and stored on save. The address is stored trimmed.
        editor.setProperty("label", QStringLiteral("Cottage"));
        editor.setProperty("favorite", true);
        editor.setProperty("staticAddress", QStringLiteral(" 192.168.0.7 "));
        QCOMPARE(editor.shareFileName(), QStringLiteral("Veltra Control_1.25.2_Cottage"));
        QVERIFY(editor.save());
        QCOMPARE(coded->label(), QStringLiteral("Cottage"));
        QCOMPARE(coded->config().at("isFavorite").as_bool(), true);
        QCOMPARE(coded->config().at("staticAddress").as_string(), "192.168.0.7");

        editor.setUserId(hidden->id());
        QVERIFY(editor.hasCode());
        // A code hidden from sharing still counts as present, but the share code is empty.
        QVERIFY(!editor.shareable());
        QCOMPARE(editor.shareCode(), QString());

        editor.setUserId(bare->id());
        QVERIFY(!editor.hasCode());
        editor.setProperty("newCode", QStringLiteral("2.0.0|app|x|admin00000"));
        // A bad code is refused with the QR dialog text, and the account keeps no code.
        QVERIFY(!editor.save());
        QCOMPARE(editor.error(), QStringLiteral("Invalid QR!"));
        QVERIFY(bare->qrCode().isEmpty());
        editor.setProperty("newCode", code("newhouse"));
        // A valid code is stored and clears the earlier error.
        QVERIFY(editor.save());
        QCOMPARE(editor.error(), QString());
        QCOMPARE(bare->qrCode(), code("newhouse"));
    }

    void sessionExpiredDialogShowsAndClearsTheRecord() {
        Accounts a;
        SessionExpiredController dialog;
        dialog.setUsers(&a.users);
        QVERIFY(!dialog.isVisible());
        QSignalSpy changed(&dialog, &SessionExpiredController::recordChanged);
        // One record emits recordChanged once and shows the dialog with its label and reason.
        a.users.setSessionExpired(json::object{{"userId", "u"}, {"label", "Home"}, {"reason", "Removed by admin"}});
        QCOMPARE(changed.size(), 1);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.label(), QStringLiteral("Home"));
        QCOMPARE(dialog.reason(), QStringLiteral("Removed by admin"));
        // Dismissing clears the record on Users, which hides the dialog.
        dialog.dismiss();
        QVERIFY(!a.users.sessionExpired());
        QVERIFY(!dialog.isVisible());
        // A record without a label or reason shows empty strings.
        a.users.setSessionExpired(json::object{{"userId", "u"}});
        QCOMPARE(dialog.label(), QString());
        QCOMPARE(dialog.reason(), QString());
    }
};

// Only a core application is needed, since no window is created.
QTEST_GUILESS_MAIN(TestViewModelsAccounts)
#include "test_viewmodels_accounts.moc"
