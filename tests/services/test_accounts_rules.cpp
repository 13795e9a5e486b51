// The account rules as tables: login codes at registration, the order and filter of the
// login page, the computed connection status, and the loading overlay's message.
#include "core/LoginCode.h"
#include "core/events/EventBus.h"
#include "services/accounts/AccountErrors.h"
#include "services/accounts/AccountOrder.h"
#include "services/accounts/ConnectionStatus.h"
#include "services/accounts/OverlayMessage.h"
#include "services/accounts/Users.h"
#include "session/SessionErrors.h"

#include <QtTest>

using namespace veltra;

// Registers both types so that QTest data columns and QFETCH can carry a ConnectionStatus and an
// exception_ptr.
Q_DECLARE_METATYPE(ConnectionStatus)
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// Maps an error to the name() of its BasicError, to "foreign" for any other exception, and to an
// empty string for a null pointer, so it can be compared with the error column.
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

// Appends the text's own checksum, so each row fails only on the part it changes: version, type or
// separators.
std::string withChecksum(const std::string& text) { return text + LoginCode::checksum(text); }

// Wraps a new E in an exception_ptr; each error type used with it here is built from one message
// string.
template <typename E>
std::exception_ptr err(const char* message = "x") {
    return std::make_exception_ptr(E(message));
}

}  // namespace

