// The widget frame: the gesture machine, the decision between navigation, the view's own
// action and the detail, the password gate, the detail's open/close order, and widget
// alerts.
#include "core/Clock.h"
#include "core/IsoTime.h"
#include "core/log/Log.h"
#include "core/log/Logs.h"
#include "model/tree/UserInterface.h"
#include "services/boot/Router.h"
#include "widgets/framework/DetailController.h"
#include "widgets/framework/GestureMachine.h"
#include "widgets/framework/PageNavigation.h"
#include "widgets/framework/PasswordGate.h"
#include "widgets/framework/RouterPageNavigation.h"
#include "widgets/framework/WidgetAlerts.h"
#include "widgets/framework/WidgetBehavior.h"
#include "widgets/framework/WidgetContainer.h"
#include "widgets/framework/WidgetTypeRegistry.h"
#include "widgets/support/FakeComponentServices.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace veltra;
using veltra::test::FakeComponentServices;

namespace {

const std::string kLampDigest = "81dc9bdb52d04dc20036dbd8313ed055";   // "1234"
const std::string kOtherDigest = "4a7d1ed414474e4033ac29ccb8653d9b";  // "0000"

// Collects steps in the order they happen, so a test can compare the exact sequence of navigation
// calls and close callbacks with one vector comparison.
struct Trace {
    std::vector<std::string> steps;
    void add(std::string s) { steps.push_back(std::move(s)); }
};

// Stands in for page navigation by writing each call into the shared Trace as a tagged string
// ("page:<id>" with an optional ":replace", "params:<node>:<component>", "params:clear") instead
// of changing pages.
class FakeNavigation : public PageNavigation {
public:
    explicit FakeNavigation(Trace& trace) : m_trace(trace) {}
    void openChildPage(const std::string& nodeId, bool replace) override {
        m_trace.add("page:" + nodeId + (replace ? ":replace" : ""));
    }
    void setDetailParameters(const std::string& nodeId, const std::string& componentId) override {
        m_trace.add("params:" + nodeId + ":" + componentId);
    }
    void clearDetailParameters() override { m_trace.add("params:clear"); }

private:
    Trace& m_trace;
};

// Sends all logging into a string for its own lifetime. The constructor installs a console sink
// that appends each line, enables debug logs, releases the boot logs and then becomes the global
// logger. The destructor unsets the logger so that later log calls do not write into a destroyed
// object.
struct CapturedLogs {
    CapturedLogs() {
        logs.setConsoleSink([this](LogLvl, std::string_view line, std::string_view) { text += std::string(line) + "\n"; });
        logs.setConfig({{"enableDebugLogs", true}});
        logs.releaseBootLogs();
        Log::setLogger(&logs);
    }
    ~CapturedLogs() { Log::setLogger(nullptr); }
    // Flushes first so that buffered lines reach the text before the search.
    bool has(std::string_view tag) {
        logs.flush();
        return text.find(tag) != std::string::npos;
    }
    Logs logs;
    std::string text;
};

// Wraps the given nodes in a minimal document with a config section, the nodes under "widgetNodes"
// and empty assets.
json::object doc(json::object nodes) {
    return {{"config", {{"version", "4.13.1"}}}, {"widgetNodes", std::move(nodes)}, {"assets", json::object()}};
}

// Builds a leaf node: the render id and mode go in widgetConfig, the label in config, and the
// component id in status. An empty password leaves the "password" key out entirely. Mode "cell"
// changes what a tap does in the tests below.
json::object widget(std::string_view renderId, std::string_view componentId, std::string_view label = "Lamp",
                    std::string_view password = {}, std::string_view mode = "classic") {
    json::object status{{"componentId", componentId}};
    if (!password.empty()) status["password"] = password;
    return {{"widgetConfig", {{"renderId", renderId}, {"mode", mode}}},
            {"config", {{"label", label}}},
            {"status", std::move(status)}};
}

// Builds a page node from child ids; a status with a password is added only when one is given.
json::object page(std::string_view label, json::array children, std::string_view password = {}) {
    json::object p{{"config", {{"label", label}}}, {"children", std::move(children)}};
    if (!password.empty()) p["status"] = json::object{{"password", password}};
    return p;
}

// A user interface with the frame's collaborators; every component has a server value.
struct Rig {
    // Only the SwitchingLighting family is registered, so the shutter widget below counts as a
    // family that is not built. Services and the behaviour factory are set before loadDocument so
    // that behaviours are created while the document loads. Each behaviour is then given a false
    // value stamped with the current virtual time.
    explicit Rig(json::object nodes) {
        registry.registerFamily(WidgetFamily::SwitchingLighting, {});
        ui.setServices(&services);
        ui.setBehaviourFactory(registry.behaviourFactory());
        ui.loadDocument(doc(std::move(nodes)), DocumentSource::Cache);
        for (Behaviour* b : ui.getWidgetBehaviors()) {
            StateRecord s;
            s.value = false;
            s.timestamp = veltra::clock().nowMs();
            b->writeData(s, false, true);
        }
        // Frames built from env keep these pointers. In every test the frames are declared after
        // the Rig, so they are destroyed before it.
        env.ui = &ui;
        env.registry = &registry;
        env.navigation = &navigation;
        env.detail = &detail;
        env.passwords = &passwords;
    }
    std::unique_ptr<WidgetContainer> frame(std::string_view id) {
        return std::make_unique<WidgetContainer>(env, ui.getWidget(id));
    }
    // Presses and releases at the same point without advancing the clock: zero hold and no
    // movement, which the gesture table treats as a click.
    void tap(WidgetContainer& f) {
        f.press(1, 1);
        f.release(1, 1);
    }

