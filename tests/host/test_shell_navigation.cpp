// The application shell's navigation: the main navigation entries under the account's and
// the theme's hide flags, the first room opened by the theme, the title, title picture,
// Back and current entry of each route, unknown grids sent to the default page; then the
// shell in the running program over the demo account (header, Back, settings page,
// unknown paths, sidebar or footer by window width) without a QML warning.
#include "core/LoginCode.h"
#include "host/AppBridge.h"
#include "host/AppStart.h"
#include "host/ApplicationContext.h"
#include "host/HostRuntime.h"
#include "host/LaunchOptions.h"
#include "host/viewmodels/NavigationModel.h"
#include "model/tree/UserInterface.h"
#include "assets/themes/Themes.h"
#include "services/boot/Router.h"
#include "services/login/AccountContent.h"
#include "services/support/BootRig.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

using namespace veltra;

Q_DECLARE_METATYPE(veltra::json::object)

namespace {

// Builds a grid node with the LinkedGridWidget render id, its label, one default svg icon and the
// ids of its child nodes. The status is empty unless a password or hidden flag is passed in. The
// icon id is what entryRolesAndRecomputation reads back as a room's iconKey.
json::object grid(std::string_view label, json::array children, json::object status = {}) {
    return {{"widgetConfig", {{"renderId", "LinkedGridWidget"}}},
            {"config", {{"label", label}, {"icons", {{"DEFAULT", {{"id", "icon:home"}, {"type", "svg"}}}}}}},
            {"status", std::move(status)},
            {"children", std::move(children)}};
}

// A switch leaf bound to one component id. No expected entry list contains S1 to S5, so these
// leaves never become navigation entries themselves.
json::object lamp(std::string_view componentId) {
    return {{"widgetConfig", {{"renderId", "SwitchWidget"}}},
            {"config", {{"label", "Lamp"}}},
            {"status", {{"componentId", componentId}}}};
}

// Rooms: a living room with a nested corner, a cellar behind a password and a hidden
// attic; one function list. With protectFirst the living room itself asks a password.
json::object document(bool protectFirst = false) {
    // Both roots list their children by id. R1 holds R1a, so the reading corner is a nested grid
    // one level below the living room. The expected lists keep R1 and R1a but drop R2, which has a
    // password, and R3, which is hidden.
    json::object nodes{
        {"ambients", {{"children", json::array{"R1", "R2", "R3"}}}},
        {"R1", grid("Living room", {"S1", "R1a"}, protectFirst ? json::object{{"password", "1234"}} : json::object{})},
        {"R1a", grid("Reading corner", {"S2"})},
        {"R2", grid("Cellar", {"S3"}, {{"password", "1234"}})},
        {"R3", grid("Attic", {"S4"}, {{"hidden", true}})},
        {"functions", {{"children", json::array{"lighting"}}}},
        {"lighting", {{"children", json::array{"S5"}}}},
        {"S1", lamp("C1")}, {"S2", lamp("C2")}, {"S3", lamp("C3")}, {"S4", lamp("C4")}, {"S5", lamp("C5")},
    };
    // The whole account document: a config block with its version, the node map and an empty asset
    // map. The rig loads it as if it came from the cache.
    return {{"config", {{"version", "4.13.1"}}}, {"widgetNodes", std::move(nodes)}, {"assets", json::object()}};
}

// Reads EntryIdRole row by row. The tests compare the result exactly, so it checks the entries'
// order as well as which ones are present.
QStringList entryIds(const NavigationModel& nav) {
    QStringList ids;
    for (int row = 0; row < nav.rowCount(); ++row)
        ids << nav.data(nav.index(row), NavigationModel::EntryIdRole).toString();
    return ids;
}

// Returns the first row whose CurrentRole is true. It returns an empty string when no row is
// current, a case the route table never expects.
QString currentEntry(const NavigationModel& nav) {
    for (int row = 0; row < nav.rowCount(); ++row)
        if (nav.data(nav.index(row), NavigationModel::CurrentRole).toBool())
            return nav.data(nav.index(row), NavigationModel::EntryIdRole).toString();
    return {};
}

// A standalone account tree, router and navigation.
struct NavigationRig {
    // Feeds the tree its theme and document, then gives the navigation its translator, theme,
    // account record, tree and router. The same theme object goes to both the tree and the
    // navigation.
    explicit NavigationRig(bool protectFirst = false, json::object theme = {}, json::object user = {}) {
        ui.setTheme(theme);
        ui.loadDocument(document(protectFirst), DocumentSource::Cache);
        nav.setTranslate([](const QString& key) {
            static const QHash<QString, QString> german{
                {QStringLiteral("Home"), QStringLiteral("Startseite")},
                {QStringLiteral("Settings"), QStringLiteral("Einstellungen")},
                {QStringLiteral("Functions"), QStringLiteral("Funktionen")}};
            // Unknown keys pass through unchanged. So "Living room" stays as written, and so do
            // "Favorites" and "Schedules" in pageOfEachRoute, while "Settings" becomes
            // "Einstellungen".
            return german.value(key, key);
        });
        nav.setThemeConfig(theme);
        nav.setUserRecord(user);
        nav.setInterface(&ui);
        nav.setRouter(&router);
        // The default page used for redirects. unknownGridGoesToTheDefaultPage expects /route/gone
        // to end up here.
        nav.setDefaultPath([] { return QStringLiteral("/route/R1"); });
    }

