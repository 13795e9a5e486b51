// The route table, the router's redirects, and the start-up's topics and restore.
#include "assets/localization/Localizations.h"
#include "assets/settings/Settings.h"
#include "assets/themes/Themes.h"
#include "core/Clock.h"
#include "services/boot/Router.h"
#include "services/support/BootRig.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltra;
using namespace veltra::test;

// Lets RouteKind be used as a QTest data column.
Q_DECLARE_METATYPE(veltra::RouteKind)

class TestBootModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Anything below /login is Login, except an app-settings segment, which gives LoginAppSettings
    // and names the overlay. Under /route, a trailing slash still means the index and a query is
    // dropped from the grid id. grid-settings and what follows it becomes the overlay, but a
    // second plain segment after the grid id makes the path Unknown. A custom footer takes a
    // number and an optional grid id. The root, unknown schedule pages and app-settings with no
    // page before it are all Unknown.
    void routeTable_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<RouteKind>("kind");
        QTest::addColumn<QString>("gridId");
        QTest::addColumn<QString>("overlay");
        QTest::newRow("login") << "/login" << RouteKind::Login << "" << "";
        QTest::newRow("below login") << "/login/add" << RouteKind::Login << "" << "";
        QTest::newRow("login settings") << "/login/app-settings/logs" << RouteKind::LoginAppSettings << "" << "app-settings";
        QTest::newRow("route index") << "/route" << RouteKind::Route << "" << "";
        QTest::newRow("trailing slash") << "/route/" << RouteKind::Route << "" << "";
        QTest::newRow("grid") << "/route/01HX6K7Y2C" << RouteKind::Grid << "01HX6K7Y2C" << "";
        QTest::newRow("grid with query") << "/route/G1?x=1" << RouteKind::Grid << "G1" << "";
        QTest::newRow("grid settings below grid") << "/route/G1/grid-settings/columns" << RouteKind::Grid << "G1"
                                                  << "grid-settings";
        QTest::newRow("app settings below home") << "/home/app-settings" << RouteKind::Home << "" << "app-settings";
        QTest::newRow("home") << "/home" << RouteKind::Home << "" << "";
        QTest::newRow("ambients") << "/ambients" << RouteKind::Ambients << "" << "";
        QTest::newRow("functions") << "/functions" << RouteKind::Functions << "" << "";
        QTest::newRow("schedule") << "/schedule" << RouteKind::Schedule << "" << "";
        QTest::newRow("schedule days") << "/schedule/scheduleDays" << RouteKind::ScheduleDays << "" << "";
        QTest::newRow("schedule events") << "/schedule/scheduleEvents" << RouteKind::ScheduleEvents << "" << "";
        QTest::newRow("schedule programs") << "/schedule/schedulePrograms" << RouteKind::SchedulePrograms << "" << "";
        QTest::newRow("activities") << "/activities" << RouteKind::Activities << "" << "";
        QTest::newRow("footer chooser") << "/custom-footer/2" << RouteKind::CustomFooter << "" << "";
        QTest::newRow("footer grid") << "/custom-footer/2/G7" << RouteKind::CustomFooter << "G7" << "";
        QTest::newRow("root") << "/" << RouteKind::Unknown << "" << "";
        QTest::newRow("unknown") << "/nowhere" << RouteKind::Unknown << "" << "";
        QTest::newRow("too deep below route") << "/route/G1/G2" << RouteKind::Unknown << "" << "";
        QTest::newRow("unknown schedule page") << "/schedule/other" << RouteKind::Unknown << "" << "";
        QTest::newRow("settings alone") << "/app-settings" << RouteKind::Unknown << "" << "";
    }
    void routeTable() {
        QFETCH(QString, path);
        QFETCH(RouteKind, kind);
        QFETCH(QString, gridId);
        QFETCH(QString, overlay);
        // Each row compares kind, grid id and overlay. Where a row has no grid or overlay, those
        // must come back empty.
        const RouteMatch match = matchRoute(path);
        QCOMPARE(match.kind, kind);
        QCOMPARE(match.gridId, gridId);
        QCOMPARE(match.overlay, overlay);
    }

    // A target starting with ./ is joined to the current page without its overlay: from
    // /route/G1/grid-settings/x, ./app-settings gives /route/G1/app-settings. Repeated slashes
    // collapse and a trailing slash is dropped.
    void relativePaths_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("absolute") << "/home" << "/route/G1" << "/route/G1";
        QTest::newRow("relative settings") << "/route/G1" << "./app-settings" << "/route/G1/app-settings";
        QTest::newRow("relative from nested settings")
            << "/route/G1/grid-settings/x" << "./app-settings" << "/route/G1/app-settings";
        QTest::newRow("doubled slashes") << "/home" << "//route//G1/" << "/route/G1";
    }
    void relativePaths() {
        QFETCH(QString, current);
        QFETCH(QString, target);
        QFETCH(QString, resolved);
        QCOMPARE(resolveRoutePath(current, target), resolved);
    }

    // An unknown path waits for the model; once it is ready without an account the
    // login page shows, and the start-up's topics came in their order.
    void initTopicsAndUnknownPathRedirect() {
        // init is checked as resolved right after the call, so with empty stores start-up
        // completes without any waiting.
        ScopedVirtualClock time;
        BootStores stores;
        auto model = stores.makeModel();
        std::vector<std::string> topics;
        const std::vector<std::string> watched{"model:init", "model:loading", "model:restore:read",
                                               "model:restore:empty", "model:restore:skip:tmp",
                                               "model:restore:user", "model:restore:user:skip", "model:ready",
                                               "model:error"};
        // Records the topics in the order they are published.
        model->events().subscribeAll(watched, [&](const json::value&, std::string_view topic) {
            topics.emplace_back(topic);
        });
        // Before init, the unknown path shows the unknown page. The redirect to /login happens
        // only once the model is ready with no account.
        model->router().navigate(QStringLiteral("/somewhere"));
        QCOMPARE(model->router().page(), QStringLiteral("unknown"));
        const PCancelable<void> init = model->init();
        QVERIFY(init.isResolved());
        // Empty stores give restore:empty and restore:user:skip. restore:skip:tmp, restore:user
        // and model:error do not appear.
        QCOMPARE(topics, (std::vector<std::string>{"model:init", "model:loading", "model:restore:read",
                                                    "model:restore:empty", "model:restore:user:skip",
                                                    "model:ready"}));
        QVERIFY(model->isReady());
        QCOMPARE(model->initProgressValue(), 100);
        QCOMPARE(model->router().path(), QStringLiteral("/login"));
        // The device id is made once and kept in app.json at once.
        QVERIFY(QString::fromStdString(model->deviceId()).startsWith(QStringLiteral("app-veltra-1.25.2-")));
        // Checked on the raw text of the stored entry, with no call to save.
        QVERIFY(stores.persistent.read("app.json").text.find(model->deviceId()) != std::string::npos);
    }

    // A second start keeps the device id; a temporary run restores nothing and keeps
    // nothing.
    void restoreKeepsDeviceIdAndTmpRestoresNothing() {
        ScopedVirtualClock time;
        BootStores stores;
        std::string firstId;
        {
            // Each block destroys its model, so the next model reads only what the earlier one
            // left in the stores.
            auto model = stores.makeModel();
            QVERIFY(model->init().isResolved());
            firstId = model->deviceId();
        }
        {
            auto model = stores.makeModel();
            QVERIFY(model->init().isResolved());
            QCOMPARE(model->deviceId(), firstId);
        }
        // The third argument asks for a temporary session. Such a session publishes
        // restore:skip:tmp instead of restore:read and gets a new device id.
        auto tmp = stores.makeModel({}, {}, true);
        std::vector<std::string> topics;
        tmp->events().subscribeAll(std::vector<std::string>{"model:restore:read", "model:restore:skip:tmp"},
                                   [&](const json::value&, std::string_view topic) { topics.emplace_back(topic); });
        QVERIFY(tmp->init().isResolved());
        QCOMPARE(topics, std::vector<std::string>{"model:restore:skip:tmp"});
        QVERIFY(tmp->deviceId() != firstId);
        QVERIFY(tmp->isTemporarySession());
    }

    // The language, theme and settings chosen in one run are in force after a restart:
    // the writers follow settings:set, theme:config:update and localization:active:set.
    void restartAppliesSavedLanguageThemeAndSettings() {
        ScopedVirtualClock time;
        BootStores stores;
        {
            auto model = stores.makeModel();
            QVERIFY(model->init().isResolved());
            // With no locale chosen, tr returns the key unchanged; after the restart the same key
            // is translated.
            QCOMPARE(model->localizations().tr(QStringLiteral("SEARCH")), QStringLiteral("SEARCH"));
            model->localizations().setActiveLocale(std::optional<std::string>("de-DE"));
            model->themes().setActiveCustomTheme(std::string("veltraCompact"));
            model->settings().setSetting("showDemoBtn", false);
            model->settings().setSetting("textDirection", "rtl");
            QCOMPARE(model->localizations().textDirection(), std::string("rtl"));
            // changeFont takes a file name and its bytes. After the restart, the family is the
            // file name without its extension.
            QVERIFY(model->settings().changeFont(QStringLiteral("MyFont.woff2"), QByteArray("wOF2 font bytes")));
            time.clock.advance(300);
        }
        // The theme and locale choices are read back from app.json. Settings must not be written
        // into that entry.
        const json::value saved = json::parse(stores.persistent.read("app.json").text);
        QCOMPARE(saved.at("Themes").at("config").at("activeCustomTheme").as_string(), "veltraCompact");
        QCOMPARE(saved.at("Localizations").at("config").at("pickedLocale").as_string(), "de-DE");
        QVERIFY(!saved.as_object().contains("Settings"));

        auto model = stores.makeModel();
        // The spy is attached before init, so the font restored during start-up is counted.
        QSignalSpy font(&model->settings(), &Settings::fontFamilyChanged);
        QVERIFY(model->init().isResolved());
        // The saved font comes back with its family (registered where there is a font database).
        QCOMPARE(font.count(), 1);
        QCOMPARE(font.at(0).at(0).toString(), QStringLiteral("MyFont"));
        QCOMPARE(model->localizations().currentLocale(), std::string("de-DE"));
        QCOMPARE(model->localizations().tr(QStringLiteral("SEARCH")), QStringLiteral("SUCHEN"));
        const auto stack = model->themes().themeStack();
        // The chosen theme is stacked above the two built-in ones. With nothing chosen, the stack
        // is default and veltra.
        QCOMPARE(stack, (std::vector<std::string>{"default", "veltra", "veltraCompact"}));
        QVERIFY(!model->settings().getSetting("showDemoBtn").as_bool());
        QCOMPARE(model->localizations().textDirection(), std::string("rtl"));
        // What was not chosen keeps its default.
        QCOMPARE(model->settings().getSetting("restorePreviousUser").as_bool(), true);
    }

    // A saved configuration that is not a record leaves the defaults in force.
    void restoreWithDamagedConfigurationsKeepsDefaults() {
        ScopedVirtualClock time;
        BootStores stores;
        // The Themes config is a number, Localizations is a string and the settings config is an
        // array. Each is ignored, while the plain deviceId "d" is still taken.
        stores.persistent.write("app.json", R"({"deviceId":"d","Themes":{"config":7},"Localizations":"x"})");
        stores.persistent.write("appSettings.json", R"({"config":[1,2]})");
        auto model = stores.makeModel();
        QVERIFY(model->init().isResolved());
        QCOMPARE(model->themes().themeStack(), (std::vector<std::string>{"default", "veltra"}));
        QCOMPARE(model->settings().getSetting("showDemoBtn").as_bool(), true);
        // A damaged record does not stop the rest of app.json from being read.
        QCOMPARE(model->deviceId(), std::string("d"));
    }

    // Ctrl+Alt+R clears every entry and asks for the reload.
    void resetClearsStoresAndAsksForReload() {
        ScopedVirtualClock time;
        BootStores stores;
        auto model = stores.makeModel();
        QVERIFY(model->init().isResolved());
        model->settings().setSetting("showDemoBtn", false);
        // save writes appSettings.json at once, so reset has a present entry to clear.
        model->save();
        QVERIFY(stores.persistent.read("appSettings.json").state == StoredEntry::State::Present);
        int reloads = 0;
        connect(model.get(), &Model::reloadRequested, this, [&] { ++reloads; });
        // reset must emit reloadRequested exactly once and leave none of the three keys present.
        model->reset();
        QCOMPARE(reloads, 1);
        // Both an absent entry and any other non-present state pass.
        for (const char* key : {"app.json", "appSettings.json", "userList.list"})
            QVERIFY(stores.persistent.read(key).state != StoredEntry::State::Present);
    }

    // Only changes are published. The window starts visible, so the first true and the repeated
    // false publish nothing. init is not called for this.
    void windowVisibilityPublishesPauseAndResume() {
        ScopedVirtualClock time;
        BootStores stores;
        auto model = stores.makeModel();
        std::vector<std::string> topics;
        model->events().subscribeAll(std::vector<std::string>{"device:pause", "device:resume"},
                                     [&](const json::value&, std::string_view topic) { topics.emplace_back(topic); });
        model->setWindowVisible(true);  // already visible: nothing
        model->setWindowVisible(false);
        QVERIFY(!model->isAppFocused());
        model->setWindowVisible(false);
        // Hidden twice and then shown publishes exactly one pause and one resume.
        model->setWindowVisible(true);
        QCOMPARE(topics, (std::vector<std::string>{"device:pause", "device:resume"}));
    }

    // Ctrl+Alt+S and Ctrl+F depend on the page; Ctrl+Alt+L goes to the login page.
    void shortcutsFollowThePage() {
        // On the login page, sharePin asks for shared PIN entry instead and toggleAccountFilter
        // works. On /home the filter toggle does nothing, and sharePin does nothing without an
        // active account. Logging out still navigates to /login.
        ScopedVirtualClock time;
        BootStores stores;
        auto model = stores.makeModel();
        QVERIFY(model->init().isResolved());
        int insertPin = 0, sharePin = 0, filter = 0;
        connect(model.get(), &Model::insertSharedPinRequested, this, [&] { ++insertPin; });
        connect(model.get(), &Model::sharePinRequested, this, [&] { ++sharePin; });
        connect(model.get(), &Model::accountFilterToggleRequested, this, [&] { ++filter; });
        model->router().navigate(QStringLiteral("/login"));
        model->sharePin();
        model->toggleAccountFilter();
        QCOMPARE(insertPin, 1);
        QCOMPARE(filter, 1);
        model->router().navigate(QStringLiteral("/home"));
        model->toggleAccountFilter();
        model->sharePin();  // no active account: nothing to share
        QCOMPARE(filter, 1);
        QCOMPARE(sharePin, 0);
        model->logoutActiveUser();
        QCOMPARE(model->router().path(), QStringLiteral("/login"));
    }

    // The error text comes first, and a list is joined with ", ". An empty error falls back to
    // data, and with neither the text is Unknown error. The title is always Error!.
    void serverErrorToastText_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("error text") << R"({"error":"Denied","data":"x"})" << "Denied";
        QTest::newRow("error list") << R"({"error":["A","B"]})" << "A, B";
        QTest::newRow("data") << R"({"error":"","data":"Only data"})" << "Only data";
        QTest::newRow("nothing") << R"({})" << "Unknown error";
    }
    void serverErrorToastText() {
        QFETCH(QString, answer);
        QFETCH(QString, text);
        ScopedVirtualClock time;
        BootStores stores;
        auto model = stores.makeModel();
        QString shown, title;
        connect(model.get(), &Model::toast, this, [&](const QString&, const QString& t, const QString& s) {
            title = t;
            shown = s;
        });
        // The toast must be emitted synchronously, because the values are compared straight after
        // the call.
        model->showServerErrorMessage(json::parse(answer.toStdString()));
        QCOMPARE(shown, text);
        QCOMPARE(title, QStringLiteral("Error!"));
    }
};

// Builds main without a GUI application object.
QTEST_GUILESS_MAIN(TestBootModel)
#include "test_boot_model.moc"
