// Over every page of the shell: a widget alert raised while the settings page shows is
// drawn above it (a side popup between header and footer), held back while an opened
// notification is handled, and closed by Escape without leaving the page. The custom
// footer: the slots from the account's layout and the user's choices, the chooser of a
// slot storing its choice in the shared record, and the footer opening the chosen grid.
#include "core/LoginCode.h"
#include "assets/settings/Settings.h"
#include "host/AppStart.h"
#include "host/ApplicationContext.h"
#include "host/HostRuntime.h"
#include "host/LaunchOptions.h"
#include "host/viewmodels/AccountWidgetState.h"
#include "host/viewmodels/CustomFooterModel.h"
#include "host/viewmodels/CustomFooterSlots.h"
#include "model/tree/UserInterface.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/boot/Model.h"
#include "services/boot/Router.h"
#include "services/login/AccountContent.h"
#include "services/notifications/NotificationState.h"
#include "services/support/BootRig.h"
#include "widgets/framework/DetailController.h"

#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

using namespace veltra;

// Declared as a metatype so json::value can serve as a QTest data column.
Q_DECLARE_METATYPE(veltra::json::value)

namespace {

// Filled by the message handler during a test and required to be empty in cleanup.
QStringList g_qmlWarnings;

// Keeps only warnings and worse whose text mentions ".qml", so only messages from QML sources fail
// a test. While this handler is installed, Qt's default output does not run for any message.
void captureQmlWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String(".qml"))) g_qmlWarnings << message;
}

// Depth-first search through visual child items only; items outside that chain, such as popups in
// the overlay, are never found here.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

// isVisible also reflects hidden ancestors; a zero width or height counts as not shown.
bool shown(QQuickItem* item) { return item && item->isVisible() && item->width() > 0 && item->height() > 0; }

// Joins slot values in order with commas, so five empty slots give ",,,,".
QString slotsText(const std::vector<FooterSlot>& slots) {
    QStringList parts;
    for (const FooterSlot& s : slots) parts << s.value;
    return parts.join(QLatin1Char(','));
}

}  // namespace

class TestShellAlertsFooter : public QObject {
    Q_OBJECT

private:
    // In-memory stores the model writes to through the SharedStore wrappers; cleanup clears only
    // the persistent one between tests.
    test::BootStores m_stores;
    std::unique_ptr<ApplicationContext> m_context;
    std::unique_ptr<HostRuntime> m_runtime;
    std::unique_ptr<AppStart> m_start;
    // Raw pointer from createWindows; the test never deletes it.
    QQuickView* m_window = nullptr;

    QQuickItem* item(const QString& name) const { return findItem(m_window->rootObject(), name); }
    template <typename T>
    T* shellObject(const QString& name) const {
        // findChild searches QObject children recursively, so it also reaches non-visual objects
        // such as view models.
        return m_window->rootObject()->findChild<T*>(name);
    }
    // The popup lives in the window's overlay, not below the shell's items.
    QObject* alertPopup() const { return m_window->rootObject()->findChild<QObject*>(QStringLiteral("alertPopup")); }
    QString titleShown() const {
        QQuickItem* title = item(QStringLiteral("shellTitle"));
        // Empty when the title is hidden or has no size, so a title that is not on screen never
        // matches.
        return shown(title) ? title->property("text").toString() : QString();
    }
    Model& model() const { return m_start->model(); }
    // Goes through the active user, so it is valid only after startWithDemoAccount has registered
    // one.
    UserInterface& ui() const { return model().accountContent(model().users().activeUser()->id())->ui(); }
    UserStorage& userStorage() const {
        return model().accountContent(model().users().activeUser()->id())->data().userStorage();
    }

    // Boots the full program: the start object is exposed to the engine and attached to the window
    // before the entry view loads. The window is then shown at 480x760, and the function waits for
    // the model, a demo login, a /route/ path and the shell's content.
    void startWithDemoAccount() {
        m_context = createApplicationContext({});
        m_runtime = std::make_unique<HostRuntime>(*m_context);
        // The callback swaps the model's stores for wrappers around m_stores and turns off
        // flushing on quit.
        m_start = std::make_unique<AppStart>(LaunchOptions{}, [this](ModelOptions& options) {
            options.persistentStore = std::make_unique<test::SharedStore>(m_stores.persistent);
            options.temporaryStore = std::make_unique<test::SharedStore>(m_stores.temporary);
            options.secretStore = std::make_unique<test::SharedSecrets>(m_stores.secrets);
            options.flushOnQuit = false;
        });
        m_start->exposeTo(m_runtime->engine());
        m_window = m_runtime->createWindows();
        QVERIFY(m_window);
        m_window->resize(480, 760);
        m_start->attachMainWindow(*m_window);
        m_runtime->loadEntryViews();
        m_start->start();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QTRY_VERIFY(model().isReady());
        // A demo account built from the "classic" demo login code.
        const json::object demo{{"qrCode", LoginCode::demo("classic").text()}, {"label", "Demo"}, {"isDemo", true},
                                {"type", "classic"}};
        const PCancelable<User*> login = model().users().registerUser(demo, true);
        QTRY_VERIFY(login.isSettled());
        QVERIFY(login.isResolved());
        QTRY_VERIFY(model().router().path().startsWith(QLatin1String("/route/")));
        QTRY_VERIFY(item(QStringLiteral("shellContent")));
    }