    // ui and router are declared before nav, so they are built first and destroyed after it. The
    // navigation therefore never outlives the tree and router it points to.
    UserInterface ui;
    Router router;
    NavigationModel nav;
    // Declared last, so it watches nav from construction on. It checks every reset and row change
    // against the model rules and reports a breach as a QtTest failure.
    QAbstractItemModelTester tester{&nav, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

// Filled by captureQmlWarnings during one test and checked in cleanup.
QStringList g_qmlWarnings;

// Keeps only warnings and worse whose text names a .qml file. The handler replaces Qt's default
// output, so no message of any type is printed while it is installed.
void captureQmlWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String(".qml"))) g_qmlWarnings << message;
}

// Depth-first, pre-order search over visual children that returns the first match. It returns null
// for a null start item or when no item has the name.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

// Visible as the user sees it: the item and all its ancestors.
bool shown(QQuickItem* item) { return item && item->isVisible() && item->width() > 0 && item->height() > 0; }

}  // namespace

// The program fields stay null in the rig-only tests. Only tests that call startProgram fill them.
class TestShellNavigation : public QObject {
    Q_OBJECT

private:
    // The test object owns these stores. Each program only gets SharedStore wrappers over them,
    // and cleanup empties the persistent one between tests.
    test::BootStores m_stores;
    std::unique_ptr<ApplicationContext> m_context;
    std::unique_ptr<HostRuntime> m_runtime;
    std::unique_ptr<AppStart> m_start;
    QQuickView* m_window = nullptr;

    // Searches from the root object on every call, so items created after a navigation are found.
    // It returns null when the item is absent.
    QQuickItem* item(const QString& name) const { return findItem(m_window->rootObject(), name); }
    QString titleShown() const {
        QQuickItem* title = item(QStringLiteral("shellTitle"));
        // Returns an empty string while the title item is hidden or has no size. QTRY_COMPARE on
        // it therefore waits for a title that is both shown and correct.
        return shown(title) ? title->property("text").toString() : QString();
    }

    // The program on the login page.
    void startProgram() {
        // Context, runtime and AppStart are created in this order, and cleanup destroys them in
        // the order runtime, AppStart, context.
        m_context = createApplicationContext({});
        m_runtime = std::make_unique<HostRuntime>(*m_context);
        // The callback hands the model stores that share the test's m_stores. Flushing on quit is
        // turned off.
        m_start = std::make_unique<AppStart>(LaunchOptions{}, [this](ModelOptions& options) {
            options.persistentStore = std::make_unique<test::SharedStore>(m_stores.persistent);
            options.temporaryStore = std::make_unique<test::SharedStore>(m_stores.temporary);
            options.secretStore = std::make_unique<test::SharedSecrets>(m_stores.secrets);
            options.flushOnQuit = false;
        });
        m_start->exposeTo(m_runtime->engine());
        m_window = m_runtime->createWindows();
        QVERIFY(m_window);
        // A wide window. shellInTheProgram expects the sidebar here and the footer only after it
        // resizes to 480.
        m_window->resize(1100, 760);
        m_start->attachMainWindow(*m_window);
        m_runtime->loadEntryViews();
        m_start->start();
        // Shown, so that sizes reach the views and shortcuts the window.
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // First waits for the model to be ready, then for the router to settle on the login page.
        QTRY_VERIFY(m_start->model().isReady());
        QTRY_COMPARE(m_start->model().router().path(), QStringLiteral("/login"));
    }