    // Members initialise in declaration order, and that order is needed: navigation holds a
    // reference to trace, detail takes navigation, and passwords takes ui.
    Trace trace;
    FakeComponentServices services;
    WidgetTypeRegistry registry;
    UserInterface ui;
    FakeNavigation navigation{trace};
    DetailController detail{&navigation};
    PasswordGate passwords{&ui};
    WidgetEnvironment env;
};

}  // namespace

// Each private slot runs as one test. Time moves only through vc.clock.advance, so hold thresholds
// can be hit to the millisecond.
class TestWidgetContainer : public QObject {
    Q_OBJECT
    // One clock for the whole run: behaviours are deleted later than the test that made them.
    ScopedVirtualClock vc;

private Q_SLOTS:
    // Runs after each test and flushes pending deleteLater deletions, so objects from one test are
    // gone before the next starts.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Each script is a list of steps separated by semicolons and run by gestureMachine; expected
    // holds the outcomes joined by commas, and an empty value means no outcome. The rows pin the
    // thresholds: with a mouse, 599 ms gives a click and 600 ms a long press. A 9 px move keeps
    // the long press, while 11 px loses it but still clicks. With map options a long press comes
    // at 400 ms and a release 11 px away gives nothing.
    void gestureMachine_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("touchFix");
        QTest::addColumn<bool>("longPress");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("map");