    // A node of the demo's rooms whose detail the program draws.
    std::string alertingNode() const {
        // Returns the first node with behaviours in the ambients tree whose render id is one of
        // these three widgets. It returns an empty id when none matches; the caller checks for
        // that.
        for (WidgetNode* node : ui().getAllWidgetsWithBehaviors(ui().tree("ambients"))) {
            const std::string type = node->renderId();
            if (type == "SwitchWidget" || type == "LightWidget" || type == "DimmerWidget") return node->id();
        }
        return {};
    }

private Q_SLOTS:
    void init() {
        g_qmlWarnings.clear();
        qInstallMessageHandler(captureQmlWarnings);
    }
    void cleanup() {
        // The handler is removed first, and the warnings are checked last, so any QML warning
        // raised during teardown also fails the test.
        qInstallMessageHandler(nullptr);
        m_runtime.reset();
        m_start.reset();
        m_context.reset();
        m_stores.persistent.clear();
        QVERIFY2(g_qmlWarnings.isEmpty(), qPrintable(g_qmlWarnings.join(QLatin1Char('\n'))));
    }

    void footerSlotsFromLayoutAndChoices_data() {
        QTest::addColumn<json::value>("layout");
        QTest::addColumn<json::value>("buttons");
        QTest::addColumn<bool>("inForce");
        // start, start centre, centre, end centre, end
        QTest::addColumn<QString>("slots");

        // With no layout and no choice, nothing is in force and all five slots are empty.
        QTest::newRow("no layout, no choice") << json::value() << json::value(json::object{}) << false << ",,,,";
        QTest::newRow("server layout")
            << json::value{{"startWidgetId", "ambients"}, {"centerWidgetId", "R1"}, {"endWidgetId", "app-settings"}}
            << json::value(json::object{}) << true << "ambients,,R1,,app-settings";
        // A choice replaces the layout's value at its own position; "hidden" is kept as a value,
        // and positions without a choice keep the layout's value.
        QTest::newRow("user's choice over the layout")
            << json::value{{"startWidgetId", "ambients"}, {"centerWidgetId", "R1"}}
            << json::value{{"centerWidgetId", "R2"}, {"startWidgetId", "hidden"}} << true << "hidden,,R2,,";
        // "default" and an empty string both defer to the layout's value at that position.
        QTest::newRow("default and empty choices fall back to the layout")
            << json::value{{"startWidgetId", "ambients"}, {"centerWidgetId", "R1"}}
            << json::value{{"startWidgetId", "default"}, {"centerWidgetId", ""}} << true << "ambients,,R1,,";
        QTest::newRow("choices alone")
            << json::value() << json::value{{"endCenterWidgetId", "functions"}} << true << ",,,functions,";
        // The footer counts as in force because a choice exists, yet "default" has no layout to
        // fall back to, so the slot stays empty.
        QTest::newRow("default with no layout shows nothing")
            << json::value() << json::value{{"endWidgetId", "default"}} << true << ",,,,";
        // Unknown keys and the number 5 are ignored, leaving nothing in force.
        QTest::newRow("unknown keys and non-text values ignored")
            << json::value{{"middle", "R1"}, {"centerWidgetId", 5}} << json::value{{"other", "R2"}} << false << ",,,,";
    }
    void footerSlotsFromLayoutAndChoices() {
        QFETCH(json::value, layout);
        QFETCH(json::value, buttons);
        QFETCH(bool, inForce);
        QFETCH(QString, slots);
        QCOMPARE(customFooterInForce(layout, buttons), inForce);
        QCOMPARE(slotsText(footerSlots(layout, buttons)), slots);
    }

    // A choice replaces its own position and keeps the others.
    void choiceMergesIntoTheStoredRecord() {
        // The choice for endWidgetId replaces R1 and keeps startWidgetId. From a null record, the
        // result holds just the one key.
        const json::value stored{{"startWidgetId", "ambients"}, {"endWidgetId", "R1"}};
        QCOMPARE(json::value(footerButtonsWithChoice(stored, QStringLiteral("endWidgetId"), QStringLiteral("hidden"))),
                 (json::value{{"startWidgetId", "ambients"}, {"endWidgetId", "hidden"}}));
        QCOMPARE(json::value(footerButtonsWithChoice(json::value(), QStringLiteral("centerWidgetId"), QStringLiteral("R2"))),
                 (json::value{{"centerWidgetId", "R2"}}));
    }