    // The program with the demo account logged in, on its default page.
    void startWithDemoAccount() {
        startProgram();
        // A demo account record built from the classic demo login code.
        const json::object demo{{"qrCode", LoginCode::demo("classic").text()}, {"label", "Demo"}, {"isDemo", true},
                                {"type", "classic"}};
        // registerUser returns a cancelable promise. The test waits for it to settle and then
        // requires it to be resolved, so a rejected login fails here.
        const PCancelable<User*> login = m_start->model().users().registerUser(demo, true);
        QTRY_VERIFY(login.isSettled());
        QVERIFY(login.isResolved());
        // After a successful login the router leaves /login for a /route/ page, and the shell's
        // content item comes into being.
        QTRY_VERIFY(m_start->model().router().path().startsWith(QLatin1String("/route/")));
        QTRY_VERIFY(item(QStringLiteral("shellContent")));
    }

    // Requires a logged-in account: with no active user, user would be null and dereferenced.
    UserInterface& demoInterface() const {
        User* user = m_start->model().users().activeUser();
        return m_start->model().accountContent(user->id())->ui();
    }

private Q_SLOTS:
    // Clearing here keeps warnings from an earlier test out of this one, and the handler is
    // installed afresh for each test.
    void init() {
        g_qmlWarnings.clear();
        qInstallMessageHandler(captureQmlWarnings);
    }
    // The handler is removed first, so messages printed during teardown are not captured. In
    // rig-only tests the pointers are null and reset does nothing. Only the persistent store is
    // emptied; the temporary and secret stores keep their content.
    void cleanup() {
        qInstallMessageHandler(nullptr);
        m_runtime.reset();
        m_start.reset();
        m_context.reset();
        m_stores.persistent.clear();
        // Fails the test listing every captured QML warning, one per line.
        QVERIFY2(g_qmlWarnings.isEmpty(), qPrintable(g_qmlWarnings.join(QLatin1Char('\n'))));
    }

