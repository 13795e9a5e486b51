// The main window as configured, the front end's first boot step, and the `Host` bridge
// that views use to call host commands.
#include "host/ApplicationContext.h"
#include "host/FrontendBoot.h"
#include "host/HostRuntime.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

using namespace veltra;

// Each test function gets a fresh application context and a host runtime built over it, so window
// registries and commands start empty every time.
class TestMainWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApplicationContext> m_context;
    // Built from *m_context, so it must be destroyed before m_context; cleanup resets the two in
    // that order.
    std::unique_ptr<HostRuntime> m_runtime;

private Q_SLOTS:
    // Registers QQuickView* once for the whole run, so the type can travel through QVariant and
    // signal spies.
    void initTestCase() { qRegisterMetaType<QQuickView*>(); }
    void init() {
        m_context = createApplicationContext({});
        m_runtime = std::make_unique<HostRuntime>(*m_context);
    }
    void cleanup() {
        // Runtime first: it holds a reference to the context, and resetting the context first
        // would leave that reference dangling.
        m_runtime.reset();
        m_context.reset();
    }

    // The window record as created: hidden, registered as "main" and as the only label, with the
    // placeholder title, a 528x1000 size, a 300x480 minimum, a normal frame, not kept on top, and
    // an icon.
    void createdHiddenFromItsRecord() {
        QQuickView* window = m_runtime->createWindows();
        QVERIFY(window);
        QCOMPARE(m_context->windowRegistry->window("main"), window);
        QCOMPARE(m_context->windowRegistry->labels(), QStringList{"main"});
        QVERIFY(!window->isVisible());
        QCOMPARE(window->title(), QStringLiteral("Loading..."));
        QCOMPARE(window->size(), QSize(528, 1000));
        QCOMPARE(window->minimumSize(), QSize(300, 480));
        QCOMPARE(window->maximumSize(), QWindow().maximumSize());  // no maximum
        QVERIFY(!(window->flags() & Qt::FramelessWindowHint));
        QVERIFY(!(window->flags() & Qt::WindowStaysOnTopHint));
        QVERIFY(!window->icon().isNull());

        // Loading the entry view does not show the window: the front end does.
        QSignalSpy loaded(m_runtime.get(), &HostRuntime::entryViewLoaded);
        m_runtime->loadEntryViews();
        // Loading is asynchronous, so this polls until entryViewLoaded has fired exactly once.
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(window->status(), QQuickView::Ready);
        QVERIFY(!window->isVisible());
        QCOMPARE(window->title(), QStringLiteral("Loading..."));
        // The root item takes the window's 528x1000 size even though the window is still hidden.
        QCOMPARE(window->rootObject()->size(), QSizeF(528, 1000));
        // "ready" is a property of the entry view's root, polled because it can turn true after
        // the view's status is already Ready.
        QTRY_VERIFY(window->rootObject()->property("ready").toBool());
    }

    // The boot step shows the window and sets the application title at once, before its cancelable
    // resolves; after it resolves, the title is unchanged and the registry's current label is
    // "main".
    void bootShowsAndTitlesTheWindow() {
        QQuickView* window = m_runtime->createWindows();
        m_runtime->loadEntryViews();
        const PCancelable<void> boot = runFrontendBoot(*window, "main", m_runtime->commands());
        QVERIFY(window->isVisible());
        QCOMPARE(window->title(), kApplicationWindowTitle);
        QTRY_VERIFY(boot.isResolved());
        QCOMPARE(window->title(), kApplicationWindowTitle);
        QCOMPARE(m_context->windowRegistry->currentWindowLabel(), QStringLiteral("main"));
    }

    // Neither the entry view is loaded nor is the label registered, yet boot resolves and still
    // sets the title on the window it was given.
    void bootWithAnUnknownLabelStillSucceeds() {
        QQuickView* window = m_runtime->createWindows();
        const PCancelable<void> boot = runFrontendBoot(*window, "nowhere", m_runtime->commands());
        QTRY_VERIFY(boot.isResolved());
        QCOMPARE(window->title(), kApplicationWindowTitle);
    }

    // Each row pairs a JavaScript call with the text the probe builds from its promise:
    // "resolved:" with the version, or "rejected:" with the error message.
    void viewsCallCommandsThroughTheBridge_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("result") << R"(Host.invoke("update_current_version", {}))" << "resolved:1.25.2";
        // Leaving out the arguments object gives the same result as passing {}.
        QTest::newRow("no arguments object") << R"(Host.invoke("update_current_version"))" << "resolved:1.25.2";
        QTest::newRow("missing title")
            << R"(Host.invoke("set_window_title", { label: "main" }))"
            << "rejected:invalid args `title` for command `set_window_title`: command set_window_title missing "
               "required key title";
        QTest::newRow("unknown command") << R"(Host.invoke("update_install", { path: "/tmp/x" }))"
                                         << "rejected:unknown command `update_install`";
        // A number in place of the arguments object is rejected before any key is checked, with
        // its own message.
        QTest::newRow("arguments not an object")
            << R"(Host.invoke("set_window_title", 7))"
            << "rejected:invalid args for command `set_window_title`: the arguments are not an object";
    }
    void viewsCallCommandsThroughTheBridge() {
        QFETCH(QString, call);
        QFETCH(QString, outcome);
        // A component on the runtime's engine can import Veltra and reach the Host bridge.
        QQmlComponent component(&m_runtime->engine());
        // %1 takes the row's call. A resolved value shows its version field when present and
        // JSON.stringify of itself otherwise. The qrc URL gives the inline source a base URL.
        component.setData(QStringLiteral(R"(
            import QtQml
            import Veltra
            QtObject {
                property string outcome
                Component.onCompleted: %1.then(
                    v => outcome = "resolved:" + (v && v.version !== undefined ? v.version : JSON.stringify(v)),
                    e => outcome = "rejected:" + e)
            }
        )").arg(call).toUtf8(), QUrl("qrc:/probe/Probe.qml"));
        // create() returns null when the source fails to compile; errorString then becomes the
        // failure message. The unique_ptr deletes the probe when the function ends.
        std::unique_ptr<QObject> probe(component.create());
        QVERIFY2(probe, qPrintable(component.errorString()));
        // The promise settles after creation, so the outcome is polled.
        QTRY_COMPARE(probe->property("outcome").toString(), outcome);
    }

    // The label comes from Host.currentWindowLabel, so this passes only while that property names
    // the window created here.
    void bridgeSetsTheTitleOfTheNamedWindow() {
        QQuickView* window = m_runtime->createWindows();
        QQmlComponent component(&m_runtime->engine());
        component.setData(R"(
            import QtQml
            import Veltra
            QtObject {
                property var answer: "pending"
                Component.onCompleted: Host.invoke("set_window_title",
                    { label: Host.currentWindowLabel, title: "From a view" }).then(v => answer = v)
            }
        )", QUrl("qrc:/probe/Probe.qml"));
        std::unique_ptr<QObject> probe(component.create());
        QVERIFY2(probe, qPrintable(component.errorString()));
        // answer starts as "pending", so becoming null shows the command resolved with a null
        // value rather than never settling.
        QTRY_VERIFY(probe->property("answer").isNull());
        QCOMPARE(window->title(), QStringLiteral("From a view"));
    }
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