    // Raised while the settings show, the alert comes above them: held back while an
    // opened notification is handled, then a side popup between header and footer that
    // ends the screen saver; Escape closes it (and its detail) and the settings stay.
    void alertOverTheSettingsPage() {
        startWithDemoAccount();
        Router& router = model().router();
        // Appends /app-settings to the current route.
        router.navigate(router.path() + QStringLiteral("/app-settings"));
        QTRY_VERIFY(shown(item(QStringLiteral("settingsLogout"))));
        // Kept to check that neither the popup nor Escape navigates away.
        const QString settingsPath = router.path();

        auto* state = shellObject<AccountWidgetState>(QStringLiteral("shellAccountState"));
        QVERIFY(state);
        // The alerts object may appear after the state object, so it is polled.
        QTRY_VERIFY(state->alerts());
        const std::string nodeId = alertingNode();
        QVERIFY(!nodeId.empty());
        // Popup is set to false later for the full-screen case.
        WidgetAlert alert{nodeId, true, false, "Front door", false};

        // The window's focus reaches the gate through the model.
        NotificationState& notifications = model().notificationState();
        notifications.setRedirect({"ambients", nodeId});
        // setAlert returns false while a redirect to this node is pending.
        QVERIFY(!state->alerts()->setAlert(alert));
        // Hiding the window clears app focus. Showing it again does not lift the hold; only
        // clearRedirect does.
        model().setWindowVisible(false);
        QVERIFY(!notifications.appFocused());
        model().setWindowVisible(true);
        QVERIFY(!state->alerts()->setAlert(alert));
        notifications.clearRedirect();

        // Starts the screen saver so the test can check that the alert ends it.
        model().settings().refreshInteractionTimer(true);
        QTRY_VERIFY(model().settings().showScreenSaver());
        QVERIFY(state->alerts()->setAlert(alert));
        QObject* popup = alertPopup();
        QVERIFY(popup);
        QTRY_VERIFY(popup->property("visible").toBool());
        // detailItem is filled once the alert's detail has loaded.
        QTRY_VERIFY(popup->property("detailItem").value<QObject*>());
        QTRY_VERIFY(!model().settings().showScreenSaver());

        QQuickItem* header = item(QStringLiteral("shellTitle"));
        QVERIFY(shown(header));
        const double top = popup->property("y").toDouble();
        const double bottom = top + popup->property("height").toDouble();
        // In scene coordinates, the popup's top must not be above the header's bottom edge, and
        // its bottom must not be below the footer's top. Failures print the offending value.
        QVERIFY2(top >= header->mapToScene({0, header->height()}).y(), qPrintable(QString::number(top)));
        QQuickItem* footer = item(QStringLiteral("shellFooter:ambients"));
        QVERIFY(shown(footer));
        QVERIFY2(bottom <= footer->mapToScene({0, 0}).y(), qPrintable(QString::number(bottom)));
        QCOMPARE(router.path(), settingsPath);

        auto* detail = qobject_cast<DetailController*>(state->alertDetail());
        QVERIFY(detail->isOpen());
        int closeCallbacks = 0;
        // The callback registered under "test" must run exactly once when Escape closes the
        // detail.
        detail->onCloseDetail("test", [&] { ++closeCallbacks; });
        // Key events go to the active window, so the window is activated and awaited before Escape
        // is sent.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!state->alerts()->isActive());
        QTRY_VERIFY(!popup->property("visible").toBool());
        QVERIFY(!detail->isOpen());
        QCOMPARE(closeCallbacks, 1);
        QCOMPARE(router.path(), settingsPath);
        QVERIFY(shown(item(QStringLiteral("settingsLogout"))));

        // Full screen when the alert is no popup.
        alert.popup = false;
        QVERIFY(state->alerts()->setAlert(alert));
        QTRY_VERIFY(popup->property("visible").toBool());
        // A non-popup alert covers the full window height.
        QCOMPARE(popup->property("height").toDouble(), double(m_window->height()));
        // clearAlert closes the alert without any key press.
        state->alerts()->clearAlert();
        QTRY_VERIFY(!popup->property("visible").toBool());
    }