    // Columns: the account record, the theme, whether the living room needs a password, the
    // expected entry ids and first room, and the bars.
    void entriesFollowTheHideFlags_data() {
        QTest::addColumn<json::object>("user");
        QTest::addColumn<json::object>("theme");
        QTest::addColumn<bool>("protectFirst");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("firstAmbient");
        // header, sidebar, footer visible
        QTest::addColumn<QString>("bars");

        // The default order: settings, the ambients root with R1 and R1a, the functions root with
        // lighting, then favorites, schedule and activities.
        const QStringList all{"app-settings", "ambients", "R1",        "R1a",       "functions",
                              "lighting",     "favorites", "schedule", "activities"};
        QTest::newRow("nothing hidden: protected and hidden rooms left out")
            << json::object{} << json::object{} << false << all << "" << "HSF";
        // hideAppHome removes the favorites entry, whose path is /home.
        QTest::newRow("account hides home and activity")
            << json::object{{"hideAppHome", true}, {"hideAppActivity", true}} << json::object{} << false
            << QStringList{"app-settings", "ambients", "R1", "R1a", "functions", "lighting", "schedule"} << "" << "HSF";
        // Hiding the ambients root also removes the rooms below it.
        QTest::newRow("account hides the rooms")
            << json::object{{"hideAppAmbients", true}} << json::object{} << false
            << QStringList{"app-settings", "functions", "lighting", "favorites", "schedule", "activities"} << "" << "HSF";
        // The theme's true beats the account's false.
        QTest::newRow("theme hides functions over the account")
            << json::object{{"hideAppFunctions", false}} << json::object{{"hideAppFunctions", true}} << false
            << QStringList{"app-settings", "ambients", "R1", "R1a", "favorites", "schedule", "activities"} << ""
            << "HSF";
        // The theme's false also beats the account's true, so nothing is hidden and the header
        // stays.
        QTest::newRow("theme's false wins over the account's true")
            << json::object{{"hideAppSchedules", true}, {"hideAppHeader", true}}
            << json::object{{"hideAppSchedules", false}, {"hideAppHeader", false}} << false << all << "" << "HSF";
        QTest::newRow("account hides header, sidebar and footer")
            << json::object{{"hideAppHeader", true}, {"hideAppSidebar", true}, {"hideAppFooter", true}}
            << json::object{} << false << all << "" << "---";
        // The sidebar differs from the header: the account's true holds against the theme's false.
        // The theme still hides the footer on its own, giving "H--".
        QTest::newRow("theme cannot show the account's hidden sidebar")
            << json::object{{"hideAppSidebar", true}} << json::object{{"hideAppSidebar", false}, {"hideAppFooter", true}}
            << false << all << "" << "H--";
        // A theme that opens the first room and hides every root.
        const json::object panel{{"openFirstAmbient", true}, {"hideAppAmbients", true}, {"hideAppHome", true},
                                 {"hideAppFunctions", true}, {"hideAppSchedules", true}, {"hideAppActivity", true}};
        // The first room and its nested grid stay as entries, and R1 is reported as the first
        // room.
        QTest::newRow("panel theme: first room stands for the rooms")
            << json::object{} << panel << false << QStringList{"app-settings", "R1", "R1a"} << "R1" << "HSF";
        // With the living room protected there is no first room, and its nested corner goes too,
        // leaving only the settings.
        QTest::newRow("panel theme, first room protected: no first room, no rooms")
            << json::object{} << panel << true << QStringList{"app-settings"} << "" << "HSF";
        // openFirstAmbient alone drops the ambients root entry but keeps the other roots.
        QTest::newRow("first room opened, rooms root kept out")
            << json::object{} << json::object{{"openFirstAmbient", true}} << false
            << QStringList{"app-settings", "R1", "R1a", "functions", "lighting", "favorites", "schedule", "activities"}
            << "R1" << "HSF";
    }
    void entriesFollowTheHideFlags() {
        QFETCH(json::object, user);
        QFETCH(json::object, theme);
        QFETCH(bool, protectFirst);
        QFETCH(QStringList, entries);
        QFETCH(QString, firstAmbient);
        QFETCH(QString, bars);

        NavigationRig rig(protectFirst, theme, user);
        QCOMPARE(entryIds(rig.nav), entries);
        QCOMPARE(rig.nav.firstAmbientGridId(), firstAmbient);
        // Builds the bars string from the three visibility flags in the order header, sidebar,
        // footer.
        QCOMPARE(QString(QChar(rig.nav.headerVisible() ? 'H' : '-')) + (rig.nav.sidebarVisible() ? 'S' : '-') +
                     (rig.nav.footerVisible() ? 'F' : '-'),
                 bars);
    }

