// Every account view loads offscreen without a QML error or warning, over a real account
// list, in the states that show its parts (accounts listed, overlay with an error, PIN
// pad, "Session expired" record, toasts).
#include "core/LoginCode.h"
#include "core/events/EventBus.h"
#include "host/PackagedFiles.h"
#include "host/PackagedUrlInterceptor.h"
#include "host/viewmodels/RegisterViewModels.h"
#include "services/accounts/AccountErrors.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace veltra;

namespace {

// Builds each account view inside a generated QML Window wrapper, loads it over a real Users list
// shaped by the data row's tag, and fails the row if any warning reached the message handler. Each
// data row gives a view declaration and a QML snippet. viewLoadsCleanly gives the declaration the
// id "view", exposes it through the wrapper's alias, and runs the snippet through the wrapper's
// afterLoad function once the window is shown. It then waits, renders one frame and checks the
// messages. g_messages is shared by the handler and the test, and is cleared just before the
// component is compiled.
QStringList g_messages;

// Installed for the whole test case; it keeps warnings, criticals and fatals and drops debug and
// info, so only the former fail a row.
void captureMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Qt Multimedia (the QR dialog's camera lookup) warns when the machine has no sound
    // server; that says nothing about the views.
    if (message.startsWith(QLatin1String("PulseAudioService:"))) return;
    if (type != QtDebugMsg && type != QtInfoMsg) g_messages << message;
}

}  // namespace

class TestViewModelsViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Registration comes before any component is compiled, so "import Veltra" can resolve the
        // view-model types; the handler goes in afterwards, so nothing registration prints is
        // captured.
        registerViewModels();
        qInstallMessageHandler(captureMessages);
    }
    // Passing null restores Qt's default handler, so output after the tests prints normally again.
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    void viewLoadsCleanly_data() {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("afterLoad");  // QML run on the view once shown
        // The row tags steer setup in viewLoadsCleanly: "no accounts" skips adding users,
        // "overlay" sets a connection error and "expired" sets a session-expired record. Renaming
        // a row therefore changes what it tests.
        QTest::newRow("login page, no accounts") << "LoginPage { anchors.fill: parent; users: testUsers }" << "";
        QTest::newRow("login page, accounts, filter and dialogs")
            << "LoginPage { anchors.fill: parent; users: testUsers }"
            << "view.toggleFilter(); view.openSharedPin()";
        QTest::newRow("loading overlay with error") << "LoadingOverlay { anchors.fill: parent; users: testUsers }" << "";
        // userId is set before open(), so the dialog opens on the first added account rather than
        // on none.
        QTest::newRow("edit user") << "EditUserDialog { users: testUsers }" << "view.userId = firstUserId; view.open()";
        QTest::newRow("session expired") << "SessionExpiredDialog { users: testUsers }" << "";
        QTest::newRow("demo chooser") << "DemoChooser {}" << "view.open()";
        QTest::newRow("code dialog") << "QrCodeDialog {}" << "view.open()";
        QTest::newRow("toasts") << "ToastArea { width: 400 }"
                                << "view.model.show('error', 'Error!', 'Failed'); view.model.show('x', '', 'Other')";
        QTest::newRow("home") << "HomePlaceholder { anchors.fill: parent; accountName: 'Home' }" << "";
    }
    void viewLoadsCleanly() {
        QFETCH(QString, view);
        QFETCH(QString, afterLoad);
        // The data tag, not a column, decides the account state built below.
        const QString row = QString::fromLatin1(QTest::currentDataTag());

        EventBus bus;
        Users users(bus, DeviceIdentity{"device", "Test PC"});
        QString firstUserId;
        // Two accounts are added, the first with a label and the second a favourite; only the
        // first one's id reaches QML, as firstUserId.
        if (!row.contains(QLatin1String("no accounts"))) {
            firstUserId = users.addUserNode({{"qrCode", LoginCode{"2.0.0", "app", "house", "admin"}.text()}, {"label", "Home"}})
                              ->id();
            users.addUserNode({{"qrCode", LoginCode{"2.0.0", "app", "flat", "bob"}.text()}, {"isFavorite", true}});
        }
        if (row.contains(QLatin1String("overlay")))
            users.setCurrentConnectionError(std::make_exception_ptr(ServerMissingError("x")));
        if (row.contains(QLatin1String("expired")))
            users.setSessionExpired(json::object{{"userId", "u"}, {"label", "Home"}, {"reason", "Revoked"}});

        PackagedFiles files;
        PackagedUrlInterceptor interceptor(files);
        QQmlEngine engine;
        // The Veltra module is looked up under qrc:/, and every URL the engine requests passes
        // through the interceptor built over the packaged files.
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.addUrlInterceptor(&interceptor);
        // Both context properties must exist before create(), because the row declarations bind to
        // testUsers and firstUserId by these names.
        engine.rootContext()->setContextProperty(QStringLiteral("testUsers"), &users);
        engine.rootContext()->setContextProperty(QStringLiteral("firstUserId"), firstUserId);

        // Each " {" in the declaration becomes " { id: view;", which gives the view the id the
        // alias exposes. For example, "DemoChooser {}" becomes "DemoChooser { id: view;}". Every
        // match is replaced, so a declaration must open exactly one block.
        const QString source = QStringLiteral(
                                   "import QtQuick\nimport Veltra\n"
                                   "Window { width: 800; height: 600; visible: true\n"
                                   "  property alias view: view\n"
                                   "  %1\n"
                                   "  function afterLoad() { %2 }\n"
                                   "}\n")
                                   .arg(view.replace(QLatin1String(" {"), QLatin1String(" { id: view;")), afterLoad);
        // Cleared here, after the model setup, so only messages from compiling, creating, showing
        // and afterLoad count against the row.
        g_messages.clear();
        QQmlComponent component(&engine);
        // The qrc:/Veltra base URL makes relative URLs in the wrapper resolve against the module's
        // directory.
        component.setData(source.toUtf8(), QUrl(QStringLiteral("qrc:/Veltra/test/Wrapper.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The root is owned here and deleted at the end of the row, before the component and the
        // engine declared above it.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Runs only after exposure, so dialogs and popups open in a window that is already shown.
        QMetaObject::invokeMethod(root.get(), "afterLoad");
        // Let animations, popups and images settle, then render once.
        QTest::qWait(150);
        // Forces one render, so warnings raised while painting reach g_messages before the check.
        QVERIFY(!window->grabWindow().isNull());
        QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestViewModelsViews)
#include "test_viewmodels_views.moc"