    // The account's layout fills the footer; the chooser of a slot stores the choice in
    // the shared record and the footer then shows it, opening the grid below the slot.
    void footerChooserStoresTheSlot() {
        startWithDemoAccount();
        Router& router = model().router();
        auto* footer = shellObject<CustomFooterModel>(QStringLiteral("shellCustomFooter"));
        QVERIFY(footer);
        // There is no custom footer at first, and the default footer for ambients is shown.
        QVERIFY(!footer->active());
        QTRY_VERIFY(shown(item(QStringLiteral("shellFooter:ambients"))));

        User* user = model().users().activeUser();
        // customFooterIds in the user's config serves as the layout. Its start and end slots
        // appear, there is no centre slot, and the default footer disappears.
        user->setConfig({{"customFooterIds", {{"startWidgetId", "ambients"}, {"endWidgetId", "app-settings"}}}});
        QTRY_VERIFY(shown(item(QStringLiteral("shellFooterSlot:startWidgetId"))));
        QVERIFY(shown(item(QStringLiteral("shellFooterSlot:endWidgetId"))));
        QVERIFY(!item(QStringLiteral("shellFooterSlot:centerWidgetId")));
        QVERIFY(!item(QStringLiteral("shellFooter:ambients")));

        // The first child of the ambients tree serves as the room to choose.
        const auto* room = qobject_cast<WidgetNode*>(ui().tree("ambients")->children().front());
        QVERIFY(room);
        const QString roomId = QString::fromStdString(room->id());
        const QString before = router.path();
        // A long press on a slot opens its chooser.
        QVERIFY(QMetaObject::invokeMethod(item(QStringLiteral("shellFooterSlot:startWidgetId")), "pressAndHold"));
        // The chooser's route is /custom-footer/ followed by the position key.
        QTRY_COMPARE(router.path(), QStringLiteral("/custom-footer/startWidgetId"));
        QTRY_COMPARE(titleShown(), QStringLiteral("Customize menu"));
        router.back();
        QTRY_COMPARE(router.path(), before);

        router.navigate(QStringLiteral("/custom-footer/centerWidgetId"));
        // The chooser lists the room together with default, hidden and ambients.
        QTRY_VERIFY(shown(item(QStringLiteral("footerChoice:") + roomId)));
        QVERIFY(shown(item(QStringLiteral("footerChoice:default"))));
        QVERIFY(shown(item(QStringLiteral("footerChoice:hidden"))));
        QVERIFY(shown(item(QStringLiteral("footerChoice:ambients"))));
        QMetaObject::invokeMethod(item(QStringLiteral("footerChoice:") + roomId), "clicked");
        QTRY_COMPARE(router.path(), before);
        // The record stores only the chosen position; the layout's keys are not copied into it.
        QCOMPARE(userStorage().value("widgetFooterButtons"), (json::value{{"centerWidgetId", room->id()}}));

        QTRY_VERIFY(shown(item(QStringLiteral("shellFooterSlot:centerWidgetId"))));
        QQuickItem* slot = item(QStringLiteral("shellFooterSlot:centerWidgetId"));
        QCOMPARE(slot->property("text").toString(), QString::fromStdString(room->label()));
        QMetaObject::invokeMethod(slot, "clicked");
        // Clicking the slot opens the grid at the chooser's route plus the room id, titled with
        // the room's label, and marks the slot current.
        QTRY_COMPARE(router.path(), QStringLiteral("/custom-footer/centerWidgetId/") + roomId);
        QTRY_COMPARE(titleShown(), QString::fromStdString(room->label()));
        QTRY_VERIFY(item(QStringLiteral("shellFooterSlot:centerWidgetId"))->property("current").toBool());

        // Hiding a slot of the layout; back to the default keeps the record without it.
        router.navigate(QStringLiteral("/custom-footer/startWidgetId"));
        QTRY_VERIFY(shown(item(QStringLiteral("footerChoice:hidden"))));
        QMetaObject::invokeMethod(item(QStringLiteral("footerChoice:hidden")), "clicked");
        // Choosing hidden removes the start slot from the footer.
        QTRY_VERIFY(!item(QStringLiteral("shellFooterSlot:startWidgetId")));
        router.navigate(QStringLiteral("/custom-footer/startWidgetId"));
        QTRY_VERIFY(item(QStringLiteral("footerChoice:hidden")));
        // The second choice must be hidden and marked chosen, so this check depends on the order
        // of the choices list.
        QCOMPARE(footer->choices().at(1).toMap().value("value").toString(), QStringLiteral("hidden"));
        QVERIFY(footer->choices().at(1).toMap().value("chosen").toBool());
        QMetaObject::invokeMethod(item(QStringLiteral("footerChoice:default")), "clicked");
        QTRY_VERIFY(shown(item(QStringLiteral("shellFooterSlot:startWidgetId"))));
        // Choosing default restores the layout's start slot, and the record keeps startWidgetId
        // set to "default" beside the centre choice.
        QCOMPARE(userStorage().value("widgetFooterButtons"),
                 (json::value{{"centerWidgetId", room->id()}, {"startWidgetId", "default"}}));
    }
};

QTEST_MAIN(TestShellAlertsFooter)
#include "test_shell_alerts_footer.moc"
