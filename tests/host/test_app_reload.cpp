// The application in the running host: the views follow the model's theme and language
// at once, and Ctrl+Alt+R clears the stored data and brings the program back on the
// login page with a new model, without a new process.
#include "assets/settings/Settings.h"
#include "core/LoginCode.h"
#include "host/AppBridge.h"
#include "host/AppStart.h"
#include "host/ApplicationContext.h"
#include "host/HostRuntime.h"
#include "host/LaunchOptions.h"
#include "services/boot/Router.h"
#include "services/support/BootRig.h"

#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

using namespace veltra;

namespace {

QStringList g_qmlWarnings;

void captureQmlWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String(".qml"))) g_qmlWarnings << message;
}

// The texts the page shows right now (delegates are visual children only).
void collectTexts(QQuickItem* item, QStringList& texts) {
    if (!item->isVisible()) return;
    const QVariant text = item->property("text");
    if (text.typeId() == QMetaType::QString && !text.toString().isEmpty()) texts << text.toString();
    for (QQuickItem* child : item->childItems()) collectTexts(child, texts);
}

QStringList shownTexts(QQuickItem* root) {
    QStringList texts;
    if (root) collectTexts(root, texts);
    return texts;
}

}  // namespace

class TestAppReload : public QObject {
    Q_OBJECT

private:
    test::BootStores m_stores;
    std::unique_ptr<ApplicationContext> m_context;
    std::unique_ptr<HostRuntime> m_runtime;
    std::unique_ptr<AppStart> m_start;
    QQuickView* m_window = nullptr;

    void startProgram() {
        m_context = createApplicationContext({});
        m_runtime = std::make_unique<HostRuntime>(*m_context);
        m_start = std::make_unique<AppStart>(LaunchOptions{}, [this](ModelOptions& options) {
            options.persistentStore = std::make_unique<test::SharedStore>(m_stores.persistent);
            options.temporaryStore = std::make_unique<test::SharedStore>(m_stores.temporary);
            options.secretStore = std::make_unique<test::SharedSecrets>(m_stores.secrets);
            options.flushOnQuit = false;
        });
        m_start->exposeTo(m_runtime->engine());
        m_window = m_runtime->createWindows();
        QVERIFY(m_window);
        m_start->attachMainWindow(*m_window);
        m_runtime->loadEntryViews();
        m_start->start();
        QTRY_VERIFY(m_start->model().isReady());
        QTRY_COMPARE(m_start->model().router().path(), QStringLiteral("/login"));
        QTRY_VERIFY(m_window->rootObject());
    }

    // A member of the views' Theme, as the views read it.
    QVariant themeValue(const char* member) {
        QQmlExpression expression(qmlContext(m_window->rootObject()), m_window->rootObject(),
                                  QStringLiteral("Theme.") + QLatin1String(member));
        return expression.evaluate();
    }

private Q_SLOTS:
    void init() {
        g_qmlWarnings.clear();
        qInstallMessageHandler(captureQmlWarnings);
    }
    void cleanup() {
        qInstallMessageHandler(nullptr);
        // The views before the model they show.
        m_runtime.reset();
        m_start.reset();
        m_context.reset();
        m_stores.persistent.clear();
        // Every binding of the views held up through the switches and the reload.
        QVERIFY2(g_qmlWarnings.isEmpty(), qPrintable(g_qmlWarnings.join(QLatin1Char('\n'))));
    }

    // A language or theme change re-renders the page that is shown, without reloading it.
    void languageAndThemeChangeTheShownPage() {
        startProgram();
        QPointer<QQuickItem> root = m_window->rootObject();
        QTRY_VERIFY(shownTexts(root).contains(QStringLiteral("LOGIN WITH CODE")));
        m_start->bridge().setLanguage(QStringLiteral("de-DE"));
        QTRY_VERIFY(shownTexts(root).contains(QStringLiteral("MIT CODE ANMELDEN")));
        QCOMPARE(m_window->rootObject(), root.data());

        QCOMPARE(themeValue("unit").toDouble(), 8.0);
        m_start->bridge().setCustomTheme(QStringLiteral("veltraCompact"));
        QCOMPARE(themeValue("unit").toDouble(), 0.3 * 16 / 2);
        m_start->bridge().setSetting(QStringLiteral("userFontSize"), 0.25);
        QCOMPARE(themeValue("fontBody").toInt(), qRound(20 * 0.9375));
        m_start->bridge().setCustomTheme(QString());
        QCOMPARE(themeValue("unit").toDouble(), 10.0);
    }

    // Ctrl+Alt+R: the stored accounts and settings are gone, a new model runs and the
    // login page shows again.
    void resetReloadsOnTheLoginPage() {
        startProgram();
        Model* first = &m_start->model();
        first->users().addUserNode({{"qrCode", LoginCode{"2.0.0", "app", "house", "admin"}.text()}, {"label", "Home"}});
        first->settings().setSetting("showDemoBtn", false);
        first->save();
        QTRY_VERIFY(shownTexts(m_window->rootObject()).contains(QStringLiteral("Home")));
        QPointer<Model> old(first);
        QPointer<QQuickItem> oldRoot = m_window->rootObject();
        QSignalSpy reloaded(m_start.get(), &AppStart::reloaded);

        first->reset();
        QTRY_COMPARE(reloaded.count(), 1);
        QVERIFY(!old);
        QTRY_VERIFY(!oldRoot);
        QTRY_VERIFY(m_start->model().isReady());
        QTRY_COMPARE(m_start->model().router().path(), QStringLiteral("/login"));
        QCOMPARE(m_start->bridge().model(), &m_start->model());
        QVERIFY(m_start->model().users().list().isEmpty());
        QVERIFY(m_start->bridge().settings().value(QStringLiteral("showDemoBtn")).toBool());
        QTRY_VERIFY(m_window->rootObject());
        QTRY_VERIFY(shownTexts(m_window->rootObject()).contains(QStringLiteral("LOGIN WITH CODE")));
        QVERIFY(!shownTexts(m_window->rootObject()).contains(QStringLiteral("Home")));
    }
};

QTEST_MAIN(TestAppReload)
#include "test_app_reload.moc"