        QTest::newRow("tap") << "p 0 0; w 100; r 0 0" << true << true << "click" << false;
        QTest::newRow("held 599 ms") << "p 0 0; w 599; r 0 0" << true << true << "click" << false;
        QTest::newRow("held 600 ms") << "p 0 0; w 600; r 0 0" << true << true << "long" << false;
        QTest::newRow("moved 9 px") << "p 0 0; m 9 0; w 600; r 9 0" << true << true << "long" << false;
        QTest::newRow("moved 11 px") << "p 0 0; m 11 0; w 600; r 11 0" << true << true << "click" << false;
        // Once the pointer has gone past the tolerance, coming back does not restore the long
        // press; the 900 ms hold still ends as a plain click.
        QTest::newRow("moved 11 px and back") << "p 0 0; m 0 11; m 0 0; w 900; r 0 0" << true << true << "click" << false;
        QTest::newRow("long press not allowed") << "p 0 0; w 900; r 0 0" << true << false << "click" << false;
        QTest::newRow("released outside") << "p 0 0; w 50; o 80 80" << true << true << "" << false;
        QTest::newRow("right button holds nothing") << "rp 0 0; w 900; r 0 0" << true << true << "" << false;
        QTest::newRow("context menu") << "c" << true << true << "context" << false;
        QTest::newRow("context menu with modifier") << "cm" << true << true << "" << false;
        QTest::newRow("space") << "k space" << true << true << "click" << false;
        QTest::newRow("enter") << "k enter; k return" << true << true << "click,click" << false;
        QTest::newRow("other key") << "k a" << true << true << "" << false;
        // A cancel after the press drops the gesture, so the later release produces nothing.
        QTest::newRow("cancelled") << "p 0 0; w 100; x; w 900; r 0 0" << true << true << "" << false;
        QTest::newRow("touch tap") << "t 0 0; w 100; r 5 5" << true << true << "click" << false;
        // With the touch fix, a release 17 px away still clicks, but an 18 px move during the
        // touch cancels it even after moving back. A 400 ms touch without long press allowed gives
        // nothing.
        QTest::newRow("touch ends 17 px away") << "t 0 0; w 50; r 17 0" << true << false << "click" << false;
        QTest::newRow("touch moved 18 px") << "t 0 0; m 18 0; m 0 0; w 50; r 0 0" << true << true << "" << false;
        QTest::newRow("touch 400 ms") << "t 0 0; w 400; r 0 0" << true << false << "" << false;
        QTest::newRow("touch long press") << "t 0 0; w 600; r 0 0" << true << true << "long" << false;
        // Without the touch fix, slow and moved touches both still count as clicks.
        QTest::newRow("no fix: slow touch") << "t 0 0; w 500; r 0 0" << false << false << "click" << false;
        QTest::newRow("no fix: moved touch") << "t 0 0; m 30 0; w 50; r 30 0" << false << true << "click" << false;
        QTest::newRow("map: hold 400 ms") << "p 0 0; w 400; r 0 0" << true << true << "long" << true;
        QTest::newRow("map: tap within 10 px") << "p 0 0; w 399; r 10 0" << true << true << "click" << true;
        QTest::newRow("map: release 11 px away") << "p 0 0; w 100; r 11 0" << true << true << "" << true;
    }

    // Runs the script. n(i) parses token i as a number; a missing token reads as an empty string
    // and so as 0.
    void gestureMachine() {
        QFETCH(QString, script);
        QFETCH(bool, touchFix);
        QFETCH(bool, longPress);
        QFETCH(bool, map);
        QStringList seen;
        // The map preset is taken first and the row's touchFix and allowLongPress then override
        // it, so map rows still follow their own flags.
        GestureOptions options = map ? GestureOptions::forMap() : GestureOptions{};
        options.touchClickFix = touchFix;
        options.allowLongPress = longPress;
        // Any outcome that is neither Click nor LongPress is recorded as "context".
        GestureMachine m(
            [&](GestureOutcome o) {
                seen << (o == GestureOutcome::Click ? "click" : o == GestureOutcome::LongPress ? "long" : "context");
            },
            options);
        for (const QString& step : script.split(';', Qt::SkipEmptyParts)) {
            const QStringList t = step.trimmed().split(' ');
            const auto n = [&](int i) { return t.value(i).toDouble(); };
            const QString op = t.front();
            if (op == "p") m.press(n(1), n(2));
            else if (op == "t") m.press(n(1), n(2), PointerKind::Touch);
            else if (op == "rp") m.press(n(1), n(2), PointerKind::Mouse, PointerButton::Right);
            else if (op == "m") m.move(n(1), n(2));
            else if (op == "r") m.release(n(1), n(2));
            else if (op == "o") m.release(n(1), n(2), false);
            else if (op == "w") vc.clock.advance(t.value(1).toLongLong());
            else if (op == "x") m.cancel();
            else if (op == "c") m.contextMenu(false);
            else if (op == "cm") m.contextMenu(true);
            else if (op == "k") {
                const QString k = t.value(1);
                m.key(k == "space" ? Qt::Key_Space : k == "enter" ? Qt::Key_Enter : k == "return" ? Qt::Key_Return : Qt::Key_A);
            } else QFAIL(qPrintable("bad step " + step));
        }
        QTEST(seen.join(','), "expected");
    }

    // Covers how a tap is routed: a node with children navigates, a classic leaf of a registered
    // family opens its detail, the view's own handler overrides both, and cell mode moves the
    // detail to long press.
    void tapDecidesBetweenPageActionAndDetail() {
        Rig rig({{"ambients", page("Home", json::array{"R", "A", "B", "S"})},
                 {"R", page("Kitchen", json::array{"K"})},
                 {"K", widget("SwitchWidget", "CK")},
                 {"A", widget("SwitchWidget", "C1")},
                 {"B", widget("SwitchWidget", "C2", "Fan", {}, "cell")},
                 {"S", widget("ShutterWidget", "C3", "Blind")}});
        // A node with children opens its page.
        auto room = rig.frame("R");
        QCOMPARE(room->defaultAction(), WidgetContainer::DefaultAction::Navigate);
        rig.tap(*room);
        // Without recording a user scenario, navigation is not a replace, so only "page:R" is
        // traced.
        QCOMPARE(rig.trace.steps, std::vector<std::string>{"page:R"});
        // ... unless it is a virtual entry or navigation is not allowed.
        room->setVirtualNode(true);
        QCOMPARE(room->defaultAction(), WidgetContainer::DefaultAction::None);

        // A classic leaf of a built family opens its detail.
        auto a = rig.frame("A");
        QCOMPARE(a->defaultAction(), WidgetContainer::DefaultAction::OpenDetail);
        rig.tap(*a);
        QVERIFY(rig.detail.isOpen());
        QCOMPARE(rig.detail.node(), rig.ui.getWidget("A"));
        rig.detail.close();

        // The view's own action replaces the default.
        a->setHasOnClick(true);
        QSignalSpy clicked(a.get(), &WidgetContainer::clicked);
        rig.tap(*a);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!rig.detail.isOpen());

        // Cell mode: a tap does nothing by default, a long press opens the detail.
        auto b = rig.frame("B");
        QCOMPARE(b->defaultAction(), WidgetContainer::DefaultAction::None);
        rig.tap(*b);
        QVERIFY(!rig.detail.isOpen());
        // The detail opens during the 600 ms advance while the button is still held; the later
        // release does not count as a second gesture.
        b->press(1, 1);
        vc.clock.advance(600);
        QVERIFY(rig.detail.isOpen());
        b->release(1, 1);  // swallowed
        QVERIFY(rig.detail.isOpen());
        rig.detail.close();
        // In cell mode a right click also opens the detail and returns true.
        QVERIFY(b->rightClick());
        QVERIFY(rig.detail.isOpen());
        rig.detail.close();

        // A family not built yet opens no detail at all.
        auto s = rig.frame("S");
        QVERIFY(!s->canOpenDetail());
        rig.tap(*s);
        QVERIFY(!s->rightClick());
        s->setAllowLongPress(true);
        s->press(1, 1);
        vc.clock.advance(700);
        QVERIFY(!rig.detail.isOpen());
    }

    // While a user scenario is being recorded, opening a child page passes replace, which the
    // trace shows as the ":replace" suffix.
    void navigationReplacesWhileRecording() {
        Rig rig({{"ambients", page("Home", json::array{"R", "U"})},
                 {"R", page("Kitchen", json::array{"K"})},
                 {"K", widget("SwitchWidget", "CK")},
                 {"U", widget("UserScenarioWidget", "CU", "Evening")}});
        QVERIFY(rig.ui.enableUserScenarioRecording(rig.ui.getWidget("U"), rig.ui.getWidget("ambients")));
        auto room = rig.frame("R");
        rig.tap(*room);
        QCOMPARE(rig.trace.steps, std::vector<std::string>{"page:R:replace"});
    }

    // The frame asks env.connected each time; while it returns false the frame is disabled, a tap
    // does nothing and key() returns false. When it returns true, Space is handled and opens the
    // detail.
    void disabledCellsTakeNoInput() {
        Rig rig({{"ambients", page("Home", json::array{"A"})}, {"A", widget("SwitchWidget", "C1")}});
        bool connected = false;
        rig.env.connected = [&] { return connected; };
        auto a = rig.frame("A");
        QVERIFY(!a->isEnabled());
        rig.tap(*a);
        QVERIFY(!a->key(Qt::Key_Space));
        QVERIFY(!rig.detail.isOpen());
        connected = true;
        QVERIFY(a->key(Qt::Key_Space));
        QVERIFY(rig.detail.isOpen());
    }

    // The stored password values are written directly into the document, and the gate checks
    // submitted text against them.
    void passwordGuardsTheTapAndGrantsBeforeTheDetail() {
        Rig rig({{"ambients", page("Home", json::array{"A"})},
                 {"A", widget("SwitchWidget", "C1", "Lamp", kLampDigest)}});
        auto a = rig.frame("A");
        WidgetNode* node = rig.ui.getWidget("A");
        QVERIFY(node->hasPassword());

        // Long press and right click show no detail for a locked node.
        QVERIFY(!a->openDetail());
        a->rightClick();
        QVERIFY(!rig.detail.isOpen());
        QVERIFY(rig.trace.steps.empty());

        rig.tap(*a);
        QVERIFY(rig.passwords.isOpen());
        // The prompt title is "Password for: " followed by the node's label.
        QCOMPARE(rig.passwords.title(), QStringLiteral("Password for: Lamp"));
        QVERIFY(!rig.detail.isOpen());
        // A wrong submit returns false, sets the error text and leaves the prompt open with no
        // detail.
        QVERIFY(!rig.passwords.submit(QStringLiteral("0000")));
        QCOMPARE(rig.passwords.error(), QStringLiteral("Invalid password!"));
        QVERIFY(rig.passwords.isOpen());
        QVERIFY(!rig.detail.isOpen());

        // A correct submit closes the prompt and grants the node before running the deferred tap,
        // so the detail's own check passes and it stays open.
        QVERIFY(rig.passwords.submit(QStringLiteral("1234")));
        QVERIFY(!rig.passwords.isOpen());
        QVERIFY(rig.ui.isGranted("A"));
        QVERIFY(rig.detail.isOpen());  // the grant came first, so the detail stayed open
        rig.detail.close();

        // Granted: no prompt until the grants expire.
        rig.tap(*a);
        QVERIFY(!rig.passwords.isOpen());
        QVERIFY(rig.detail.isOpen());
        rig.detail.close();
        // The test assumes the grant lifetime is shorter than this advance; the node still has its
        // password, so the next tap prompts again.
        vc.clock.advance(250 + 300000);
        QVERIFY(node->hasPassword());

        // Cancelling runs nothing.
        rig.tap(*a);
        QVERIFY(rig.passwords.isOpen());
        // Cancel closes the prompt without running the deferred action.
        rig.passwords.cancel();
        QVERIFY(!rig.passwords.isOpen());
        QVERIFY(!rig.detail.isOpen());
    }

    // When both locked ancestors share one password, a single prompt grants both; when their
    // passwords differ, each level needs its own prompt.
    void sharedParentPasswordPromptsOnce_data() {
        QTest::addColumn<QString>("innerPassword");
        QTest::addColumn<int>("prompts");
        QTest::newRow("same password") << QString::fromStdString(kLampDigest) << 1;
        QTest::newRow("different passwords") << QString::fromStdString(kOtherDigest) << 2;
    }

    void sharedParentPasswordPromptsOnce() {
        QFETCH(QString, innerPassword);
        QFETCH(int, prompts);
        Rig rig({{"ambients", page("Home", json::array{"P1"})},
                 {"P1", page("House", json::array{"P2"}, kLampDigest)},
                 {"P2", page("Cellar", json::array{"A"}, innerPassword.toStdString())},
                 {"A", widget("SwitchWidget", "C1")}});
        WidgetNode* a = rig.ui.getWidget("A");
        // The leaf has no password of its own; both required passwords come from its ancestors.
        QCOMPARE(a->requiredPasswords().size(), std::size_t(2));
        int asked = 0;
        int ran = 0;
        // The loop repeats until no parent password is required. The cap of 3 stops the test from
        // hanging if a grant never takes effect.
        while (a->requiredParentsPassword() && asked < 3) {
            QVERIFY(rig.passwords.requestParents(a, [&] { ++ran; }));
            ++asked;
            // The outermost locked level is asked first.
            QCOMPARE(rig.passwords.title(),
                     asked == 1 ? QStringLiteral("Password for: House") : QStringLiteral("Password for: Cellar"));
            // The second prompt appears only in the different-passwords row, whose inner value
            // accepts the second string. Each correct submit runs the callback once, so ran equals
            // the number of prompts.
            QVERIFY(rig.passwords.submit(asked == 1 ? "1234" : "0000"));
        }
        QCOMPARE(asked, prompts);
        QCOMPARE(ran, prompts);
        QVERIFY(rig.ui.isGranted("P1") && rig.ui.isGranted("P2"));
        // With both ancestors granted, the detail opens directly.
        QVERIFY(rig.detail.open(a));
    }

    void detailClosesInOrderWithItsTopics() {
        CapturedLogs logs;
        Rig rig({{"ambients", page("Home", json::array{"A"})}, {"A", widget("SwitchWidget", "C1")}});
        WidgetNode* a = rig.ui.getWidget("A");
        // Passing true hosts the detail through navigation. Opening sets the detail parameters,
        // logs a tracking line, marks the node's data with isDetailOpen and loads the default
        // action list.
        QVERIFY(rig.detail.open(a, true, [&] { rig.trace.add("container"); }));
        QCOMPARE(rig.trace.steps, std::vector<std::string>{"params:A:C1"});
        QVERIFY(logs.has("tracking:detail:open"));
        QCOMPARE(a->data().at("isDetailOpen"), json::value(true));
        QCOMPARE(rig.detail.detailActions().size(), defaultDetailActions().size());

        // The expected trace fixes the close order: first the view callback, then the keyed
        // callbacks in the order they were first registered, then the unkeyed one, then the
        // callback given to open, and last the clearing of the parameters. Re-registering
        // "favorite" keeps its place and only swaps the callback.
        rig.detail.onCloseDetail("", [&] { rig.trace.add("unkeyed"); });
        rig.detail.onCloseDetail("favorite", [&] { rig.trace.add("action:favorite"); });
        rig.detail.setViewCloseCallback([&] { rig.trace.add("view"); });
        rig.detail.onCloseDetail("history", [&] { rig.trace.add("action:history"); });
        rig.detail.onCloseDetail("favorite", [&] { rig.trace.add("action:favorite2"); });  // replaces in place
        rig.detail.setPreventClose(true);
        // While close is prevented, close returns false and runs none of the callbacks; the trace
        // later holds them only once.
        QVERIFY(!rig.detail.close());
        rig.detail.setPreventClose(false);
        QVERIFY(rig.detail.close());
        QCOMPARE(rig.trace.steps, (std::vector<std::string>{"params:A:C1", "view", "action:favorite2", "action:history",
                                                            "unkeyed", "container", "params:clear"}));
        QVERIFY(logs.has("tracking:detail:close"));
        QCOMPARE(a->data().at("isDetailOpen"), json::value(false));

        // A detail hosted by its view: callbacks only, no navigation state.
        rig.trace.steps.clear();
        // Opened with false, the detail touches no navigation state. The callbacks registered
        // earlier were used up by the previous close, so only the container callback runs.
        QVERIFY(rig.detail.open(a, false, [&] { rig.trace.add("container"); }));
        QVERIFY(rig.detail.close());
        QCOMPARE(rig.trace.steps, std::vector<std::string>{"container"});
    }

    void detailParametersLiveInTheRoutersPath() {
        Router router;
        router.navigate(QStringLiteral("/route/R"));
        RouterPageNavigation nav(router);
        const bool couldGoBack = router.canGoBack();
        // The detail parameters are added as a new history entry on the same page: the query
        // carries detail and behavior, the grid id stays "R", and the back stack grows.
        nav.setDetailParameters("A", "C1");
        QVERIFY(router.canGoBack());
        QCOMPARE(router.path(), QStringLiteral("/route/R?detail=A&behavior=C1"));
        QCOMPARE(router.gridId(), QStringLiteral("R"));  // still the same page
        QCOMPARE(RouterPageNavigation::detailParameters(router.path()).behavior, std::string("C1"));
        // Clearing removes that entry again, restoring both the path and the earlier back state.
        nav.clearDetailParameters();
        QCOMPARE(router.path(), QStringLiteral("/route/R"));
        QCOMPARE(router.canGoBack(), couldGoBack);  // the detail's entry is gone again
        // Entered from a link: closing leaves the page without the parameters.
        Router linked;
        // When the page is entered with the parameters already in its path, clearing strips them
        // from the current path.
        linked.navigate(QStringLiteral("/route/R?detail=A"));
        RouterPageNavigation linkedNav(linked);
        QCOMPARE(RouterPageNavigation::detailParameters(linked.path()).detail, std::string("A"));
        linkedNav.clearDetailParameters();
        QCOMPARE(linked.path(), QStringLiteral("/route/R"));
        nav.openChildPage("K", false);
        QCOMPARE(router.path(), QStringLiteral("/route/K"));
        // A replacing open swaps out the current entry, so going back from L skips K and returns
        // to R.
        nav.openChildPage("L", true);
        router.back();
        QCOMPARE(router.path(), QStringLiteral("/route/R"));
    }

    // The alert center takes the interface and three callbacks: do-not-disturb, whether a
    // notification is being handled, and an interaction hook counted here. Behaviours are
    // initialised before watching so that the watch can find them.
    void alertsFollowAlarmsAndDoorbells() {
        Rig rig({{"ambients", page("Home", json::array{"I", "S"})},
                 {"functions", page("Functions", json::array{"D"})},
                 {"I", widget("AlarmIntrusionWidget", "CI", "Alarm")},
                 {"S", widget("AlarmSensorWidget", "CS", "Smoke")},
                 {"D", widget("DoorbellWidget", "CD", "Door")}});
        bool dnd = false;
        bool handling = false;
        int interactions = 0;
        WidgetAlertCenter alerts(&rig.ui, {[&] { return dnd; }, [&] { return handling; }, [&] { ++interactions; }});
        rig.ui.initBehaviors();
        alerts.watchBehaviors();
        QVERIFY(!alerts.isActive());
        // Simulates a server event: it stamps the current time and delivers the data to the
        // subscriber whose behaviour id matches the component's behaviour.
        auto push = [&](const std::string& id, json::object data) {
            data["timestamp"] = nowIso();
            for (auto& [bid, s] : rig.services.subscribers) {
                Behaviour* b = rig.ui.getWidgetBehaviorByComponentId(id);
                if (b && b->behaviourId() == bid) s.onEvent(ComponentEvent{data, std::nullopt});
            }
        };

        push("CI", {{"value", {{"state", "armed"}}}});
        QVERIFY(!alerts.isActive());
        push("CI", {{"value", {{"state", "detected"}}}});
        QVERIFY(alerts.isActive());
        QCOMPARE(alerts.alert()->widgetId, std::string("I"));
        QCOMPARE(interactions, 1);
        alerts.clearAlert();

        // A sensor alerts on "alarm" only; do-not-disturb keeps it quiet, the value still updates.
        push("CS", {{"value", {{"state", "armed"}}}});
        dnd = true;
        // During do-not-disturb the sensor's alarm raises no alert, but the behaviour's value
        // still changes to "alarm".
        push("CS", {{"value", {{"state", "alarm"}}}});
        QVERIFY(!alerts.isActive());
        QCOMPARE(rig.ui.getWidgetBehaviorByComponentId("CS")->value().at("state"), json::value("alarm"));
        dnd = false;

        // The doorbell rings from the functions tree; a clicked notification holds it back.
        handling = true;
        // Doorbells live under the functions tree. A ring is held back while handling is true,
        // alerts once handling is false, and the dismiss command clears the alert.
        push("CD", {{"command", {{"cmd", "ringEvent"}}}});
        QVERIFY(!alerts.isActive());
        handling = false;
        push("CD", {{"command", {{"cmd", "ringEvent"}}}});
        QVERIFY(alerts.isActive());
        QCOMPARE(alerts.alert()->widgetId, std::string("D"));
        push("CD", {{"command", {{"cmd", "dismissEvent"}}}});
        QVERIFY(!alerts.isActive());
    }

    // The alarm state is written before watching starts; watchBehaviors looks at current values,
    // so the alert is active at once. The empty options give no do-not-disturb or handling
    // callbacks.
    void savedAlarmStateAlertsWhenWatched() {
        Rig rig({{"ambients", page("Home", json::array{"I"})}, {"I", widget("AlarmIntrusionWidget", "CI", "Alarm")}});
        rig.ui.getWidgetBehaviorByComponentId("CI")->writeValue(json::object{{"state", "alarm"}}, false);
        WidgetAlertCenter alerts(&rig.ui, {});
        alerts.watchBehaviors();
        QVERIFY(alerts.isActive());
    }
};

// Creates a core application without a GUI and runs every test slot. The moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestWidgetContainer)
#include "test_widget_container.moc"