    // Roots first with their own paths, grids below them under /route, labels of the roots
    // in the language in force and the account's own as written.
    void entryRolesAndRecomputation() {
        // With no flags the rows are 0 settings, 1 ambients, 2 R1, 3 R1a, 4 functions, 5 lighting,
        // 6 favorites, 7 schedule and 8 activities.
        NavigationRig rig;
        const QVariantMap settings = rig.nav.entry(0);
        QCOMPARE(settings.value("label").toString(), QStringLiteral("Einstellungen"));
        // Only the settings path is relative. It is appended to the current page, as
        // /route/R1/app-settings shows in later tests.
        QCOMPARE(settings.value("path").toString(), QStringLiteral("./app-settings"));
        QCOMPARE(settings.value("iconKey").toString(), QStringLiteral("icon:settings:clog"));
        const QVariantMap home = rig.nav.entry(1);
        QCOMPARE(home.value("label").toString(), QStringLiteral("Startseite"));
        // Roots have their own top-level paths, here /ambients rather than /route/ambients, at
        // depth 0.
        QCOMPARE(home.value("path").toString(), QStringLiteral("/ambients"));
        QCOMPARE(home.value("depth").toInt(), 0);
        const QVariantMap room = rig.nav.entry(2);
        QCOMPARE(room.value("label").toString(), QStringLiteral("Living room"));
        QCOMPARE(room.value("path").toString(), QStringLiteral("/route/R1"));
        QCOMPARE(room.value("iconKey").toString(), QStringLiteral("icon:home"));
        QCOMPARE(room.value("depth").toInt(), 1);
        QCOMPARE(room.value("rootId").toString(), QStringLiteral("ambients"));
        // Row 5 is lighting, whose root is functions.
        QCOMPARE(rig.nav.entry(5).value("rootId").toString(), QStringLiteral("functions"));
        // Row 6 is favorites, whose path is /home; row 7 is schedule.
        QCOMPARE(rig.nav.entry(6).value("path").toString(), QStringLiteral("/home"));
        QCOMPARE(rig.nav.entry(7).value("path").toString(), QStringLiteral("/schedule/schedulePrograms"));

        // The account record, the theme and a granted password each recompute the entries.
        QSignalSpy entries(&rig.nav, &NavigationModel::entriesChanged);
        // Each of the three changes below emits entriesChanged once, which makes the count of
        // three.
        rig.nav.setUserRecord({{"hideAppFunctions", true}});
        QVERIFY(!entryIds(rig.nav).contains(QStringLiteral("lighting")));
        rig.nav.setThemeConfig({{"hideAppFunctions", false}});
        QVERIFY(entryIds(rig.nav).contains(QStringLiteral("lighting")));
        // The grant is set on the tree, not on the navigation, yet it still recomputes the entries
        // and brings the cellar in.
        rig.ui.setGrantedPasswordTarget("R2");
        QVERIFY(entryIds(rig.nav).contains(QStringLiteral("R2")));
        QCOMPARE(entries.count(), 3);
    }

    void pageOfEachRoute_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("titleIcon");
        QTest::addColumn<QString>("backPath");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("settingsButton");