// Table-driven checks of the account rules. Each _data slot adds rows, and its partner slot
// fetches them by column name.
class TestAccountsRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A code that fails validation is refused with its error and changes nothing.
    void registrationValidatesTheCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");  // "" for a valid code
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("dialog");
        const std::string valid = withChecksum("2.0.0|app|house|admin");
        std::string wrongSum = valid;
        // Flips the last character to a different one: a final '0' becomes '1' and anything else
        // becomes '0', so the text no longer ends with its checksum.
        wrongSum.back() = wrongSum.back() == '0' ? '1' : '0';
        QTest::newRow("valid") << QString::fromStdString(valid) << "" << "" << "";
        QTest::newRow("wrong checksum") << QString::fromStdString(wrongSum) << "InvalidQrError" << "Invalid QR!"
                                        << "Invalid QR!";
        // Text with no '|' separator at all.
        QTest::newRow("no bar") << "just some text12345" << "InvalidQrError" << "Invalid QR!" << "Invalid QR!";
        // The checksum is correct but the version is 1.9.0, so the code fails on version. The
        // message names both the found and the required version.
        QTest::newRow("old version") << QString::fromStdString(withChecksum("1.9.0|app|house|admin"))
                                     << "InvalidQrVersionError" << "Invalid QR version! found: 1.9.0 required: 2.0.0"
                                     << "Incompatible QR version!";
        QTest::newRow("wrong type") << QString::fromStdString(withChecksum("2.0.0|web|house|admin"))
                                    << "InvalidQrTypeError" << "Invalid QR type!" << "Invalid QR type!";
        // An empty code leaves qrCode out of the record. Its message differs from a bad
        // checksum's, but the dialog title is the same.
        QTest::newRow("missing") << "" << "InvalidQrError" << "Missing QR code!" << "Invalid QR!";
    }
    void registrationValidatesTheCode() {
        QFETCH(QString, code);
        QFETCH(QString, error);
        QFETCH(QString, message);
        QFETCH(QString, dialog);
        EventBus bus;
        Users users(bus, DeviceIdentity{"device", "Test PC"});
        json::object record{{"label", "Home"}};
        if (!code.isEmpty()) record["qrCode"] = code.toStdString();
        // The next line requires the result to be settled on return, so each code here is accepted
        // or refused synchronously.
        const PCancelable<User*> registration = users.registerUser(record, false);
        QVERIFY(registration.isSettled());
        if (error.isEmpty()) {
            QVERIFY(registration.isResolved() && registration.value());
            QCOMPARE(users.list().size(), 1);
            // The same code again reuses the account.
            QCOMPARE(users.registerUser(record, false).value(), registration.value());
            QCOMPARE(users.list().size(), 1);
            return;
        }
        // For a refused code, the error's class, its message and its overlay title are all
        // compared, and the error must also count as a QR error.
        QCOMPARE(errorClass(registration.error()), error);
        QCOMPARE(QString::fromStdString(errorMessage(registration.error())), message);
        QVERIFY(Users::isQrError(registration.error()));
        QCOMPARE(overlayErrorTitle(registration.error()), dialog);
        QVERIFY(users.list().isEmpty());
        QVERIFY(!users.currentConnectionError());  // QR errors stay on the login page
    }

    // With filtering off, the expected order puts the favourite first. Labelled accounts follow,
    // with "House 2" before "House 10" and "house 1" after both, then unlabelled accounts by user
    // name. With filtering on, the matches keep their input order. Labels are matched without
    // regard to case, and accounts without a label are matched on their name.
    void accountOrderAndFilter_data() {
        QTest::addColumn<bool>("filtering");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("sorted") << false << "" << QStringList{"fav", "h2", "h10", "lower", "noLabelA", "noLabelB1", "noLabelB2"};
        QTest::newRow("filter open, empty") << true << ""
                                            << QStringList{"h10", "noLabelB2", "h2", "fav", "noLabelA", "lower", "noLabelB1"};
        QTest::newRow("filter ignores case") << true << "HOUSE" << QStringList{"h10", "h2", "lower"};
        QTest::newRow("filter falls back to name") << true << "bob" << QStringList{"noLabelB2", "noLabelB1"};
        QTest::newRow("filter no match") << true << "zzz" << QStringList{};
    }
    void accountOrderAndFilter() {
        QFETCH(bool, filtering);
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        // "demo", the only entry whose sixth field is true, and "themeDemo", whose code is in the
        // list passed below, appear in no expected row.
        const std::vector<AccountListEntry> accounts{
            {"h10", "House 10", "admin", "q1", false, false, 5},
            {"noLabelB2", "", "bob", "q2", false, false, 9},
            {"h2", "House 2", "admin", "q3", false, false, 6},
            {"fav", "Zeta", "admin", "q4", true, false, 7},
            {"demo", "Demo", "demo", "q5", false, true, 1},
            {"noLabelA", "", "alice", "q6", false, false, 8},
            {"themeDemo", "Shown demo", "demo", "demo-code", false, false, 2},
            {"lower", "house 1", "admin", "q7", false, false, 3},
            {"noLabelB1", "", "bob", "q8", false, false, 4},
        };
        QCOMPARE(orderedAccountIds(accounts, {QStringLiteral("demo-code")}, filtering, filter), expected);
    }

    // An empty label and an empty name give "?". Without a label, the first letter of the name is
    // used as it stands, lower case included. A white background gets the dark letter colour and a
    // mid-grey one gets white.
    void avatar() {
        QCOMPARE(avatarLetter("", ""), QStringLiteral("?"));
        QCOMPARE(avatarLetter("", "admin"), QStringLiteral("a"));
        QCOMPARE(avatarLetter("Home", "admin"), QStringLiteral("H"));
        QCOMPARE(avatarLetterColor("#ffffff"), QStringLiteral("#111"));
        QCOMPARE(avatarLetterColor("#8c8c8c"), QStringLiteral("#fff"));
    }

    // In the demo rows, ready gives connected, a token alone gives connecting, and neither gives
    // disconnected even with an attempt and an active node. In the other rows, ready with an
    // active node is connected and ready without one is reconnecting. A token during an attempt is
    // connecting the first time and reconnecting after an earlier connection. An attempt without a
    // token is unauthorized, and a token with no attempt after a connection is reconnecting.
    void connectionStatus_data() {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("token");
        QTest::addColumn<bool>("attempt");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("wasConnected");
        QTest::addColumn<ConnectionStatus>("status");
        QTest::newRow("demo ready") << true << true << false << false << false << false << ConnectionStatus::connected;
        QTest::newRow("demo with token") << true << false << true << false << false << false << ConnectionStatus::connecting;
        QTest::newRow("demo bare") << true << false << false << true << true << false << ConnectionStatus::disconnected;
        QTest::newRow("ready and active") << false << true << true << true << true << true << ConnectionStatus::connected;
        QTest::newRow("first login") << false << false << true << true << true << false << ConnectionStatus::connecting;
        QTest::newRow("loading again") << false << false << true << true << true << true << ConnectionStatus::reconnecting;
        QTest::newRow("ready, no node") << false << true << true << true << false << true << ConnectionStatus::reconnecting;
        QTest::newRow("no token") << false << false << false << true << true << false << ConnectionStatus::unauthorized;
        QTest::newRow("idle with token") << false << false << true << false << false << true << ConnectionStatus::reconnecting;
        QTest::newRow("idle") << false << false << false << false << false << false << ConnectionStatus::disconnected;
    }
    void connectionStatus() {
        QFETCH(bool, demo);
        QFETCH(bool, ready);
        QFETCH(bool, token);
        QFETCH(bool, attempt);
        QFETCH(bool, active);
        QFETCH(bool, wasConnected);
        QFETCH(ConnectionStatus, status);
        // The six flags are passed by position, in column order.
        QCOMPARE(computeConnectionStatus({demo, ready, token, attempt, active, wasConnected}), status);
    }

    // A PIN demand wins over any error. Without a real error, the title follows the flags: active
    // with a token is Optimizing with the step name as detail, active without a token is
    // Authenticating, an attempt alone is Waiting for server, and nothing set is Loading. A
    // CancelError counts as no error. A foreign exception becomes Unknown error, with its what()
    // text as detail.
    void overlayMessage_data() {
        QTest::addColumn<bool>("pin");
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("token");
        QTest::addColumn<bool>("attempt");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        using K = OverlayMessage::Kind;
        // A null exception_ptr, meaning no error is set.
        const std::exception_ptr none;
        QTest::newRow("pin first") << true << err<LoginError>() << true << true << true << int(K::Pin) << "PIN required!" << "";
        QTest::newRow("optimizing") << false << none << true << true << true << int(K::Progress) << "Optimizing" << "Loading data";
        QTest::newRow("authenticating") << false << none << true << false << true << int(K::Progress) << "Authenticating" << "";
        QTest::newRow("waiting") << false << none << false << false << true << int(K::Progress) << "Waiting for server" << "";
        QTest::newRow("loading") << false << none << false << false << false << int(K::Progress) << "Loading" << "";
        QTest::newRow("cancelled is no error") << false << err<CancelError>() << false << false << true << int(K::Progress)
                                               << "Waiting for server" << "";
        // Pending authorization has its own kind rather than Error, and it comes with a fixed
        // detail text.
        QTest::newRow("pending") << false << err<PendingAuthorizationError>() << true << false << true
                                 << int(K::PendingAuthorization) << "Pending authorization"
                                 << "Ask an administrator to allow this device.";
        QTest::newRow("server missing") << false << err<ServerMissingError>() << false << false << true << int(K::Error) << "Server missing!" << "";
        QTest::newRow("cloud") << false << err<WebsocketConnectError>() << false << false << true << int(K::Error) << "Cloud unreachable" << "";
        QTest::newRow("server gone") << false << err<ServerDisconnectedError>() << false << false << true << int(K::Error)
                                     << "Waiting for server connection..." << "";
        QTest::newRow("session") << false << err<SessionConnectError>() << true << false << true << int(K::Error) << "Connection failed!" << "";
        QTest::newRow("channel") << false << err<MissingChannelError>() << true << false << true << int(K::Error) << "Connection failed!" << "";
        QTest::newRow("retry limit") << false << err<WebrtcRetryLimitError>() << true << false << true << int(K::Error)
                                     << "Connection failed after maximum retries!" << "";
        QTest::newRow("retry timeout") << false << err<WebrtcRetryTimeoutError>() << true << false << true << int(K::Error)
                                       << "Connection timed out!" << "";
        QTest::newRow("qr file") << false << err<InvalidQrFileError>() << false << false << false << int(K::Error) << "Invalid QR!" << "";
        QTest::newRow("qr version") << false << err<InvalidQrVersionError>() << false << false << false << int(K::Error)
                                    << "Incompatible QR version!" << "";
        QTest::newRow("unauthorized") << false << err<LoginError>() << true << false << true << int(K::Error) << "Unauthorized!" << "";
        QTest::newRow("inactive") << false << err<InactiveUserError>() << true << false << true << int(K::Error) << "User is disabled!" << "";
        QTest::newRow("user") << false << err<UserError>() << true << false << true << int(K::Error) << "Invalid User!" << "";
        QTest::newRow("password") << false << err<UserPasswordError>() << true << false << true << int(K::Error) << "Unauthorized login!" << "";
        QTest::newRow("interface") << false << err<UserInterfaceError>() << true << true << true << int(K::Error)
                                   << "Invalid User Interface!" << "";
        QTest::newRow("interface empty") << false << err<UserInterfaceEmptyError>() << true << true << true << int(K::Error)
                                         << "Empty User Interface!" << "";
        QTest::newRow("interface version") << false << err<InvalidUserInterfaceVersionError>() << true << true << true
                                           << int(K::Error) << "Outdated User Interface version!" << "";
        QTest::newRow("foreign") << false << std::make_exception_ptr(std::runtime_error("disk full")) << true << true << true
                                 << int(K::Error) << "Unknown error!" << "disk full";
    }
    void overlayMessage() {
        QFETCH(bool, pin);
        QFETCH(std::exception_ptr, error);
        QFETCH(bool, active);
        QFETCH(bool, token);
        QFETCH(bool, attempt);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        OverlayState state;
        state.demandsPin = pin;
        state.error = error;
        state.hasActiveConnection = active;
        state.hasToken = token;
        state.hasConnectionAttempt = attempt;
        // A fixed step name; it shows as the detail only in the optimizing row.
        state.stepName = QStringLiteral("Loading data");
        const OverlayMessage message = chooseOverlayMessage(state);
        QCOMPARE(int(message.kind), kind);
        QCOMPARE(message.title, title);
        QCOMPARE(message.detail, detail);
    }

    // When packet counts are set, the detail is the step name followed by the received and
    // expected counts: 3 and 12 give "3 of 12".
    void overlayShowsPacketsOfALongMessage() {
        OverlayState state;
        state.hasActiveConnection = state.hasToken = true;
        state.stepName = QStringLiteral("Downloading interface");
        state.receivedPackets = 3;
        state.expectedPackets = 12;
        QCOMPARE(chooseOverlayMessage(state).detail, QStringLiteral("Downloading interface 3 of 12"));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestAccountsRules)
#include "test_accounts_rules.moc"