        // Root pages have no Back path and show the settings button; the rooms page also shows the
        // title picture.
        QTest::newRow("rooms") << "/ambients" << "grid" << "Startseite" << "logo-title" << "" << "ambients" << true;
        // A room below the ambients root goes back to that root.
        QTest::newRow("room") << "/route/R1" << "grid" << "Living room" << "" << "/ambients" << "R1" << false;
        QTest::newRow("room with a detail open")
            << "/route/R1?detail=S1&behavior=C1" << "grid" << "Living room" << "" << "/ambients" << "R1" << false;
        // A nested grid goes back to its parent grid, not to the root.
        QTest::newRow("nested grid") << "/route/R1a" << "grid" << "Reading corner" << "" << "/route/R1" << "R1a" << false;
        // The cellar has no entry because of its password, so the current mark falls back to its
        // root.
        QTest::newRow("grid without an entry marks its room")
            << "/route/R2" << "grid" << "Cellar" << "" << "/ambients" << "ambients" << false;
        QTest::newRow("functions") << "/functions" << "grid" << "Funktionen" << "" << "" << "functions" << true;
        QTest::newRow("function list") << "/route/lighting" << "grid" << "Lighting" << "" << "/functions" << "lighting"
                                       << false;
        QTest::newRow("favourites") << "/home" << "grid" << "Favorites" << "" << "" << "favorites" << true;
        QTest::newRow("schedules") << "/schedule/schedulePrograms" << "schedule" << "Schedules" << "" << ""
                                   << "schedule" << true;
        QTest::newRow("activity") << "/activities" << "activities" << "Activity" << "" << "" << "activities" << true;
        // Under a room, the settings page takes the translated title and goes back to that room.
        QTest::newRow("settings below a room")
            << "/route/R1/app-settings" << "grid" << "Einstellungen" << "" << "/route/R1" << "app-settings" << false;
        // /route alone behaves like the rooms page.
        QTest::newRow("index of the pages") << "/route" << "grid" << "Startseite" << "logo-title" << "" << "ambients"
                                            << true;
    }
    void pageOfEachRoute() {
        QFETCH(QString, path);
        QFETCH(QString, page);
        QFETCH(QString, title);
        QFETCH(QString, titleIcon);
        QFETCH(QString, backPath);
        QFETCH(QString, current);
        QFETCH(bool, settingsButton);

        NavigationRig rig;
        rig.router.navigate(path);
        QCOMPARE(rig.router.path(), path);
        QCOMPARE(rig.nav.pageName(), page);
        QCOMPARE(rig.nav.title(), title);
        QCOMPARE(rig.nav.titleIcon(), titleIcon);
        QCOMPARE(rig.nav.backPath(), backPath);
        // Derived here: a page is a root page only when it has no Back path and is not a settings
        // page. /route/R1/app-settings, for example, has a Back path and so is not one.
        QCOMPARE(rig.nav.onRootPage(), backPath.isEmpty() && !path.contains(QLatin1String("app-settings")));
        QCOMPARE(currentEntry(rig.nav), current);
        QCOMPARE(rig.nav.settingsButtonVisible(), settingsButton);
    }

    void headerButtonsFollowTheFlags() {
        // The theme shows the settings button on every grid and the logout button on the home page
        // only. So logout appears on /ambients but not on /route/R1.
        NavigationRig rig(false, {{"showSettingsButtonOnAllGrids", true}, {"showLogoutButtonOnHome", true}});
        rig.router.navigate(QStringLiteral("/route/R1"));
        QVERIFY(rig.nav.settingsButtonVisible());
        QVERIFY(!rig.nav.logoutButtonVisible());
        rig.router.navigate(QStringLiteral("/ambients"));
        QVERIFY(rig.nav.logoutButtonVisible());
        // The account's flags then hide both buttons and also forbid logout altogether.
        rig.nav.setUserRecord({{"hideHeaderSettings", true}, {"hideLogoutButton", true}});
        QVERIFY(!rig.nav.settingsButtonVisible());
        QVERIFY(!rig.nav.logoutButtonVisible());
        QVERIFY(!rig.nav.logoutAllowed());
    }

    // Back goes up to the parent page: over the history entry when it is that page, else
    // straight there; out of the settings to the page below them; nothing on a root.
    void backLeadsToTheParentPage() {
        NavigationRig rig;
        rig.router.navigate(QStringLiteral("/ambients"));
        rig.router.navigate(QStringLiteral("/route/R1"));
        // /ambients is the history entry before /route/R1, so Back returns to it. On that root
        // Back is unavailable and does nothing.
        rig.nav.back();
        QCOMPARE(rig.router.path(), QStringLiteral("/ambients"));
        QVERIFY(!rig.nav.canGoBack());
        rig.nav.back();
        QCOMPARE(rig.router.path(), QStringLiteral("/ambients"));

        // Opened straight from the sidebar: no history entry of the parent.
        rig.router.navigate(QStringLiteral("/route/R1a"));
        rig.nav.back();
        QCOMPARE(rig.router.path(), QStringLiteral("/route/R1"));
        rig.nav.back();
        QCOMPARE(rig.router.path(), QStringLiteral("/ambients"));

        // openSettings appends /app-settings to the current page, and Back strips it off again.
        rig.nav.open(QStringLiteral("/route/R1"));
        rig.nav.openSettings();
        QCOMPARE(rig.router.path(), QStringLiteral("/route/R1/app-settings"));
        QVERIFY(rig.nav.settingsOpen());
        rig.nav.back();
        QCOMPARE(rig.router.path(), QStringLiteral("/route/R1"));
        QVERIFY(!rig.nav.settingsOpen());
    }

    // The carousel runs over the grid pages of the entries; the ends stop it, and pages
    // outside it (a root) do not move.
    void carouselStepsThroughTheGridPages() {
        NavigationRig rig(false, {{"carouselNavigation", true}});
        // Only grid entries take part, in entry order. Roots and the hidden and protected rooms
        // are left out.
        QCOMPARE(rig.nav.carouselPaths(), (QStringList{"/route/R1", "/route/R1a", "/route/lighting"}));
        rig.router.navigate(QStringLiteral("/route/R1"));
        QCOMPARE(rig.nav.carouselIndex(), 0);
        // At index 0 a step back stays put; there is no wrapping.
        rig.nav.carouselStep(-1);
        QCOMPARE(rig.router.path(), QStringLiteral("/route/R1"));
        rig.nav.carouselStep(1);
        QCOMPARE(rig.router.path(), QStringLiteral("/route/R1a"));
        QCOMPARE(rig.nav.carouselIndex(), 1);
        // A step of 5 from index 1 lands on the last page, index 2, rather than being ignored.
        rig.nav.carouselStep(5);
        QCOMPARE(rig.router.path(), QStringLiteral("/route/lighting"));
        rig.router.navigate(QStringLiteral("/ambients"));
        // A root page is not in the carousel, so the index is -1 and a step does nothing.
        QCOMPARE(rig.nav.carouselIndex(), -1);
        rig.nav.carouselStep(1);
        QCOMPARE(rig.router.path(), QStringLiteral("/ambients"));
    }

    // A grid the tree lacks shows nothing: the account's default page replaces it.
    void unknownGridGoesToTheDefaultPage() {
        NavigationRig rig;
        // The redirect has already happened when navigate returns, so path() shows the default
        // page with no waiting.
        rig.router.navigate(QStringLiteral("/route/gone"));
        QCOMPARE(rig.router.path(), QStringLiteral("/route/R1"));
        QCOMPARE(rig.nav.title(), QStringLiteral("Living room"));
    }

    // The program: the demo account opens on its default room with Back and the room's
    // title; Back and Alt+Left lead to the rooms page with its title picture; the
    // settings page below any page; unknown paths go to the default page.
    void shellInTheProgram() {
        startWithDemoAccount();
        Model& model = m_start->model();
        Router& router = model.router();
        UserInterface& ui = demoInterface();
        // The page the login landed on, which is the redirect target checked later.
        const QString defaultPath = router.path();
        // The label of the tree's default grid, which the shell's title must show.
        const QString livingRoom = QString::fromStdString(ui.getWidget(ui.defaultGridId())->label());
        QTRY_COMPARE(titleShown(), livingRoom);
        QVERIFY(shown(item(QStringLiteral("shellBack"))));
        QVERIFY(shown(item(QStringLiteral("shellSidebarEntries"))));
        // At 1100 wide the sidebar carries the entries and the footer item is hidden.
        QVERIFY(!shown(item(QStringLiteral("shellFooter:ambients"))));
        // Waits until the content holder has loaded a page item.
        QTRY_VERIFY(item(QStringLiteral("shellContent"))->property("item").value<QQuickItem*>());

        // Emits the button's clicked signal directly, without a mouse event.
        QMetaObject::invokeMethod(item(QStringLiteral("shellBack")), "clicked");
        QTRY_COMPARE(router.path(), QStringLiteral("/ambients"));
        QTRY_VERIFY(shown(item(QStringLiteral("shellTitleIcon"))));
        QVERIFY(!shown(item(QStringLiteral("shellBack"))));
        QVERIFY(shown(item(QStringLiteral("shellSettings"))));

        router.navigate(defaultPath);
        QTRY_VERIFY(shown(item(QStringLiteral("shellBack"))));
        // Key events need the active window, so it is activated and awaited before Alt+Left.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QTest::keyClick(m_window, Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(router.path(), QStringLiteral("/ambients"));

        QMetaObject::invokeMethod(item(QStringLiteral("shellSettings")), "clicked");
        // From /ambients the settings open at /ambients/app-settings. With an account logged in
        // they offer logout.
        QTRY_COMPARE(router.path(), QStringLiteral("/ambients/app-settings"));
        QTRY_VERIFY(shown(item(QStringLiteral("settingsLogout"))));
        QCOMPARE(titleShown(), QStringLiteral("Settings"));
        // Escape leaves the settings for the page below them.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(router.path(), QStringLiteral("/ambients"));

        // Both an unknown top-level path and an unknown grid redirect to the page the login landed
        // on.
        router.navigate(QStringLiteral("/nowhere"));
        QTRY_COMPARE(router.path(), defaultPath);
        router.navigate(QStringLiteral("/route/no-such-grid"));
        QTRY_COMPARE(router.path(), defaultPath);

        // The schedule entry lands on the root's page, never on an empty grid.
        router.navigate(QStringLiteral("/schedule/schedulePrograms"));
        QTRY_COMPARE(titleShown(), QStringLiteral("Schedules"));

        // Narrow windows carry the roots in the footer instead of the sidebar.
        m_window->resize(480, 760);
        QTRY_VERIFY(shown(item(QStringLiteral("shellFooter:ambients"))));
        QVERIFY(!shown(item(QStringLiteral("shellSidebarEntries"))));
        QMetaObject::invokeMethod(item(QStringLiteral("shellFooter:functions")), "clicked");
        QTRY_COMPARE(router.path(), QStringLiteral("/functions"));
        QTRY_COMPARE(titleShown(), QStringLiteral("Functions"));
    }

    // The login page's settings come above it with their own Back, without the logout.
    void settingsOfTheLoginPage() {
        // No account is logged in here, so the login page's settings show no logout.
        startProgram();
        Router& router = m_start->model().router();
        router.navigate(QStringLiteral("/login/app-settings"));
        QTRY_VERIFY(shown(item(QStringLiteral("settingsBack"))));
        QVERIFY(shown(item(QStringLiteral("language:de-DE"))));
        QVERIFY(!shown(item(QStringLiteral("settingsLogout"))));
        QMetaObject::invokeMethod(item(QStringLiteral("theme:veltraCompact")), "clicked");
        // The theme changes as soon as the click returns, so QCOMPARE is used rather than
        // QTRY_COMPARE.
        QCOMPARE(m_start->model().themes().activeCustomTheme(), std::optional<std::string>("veltraCompact"));
        QMetaObject::invokeMethod(item(QStringLiteral("settingsBack")), "clicked");
        QTRY_COMPARE(router.path(), QStringLiteral("/login"));
        // After Back the settings page's Back item no longer exists at all; it is not merely
        // hidden.
        QTRY_VERIFY(!item(QStringLiteral("settingsBack")));
    }

    // The theme's openFirstAmbient: the home root's default page becomes its first room.
    void defaultPageOpensTheFirstRoom() {
        startWithDemoAccount();
        Model& model = m_start->model();
        User* user = model.users().activeUser();
        UserInterface& ui = demoInterface();
        // Works on a copy of the user storage and writes it back, pointing the default grid at the
        // ambients root.
        json::object storage = ui.userStorage();
        storage["widgetDefaultGridId"] = "ambients";
        ui.setUserStorage(storage);
        QCOMPARE(model.defaultGridPath(user), QStringLiteral("/route/ambients"));

        // After this theme is set, the default path becomes the first child of the ambients root.
        // qobject_cast checks that this child is a WidgetNode.
        model.themes().setActiveCustomTheme(std::string("inch-4-device"));
        const auto* first = qobject_cast<WidgetNode*>(ui.tree("ambients")->children().front());
        QVERIFY(first);
        QCOMPARE(model.defaultGridPath(user), QStringLiteral("/route/") + QString::fromStdString(first->id()));
        // The panel hides every root: its footer keeps the settings only.
        m_window->resize(480, 760);
        QTRY_VERIFY(shown(item(QStringLiteral("shellFooter:app-settings"))));
        // The footer item for the ambients root is not created at all.
        QVERIFY(!item(QStringLiteral("shellFooter:ambients")));
    }
};

// The test creates windows, so it needs a GUI application, unlike the accounts file, which uses
// QTEST_GUILESS_MAIN.
QTEST_MAIN(TestShellNavigation)
#include "test_shell_navigation.moc"
