// The widget framework's model side: the type registry over every render id, typed
// behaviours on the optimistic write road, drags, neutral states, behaviours shared by
// nodes of different types, and the rules that decide how a cell is drawn.
#include "core/Clock.h"
#include "core/IsoTime.h"
#include "core/log/Log.h"
#include "core/log/Logs.h"
#include "model/tree/UserInterface.h"
#include "widgets/framework/DetailActions.h"
#include "widgets/framework/MapStatusIcons.h"
#include "widgets/framework/WidgetBehavior.h"
#include "widgets/framework/WidgetStatus.h"
#include "widgets/framework/WidgetTypeRegistry.h"
#include "widgets/support/FakeComponentServices.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace veltra;
using veltra::test::FakeComponentServices;

namespace {

// Typed value of OnOffBehavior. Default-constructed it is off.
struct OnOff {
    bool on = false;
};

// A strict on/off family: only booleans are readable.
class OnOffBehavior : public TypedWidgetBehavior<OnOff> {
    Q_OBJECT
public:
    using TypedWidgetBehavior::TypedWidgetBehavior;

protected:
    // Anything that is not a JSON bool is rejected, for example the string "on" or the number 1.
    // In that case `into` is left untouched and false is returned.
    bool valueFromWire(const json::value& wire, OnOff& into) const override {
        if (!wire.is_bool()) return false;
        into.on = wire.as_bool();
        return true;
    }
    // Goes out as a bare JSON bool, so writing OnOff{true} sends the value true. The
    // optimistic-write test checks this as "write:true".
    json::value valueToWire(const OnOff& value) const override { return value.on; }
};

// Typed value of LevelBehavior. Its defaults, level 0 and off, are exactly what the neutral-state
// test expects after unreadable data.
struct Level {
    double level = 0;
    bool on = false;
};

// A compound family: fields the wire leaves out keep their typed value.
class LevelBehavior : public TypedWidgetBehavior<Level> {
    Q_OBJECT
public:
    using TypedWidgetBehavior::TypedWidgetBehavior;

protected:
    // Only objects are accepted. A present "level" must be a number or the whole value is
    // rejected. Absent keys keep the current field. For example, over {level 40, on true}, the
    // wire value {"level":5} gives {5, true}, while {"level":"high"} returns false.
    bool valueFromWire(const json::value& wire, Level& into) const override {
        if (!wire.is_object()) return false;
        const auto& o = wire.as_object();
        if (auto* l = o.if_contains("level")) {
            if (!l->is_number()) return false;
            into.level = l->to_number<double>();
        }
        // Unlike "level", a present "on" that is not a bool does not reject the value. It simply
        // reads as false.
        if (auto* s = o.if_contains("on")) into.on = s->is_bool() && s->as_bool();
        return true;
    }
    // Both fields are always written, so a drag's single final write carries "level" and "on"
    // together.
    json::value valueToWire(const Level& v) const override { return json::object{{"level", v.level}, {"on", v.on}}; }
};

// While alive, makes its own Logs instance the global logger and appends every console line to
// `text`, so a test can count tagged lines. The destructor resets the global logger to null.
struct CapturedLogs {
    CapturedLogs() {
        logs.setConsoleSink([this](LogLvl, std::string_view line, std::string_view) { text += std::string(line) + "\n"; });
        logs.setConfig({{"enableDebugLogs", true}});
        logs.releaseBootLogs();
        Log::setLogger(&logs);
    }
    ~CapturedLogs() { Log::setLogger(nullptr); }
    // Flushes first so buffered lines reach `text`. Matches are counted as substrings, so a tag
    // like "widget:behavior:value" also counts every longer "widget:behavior:value:invalid" line.
    int count(std::string_view tag) {
        logs.flush();
        int n = 0;
        for (auto pos = text.find(tag); pos != std::string::npos; pos = text.find(tag, pos + 1)) ++n;
        return n;
    }
    Logs logs;
    std::string text;
};

// Builds the smallest document these tests load: a config block, the node map under "widgetNodes"
// keyed by node id, and an empty "assets" object.
json::object doc(json::object nodes) {
    return {{"config", {{"version", "4.13.1"}}}, {"widgetNodes", std::move(nodes)}, {"assets", json::object()}};
}

// The component id is stored inside the status object. It is set after the caller's status is
// taken, so it replaces any "componentId" that status already held.
json::object widget(std::string_view renderId, std::string_view componentId, json::object status = {}) {
    status["componentId"] = componentId;
    return {{"widgetConfig", {{"renderId", renderId}}}, {"status", std::move(status)}};
}

// Shape of a server push through FakeComponentServices: the current ISO timestamp plus the raw
// JSON value, which is not checked here, so tests can push unreadable values on purpose.
json::object serverEvent(json::value value) { return {{"timestamp", nowIso()}, {"value", std::move(value)}}; }

// Binds the test behaviours to two SwitchingLighting render ids: SwitchWidget gets OnOffBehavior
// and DimmerWidget gets LevelBehavior. The sharing test relies on these two classes differing.
WidgetTypeRegistry registryWithTestFamily() {
    WidgetTypeRegistry registry;
    registry.registerFamily(WidgetFamily::SwitchingLighting,
                            {{"SwitchWidget", makeWidgetBehavior<OnOffBehavior>, {}, {}},
                             {"DimmerWidget", makeWidgetBehavior<LevelBehavior>, {}, {}}});
    return registry;
}

}  // namespace

// Each slot below is a separate test case run under QTest, with cleanup() after each one.
class TestWidgetFramework : public QObject {
    Q_OBJECT
    // One clock for the whole run: behaviours are deleted later than the test that made them.
    ScopedVirtualClock vc;

private Q_SLOTS:
    // Runs after every test. It delivers pending DeferredDelete events so objects released with
    // deleteLater are destroyed now, not carried into the next test.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A default registry must hold exactly one type per entry of WidgetTypes::all(), with matching
    // detail ids. Every type starts unbuilt, using the generic cell view and opening no detail.
    void everyRenderIdHasAWidgetType() {
        WidgetTypeRegistry registry;
        QCOMPARE(registry.all().size(), WidgetTypes::all().size());
        for (const WidgetTypeInfo& info : WidgetTypes::all()) {
            const WidgetType* t = registry.find(info.renderId);
            QVERIFY2(t, info.renderId.c_str());
            QCOMPARE(t->detailRenderId, info.detailRenderId);
            // Nothing is built yet: label and icon in the common frame, no detail.
            QVERIFY(!t->familyBuilt);
            QCOMPARE(t->cellView, kGenericCellView);
            QVERIFY(!t->opensDetail());
        }
        // Spot checks of family assignment and the read-only flag. An unknown render id yields
        // null rather than a fallback type.
        QCOMPARE(registry.find("ChartWidget")->family, WidgetFamily::Charts);
        QVERIFY(registry.find("ChartWidget")->readOnly);
        QCOMPARE(registry.find("LabelWidget")->family, WidgetFamily::Display);
        QVERIFY(!registry.find("NoSuchWidget"));
    }

    void registeringAFamilyBuildsItsTypesOnly() {
        WidgetTypeRegistry registry;
        // Each entry gives a render id, a behaviour maker, an optional cell view path and a fourth
        // field left empty here. RgbLightWidget has no maker but an explicit cell path.
        QVERIFY(registry.registerFamily(WidgetFamily::SwitchingLighting,
                                        {{"SwitchWidget", makeWidgetBehavior<OnOffBehavior>, {}, {}},
                                         {"RgbLightWidget", {}, QStringLiteral("cells/ColourLightCell.qml"), {}}}));
        const WidgetType* sw = registry.find("SwitchWidget");
        // Default views are derived from the render id: "SwitchWidget" gives
        // "cells/SwitchCell.qml" and "details/SwitchDetail.qml". An explicit path, as for
        // RgbLightWidget, overrides the derived one.
        QVERIFY(sw->familyBuilt && sw->opensDetail());
        QCOMPARE(sw->cellView, QStringLiteral("cells/SwitchCell.qml"));
        QCOMPARE(sw->detailView, QStringLiteral("details/SwitchDetail.qml"));
        QCOMPARE(registry.find("RgbLightWidget")->cellView, QStringLiteral("cells/ColourLightCell.qml"));
        // A family type without a binding is built with the plain behaviour.
        QVERIFY(registry.find("PulseWidget")->familyBuilt);
        // ShutterWidget belongs to another family, so registering SwitchingLighting leaves it
        // unbuilt.
        QVERIFY(!registry.find("ShutterWidget")->familyBuilt);

        // The third argument is the node status. Its data.value of true is converted into the
        // typed value while the behaviour is made.
        auto made = registry.makeBehavior("SwitchWidget", {}, {{"componentId", "C1"}, {"data", {{"value", true}}}});
        auto* onOff = dynamic_cast<OnOffBehavior*>(made.get());
        QVERIFY(onOff);
        QVERIFY(onOff->typedValue().on);  // initial data converted once complete
        // An unbuilt type still yields a plain WidgetBehavior. LinkedGridWidget yields no
        // behaviour at all.
        QVERIFY(dynamic_cast<WidgetBehavior*>(registry.makeBehavior("ShutterWidget", {}, {{"componentId", "C2"}}).get()));
        QVERIFY(!registry.makeBehavior("LinkedGridWidget", {}, {{"componentId", "C3"}}));

        // A type of another family is refused; the rest is taken.
        CapturedLogs logs;
        // Listing a render id of a different family makes the call return false and log exactly
        // one failure line. The type keeps its previous unbuilt state.
        QVERIFY(!registry.registerFamily(WidgetFamily::SwitchingLighting, {{"ShutterWidget", {}, {}, {}}}));
        QCOMPARE(logs.count("widget:registry:register:failed"), 1);
        QVERIFY(!registry.find("ShutterWidget")->familyBuilt);
    }

    void optimisticWriteRedrawsThenSyncsThenSends() {
        FakeComponentServices services;
        // The behaviour is built from a services pair and a status carrying value false. The
        // pushed server event of false then brings it to SYNCED before the write under test.
        OnOffBehavior b({&services, nullptr}, {{"componentId", "lamp"}, {"data", {{"value", false}}}});
        b.refreshTypedView();
        b.init();
        services.push(serverEvent(false));
        QCOMPARE(b.syncStatus(), SyncStatus::SYNCED);

        // `road` records, in order, every changed signal and every outgoing write, each tagged
        // with the sync status at that moment.
        std::vector<std::string> road;
        connect(&b, &WidgetBehavior::changed, [&] {
            road.push_back(std::string("changed:") + (b.typedValue().on ? "on" : "off") + ":" +
                           std::string(syncStatusName(b.syncStatus())));
        });
        services.onWrite = [&](const FakeComponentServices::Write& w) {
            road.push_back("write:" + json::serialize(w.fields.at("value")) + ":" +
                           std::string(syncStatusName(b.syncStatus())));
        };
        vc.clock.advance(5);
        // The order asserted below is the point of the test: local redraw first, then the write,
        // both while the status still reads SYNCED.
        b.writeTypedValue(OnOff{true});
        // Redraw first with the new value, then the write leaves; the record reads SYNCED
        // through its grace period and SYNCING after it until the server's echo.
        QCOMPARE(road, (std::vector<std::string>{"changed:on:SYNCED", "write:true:SYNCED"}));
        QCOMPARE(services.writes.front().id, std::string("lamp"));
        // 500 ms after the write the grace period is over. The status turns SYNCING and a changed
        // signal is emitted carrying that status.
        vc.clock.advance(500);
        QCOMPARE(b.syncStatus(), SyncStatus::SYNCING);
        QVERIFY(b.showsSyncing());
        QCOMPARE(road.back(), std::string("changed:on:SYNCING"));

        vc.clock.advance(10);
        // The server echo of true ends SYNCING without a second write, and the optimistic value
        // stays on.
        services.push(serverEvent(true));
        QCOMPARE(b.syncStatus(), SyncStatus::SYNCED);
        QCOMPARE(services.writes.size(), std::size_t(1));
        QVERIFY(b.typedValue().on);
        QVERIFY(!b.isNeutral());
    }

    void aDragSendsOnlyItsFinalValue() {
        FakeComponentServices services;
        // The drag starts from level 10, on.
        LevelBehavior b({&services, nullptr}, {{"componentId", "dim"}, {"data", {{"value", {{"level", 10}, {"on", true}}}}}});
        b.refreshTypedView();
        QSignalSpy changed(&b, &WidgetBehavior::changed);
        // No beginDrag is called: the first preview starts the drag by itself. Each preview
        // redraws and emits changed, but nothing is written yet.
        for (double level : {20.0, 35.0, 60.0}) {
            b.previewTypedValue(Level{level, true});
            QCOMPARE(b.typedValue().level, level);  // every move redraws locally
        }
        QVERIFY(b.isDragging());
        QVERIFY(changed.count() >= 3);
        QVERIFY(services.writes.empty());
        // Ending the drag sends one write holding only the last preview, level 60. The
        // intermediate levels 20 and 35 are never sent.
        b.endDrag();
        QCOMPARE(services.writes.size(), std::size_t(1));
        QCOMPARE(services.writes.front().fields.at("value").at("level"), json::value(60.0));
        // Ending again sends nothing.
        b.endDrag();
        QCOMPARE(services.writes.size(), std::size_t(1));

        // A cancelled drag sends nothing and shows the value from before it.
        b.beginDrag();
        b.previewTypedValue(Level{90, true});
        b.cancelDrag();
        QCOMPARE(b.typedValue().level, 60.0);
        QCOMPARE(services.writes.size(), std::size_t(1));
    }

    void unreadableDataGivesTheNeutralStateAndOneLogLine() {
        CapturedLogs logs;
        FakeComponentServices services;
        // The status has no data, so nothing can be converted yet.
        LevelBehavior b({&services, nullptr}, {{"componentId", "dim"}});
        b.refreshTypedView();
        b.init();
        // No data before the server spoke: neutral, nothing logged.
        QVERIFY(b.isNeutral());
        QCOMPARE(logs.count("widget:behavior:value"), 0);

        services.push(serverEvent({{"level", 40}, {"on", true}}));
        QVERIFY(!b.isNeutral());
        QCOMPARE(b.typedValue().level, 40.0);
        // The string and the array are both rejected by LevelBehavior. The typed value falls back
        // to its defaults {0, false}, and two unreadable values in a row produce only one
        // "invalid" line.
        services.push(serverEvent("garbage"));
        services.push(serverEvent(json::array{1, 2}));
        QVERIFY(b.isNeutral());
        QCOMPARE(b.typedValue().level, 0.0);
        QVERIFY(!b.typedValue().on);
        QCOMPARE(logs.count("widget:behavior:value:invalid"), 1);

        // Readable again, then unreadable again: one more line.
        services.push(serverEvent({{"level", 5}}));
        QVERIFY(!b.isNeutral());
        QCOMPARE(b.typedValue().level, 5.0);
        // A non-number "level" rejects the value, so this second unreadable spell logs a second
        // line.
        services.push(serverEvent({{"level", "high"}}));
        QVERIFY(b.isNeutral());
        QCOMPARE(logs.count("widget:behavior:value:invalid"), 2);

        // The server's read answer without a value: missing, logged once.
        OnOffBehavior c({&services, nullptr}, {{"componentId", "sw"}});
        c.refreshTypedView();
        StateRecord answer;
        answer.value = nullptr;
        answer.timestamp = veltra::clock().nowMs();
        c.writeData(answer, false, true);
        c.writeData(answer, false, true);
        QVERIFY(c.isNeutral());
        QCOMPARE(logs.count("widget:behavior:value:missing"), 1);
    }

    void nodesOfDifferentTypesShareTheFirstNodesBehaviour() {
        WidgetTypeRegistry registry = registryWithTestFamily();
        FakeComponentServices services;
        UserInterface ui;
        ui.setServices(&services);
        ui.setBehaviourFactory(registry.behaviourFactory());
        // Nodes A and B use different render ids but the same component C1, while C uses an
        // unbuilt family.
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"A", "B", "C"}}}},
                             {"A", widget("SwitchWidget", "C1")},
                             {"B", widget("DimmerWidget", "C1")},
                             {"C", widget("ShutterWidget", "C2")}}),
                        DocumentSource::Cache);
        WidgetNode* a = ui.getWidget("A");
        WidgetNode* b = ui.getWidget("B");
        // Both nodes hold the very same behaviour object, because they share component C1.
        QCOMPARE(a->behavior().get(), b->behavior().get());
        // The switch was built first: its class serves the dimmer node too, which copes
        // through the common members.
        QVERIFY(behaviorAs<OnOffBehavior>(b->behavior().get()));
        QVERIFY(!behaviorAs<LevelBehavior>(b->behavior().get()));
        auto* common = behaviorAs<WidgetBehavior>(b->behavior().get());
        QVERIFY(common);
        QSignalSpy changed(common, &WidgetBehavior::changed);
        // The bool true is readable by OnOffBehavior, so the write through the common interface
        // updates A's typed value and sends exactly one write.
        common->writeValue(true);
        QVERIFY(changed.count() >= 1);
        QVERIFY(behaviorAs<OnOffBehavior>(a->behavior().get())->typedValue().on);
        QCOMPARE(a->behavior()->value(), json::value(true));
        QCOMPARE(services.writes.size(), std::size_t(1));
        // An unbuilt family still gets a working plain behaviour.
        QVERIFY(behaviorAs<WidgetBehavior>(ui.getWidget("C")->behavior().get()));
    }

    void gridCellStatus_data() {
        // Each row sets A's status as JSON text, C2's server value as JSON text, and the
        // showHidden and connected options, followed by the expected cell outcome.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("otherValue");  // value of component "C2"
        QTest::addColumn<bool>("showHidden");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<bool>("blink");
        QTest::addColumn<bool>("blocked");

        QTest::newRow("plain") << "{}" << "0" << false << true << true << 1.0 << false << false;
        QTest::newRow("hidden") << R"({"hidden":true})" << "0" << false << true << false << 1.0 << false << true;
        // With showHidden set, a hidden cell is drawn faded at 0.35 and accepts input.
        QTest::newRow("hidden shown faded") << R"({"hidden":true})" << "0" << true << true << true << 0.35 << false << false;
        // A hideWhen with an empty component id and condition true hides the cell permanently.
        QTest::newRow("hideWhen permanent") << R"({"hideWhen":{"componentId":"","condition":true}})" << "0" << false
                                            << true << false << 1.0 << false << true;
        // When both the component id and the condition are empty, the cell is never hidden.
        QTest::newRow("hideWhen both empty never") << R"({"hideWhen":{"componentId":"","condition":""}})" << "0"
                                                   << false << true << true << 1.0 << false << false;
        QTest::newRow("hideWhen holds") << R"({"hideWhen":{"componentId":"C2","condition":1}})" << "1" << false
                                        << true << false << 1.0 << false << true;
        // The condition 1 does not match the string "1": JSON type matters.
        QTest::newRow("hideWhen strict") << R"({"hideWhen":{"componentId":"C2","condition":1}})" << R"("1")"
                                         << false << true << true << 1.0 << false << false;
        // disableWhen keeps the cell drawn but at opacity 0.5 and blocks input.
        QTest::newRow("disableWhen") << R"({"disableWhen":{"componentId":"C2","condition":true}})" << "true"
                                     << false << true << true << 0.5 << false << true;
        QTest::newRow("blinkWhen") << R"({"blinkWhen":{"componentId":"C2","condition":"on"}})" << R"("on")"
                                   << false << true << true << 1.0 << true << false;
        // Being disconnected blocks input without changing how the cell is drawn.
        QTest::newRow("disconnected") << "{}" << "0" << false << false << true << 1.0 << false << true;
    }

    void gridCellStatus() {
        QFETCH(QString, status);
        QFETCH(QString, otherValue);
        QFETCH(bool, showHidden);
        QFETCH(bool, connected);
        UserInterface ui;
        json::object st = json::parse(status.toStdString()).as_object();
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"A", "B"}}}},
                             {"A", widget("SwitchWidget", "C1", st)},
                             {"B", widget("SwitchWidget", "C2")}}),
                        DocumentSource::Cache);
        // Both components have a server value.
        for (const char* id : {"C1", "C2"}) {
            StateRecord s;
            s.value = std::string_view(id) == "C2" ? json::parse(otherValue.toStdString()) : json::value(false);
            s.timestamp = veltra::clock().nowMs();
            ui.getWidgetBehaviorByComponentId(id)->writeData(s, false, true);
        }
        // The third option stays false here. The next test sets it to stand for a demo user.
        const CellStatus s = veltra::gridCellStatus(*ui.getWidget("A"), {showHidden, connected, false});
        QTEST(s.drawn, "drawn");
        QTEST(s.opacity, "opacity");
        QTEST(s.blink, "blink");
        QTEST(s.inputBlocked, "blocked");
    }

    void cellsWithoutServerValueAreDisabledExceptPages() {
        UserInterface ui;
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"A", "L"}}}},
                             {"A", widget("SwitchWidget", "C1")},
                             {"L", {{"widgetConfig", {{"renderId", "LinkedGridWidget"}}}}}}),
                        DocumentSource::Cache);
        // Without a server value a cell is blocked even with default options. L, a
        // LinkedGridWidget page with no status, is not blocked even when disconnected.
        QVERIFY(veltra::gridCellStatus(*ui.getWidget("A"), {}).inputBlocked);
        QVERIFY(!veltra::gridCellStatus(*ui.getWidget("L"), {false, false, false}).inputBlocked);
        // A demo user is never disconnected.
        StateRecord s;
        s.value = true;
        s.timestamp = veltra::clock().nowMs();
        ui.getWidget("A")->behavior()->writeData(s, false, true);
        // Once A has a server value, only disconnection blocks it, and the demo flag lifts that
        // block.
        QVERIFY(!veltra::gridCellStatus(*ui.getWidget("A"), {false, false, true}).inputBlocked);
        QVERIFY(veltra::gridCellStatus(*ui.getWidget("A"), {false, false, false}).inputBlocked);
    }

    void mapConditionsCompareJsonText() {
        UserInterface ui;
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"A", "B"}}}},
                             {"A", widget("SwitchWidget", "C1",
                                          {{"hideWhen", {{"componentId", "C2"}, {"condition", {{"a", 1}}}}},
                                           {"blinkWhen", {{"componentId", "C2"}, {"condition", 2}}}})},
                             {"B", widget("SwitchWidget", "C2")}}),
                        DocumentSource::Cache);
        Behaviour* c2 = ui.getWidgetBehaviorByComponentId("C2");
        // C2 holds {"a":1}, matching the hideWhen condition, so A is hidden at opacity 0 on the
        // map. With the third argument true it shows faded at 0.15 instead.
        c2->writeValue(json::object{{"a", 1}}, false);
        MapWidgetStatus s = mapWidgetStatus(*ui.getWidget("A"), &ui);
        QCOMPARE(s.opacity, 0.0);
        QCOMPARE(mapWidgetStatus(*ui.getWidget("A"), &ui, true).opacity, 0.15);
        c2->writeValue(2.0, false);  // "2.0" is not the text "2"
        s = mapWidgetStatus(*ui.getWidget("A"), &ui);
        QCOMPARE(s.opacity, 1.0);
        QVERIFY(!s.blink);
        // The integer 2 serialises as "2", equal to the condition text, so A blinks.
        c2->writeValue(2, false);
        QVERIFY(mapWidgetStatus(*ui.getWidget("A"), &ui).blink);
    }

    void renderModes_data() {
        // Rows give a container mode, a grid default and the node's own mode. An empty string
        // means unset.
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("gridDefault");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("expected");
        // A set container mode wins over both others. When it equals the grid default the result
        // is the same mode.
        QTest::newRow("container differs") << "label" << "cell" << "classic" << "label";
        QTest::newRow("container equals grid default") << "cell" << "cell" << "classic" << "cell";
        QTest::newRow("grid default") << "" << "minimal" << "classic" << "minimal";
        QTest::newRow("node's own") << "" << "" << "accordion" << "accordion";
        // An unknown own mode resolves to the generic mode, whose name is empty.
        QTest::newRow("unknown is generic") << "" << "" << "fancy" << "";
    }

    void renderModes() {
        QFETCH(QString, container);
        QFETCH(QString, gridDefault);
        QFETCH(QString, own);
        QFETCH(QString, expected);
        UserInterface ui;
        json::object a = widget("SwitchWidget", "C1");
        a["widgetConfig"].as_object()["mode"] = own.toStdString();
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"A"}}}}, {"A", a}}), DocumentSource::Cache);
        // An empty QString becomes a JSON null, standing for an unset mode.
        auto text = [](const QString& s) { return s.isEmpty() ? json::value() : json::value(s.toStdString()); };
        const RenderMode mode = resolveRenderMode(*ui.getWidget("A"), text(container), text(gridDefault));
        // renderModeName returns a string_view, so it is converted with an explicit size rather
        // than relying on a terminator.
        QCOMPARE(QString::fromUtf8(renderModeName(mode).data(), qsizetype(renderModeName(mode).size())), expected);
    }

    void longPressRuleFollowsTheMode() {
        // Cell mode allows long press unless it is explicitly false. Classic mode forbids it
        // unless it is explicitly true. The third argument allows it in Label mode even when the
        // flag is false.
        QVERIFY(longPressAllowed(RenderMode::Cell, std::nullopt));
        QVERIFY(!longPressAllowed(RenderMode::Cell, false));
        QVERIFY(!longPressAllowed(RenderMode::Classic, std::nullopt));
        QVERIFY(longPressAllowed(RenderMode::Classic, true));
        QVERIFY(longPressAllowed(RenderMode::Label, false, true));
    }

    void detailActionMenu_data() {
        QTest::addColumn<bool>("hideAppHome");
        QTest::addColumn<bool>("insideMap");
        QTest::addColumn<bool>("history");
        QTest::addColumn<QStringList>("expected");
        // These five are the expected default actions in their order. Each row below removes one
        // or appends one.
        const QStringList all{"WidgetLabelAction", "FavoriteAction", "WidgetBackgroundAction",
                              "WidgetScheduleEventsAction", "WidgetStateTimerAction"};
        QTest::newRow("defaults") << false << false << false << all;
        // Hiding the app home drops FavoriteAction.
        QTest::newRow("no home page") << true << false << false
                                      << QStringList{"WidgetLabelAction", "WidgetBackgroundAction",
                                                     "WidgetScheduleEventsAction", "WidgetStateTimerAction"};
        // Inside a map page, WidgetBackgroundAction is dropped.
        QTest::newRow("inside a map") << false << true << false
                                      << QStringList{"WidgetLabelAction", "FavoriteAction",
                                                     "WidgetScheduleEventsAction", "WidgetStateTimerAction"};
        // The history feature appends WidgetHistoryAction at the end.
        QTest::newRow("history") << false << false << true << (QStringList(all) << "WidgetHistoryAction");
    }

    void detailActionMenu() {
        QFETCH(bool, hideAppHome);
        QFETCH(bool, insideMap);
        QFETCH(bool, history);
        QFETCH(QStringList, expected);
        UserInterface ui;
        json::object page{{"children", json::array{"A"}}};
        // A gridConfig of type "map" makes page P a map, so A sits inside a map.
        if (insideMap) page["gridConfig"] = json::object{{"type", "map"}};
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"P"}}}}, {"P", page},
                             {"A", widget("SwitchWidget", "C1")}}),
                        DocumentSource::Cache);
        auto actions = defaultDetailActions();
        // Three more actions are appended. Only the history action ever appears in the expected
        // lists, so the other two are always filtered out for this node.
        for (const char* id : {"WidgetHistoryAction", "WidgetPhysicalButtonAction", "WidgetDefaultGridAction"})
            actions.push_back(detailActionFromJson({{"renderId", id}}));
        DetailActionContext context;
        context.hideAppHome = hideAppHome;
        context.componentHistoryFeature = history;
        // Support is always true here, so the history row depends only on the feature flag.
        context.componentSupportsHistory = true;
        QStringList shown;
        for (const DetailAction& a : visibleDetailActions(actions, *ui.getWidget("A"), context))
            shown << QString::fromStdString(a.renderId);
        QCOMPARE(shown, expected);
    }

    void mapStatusKeysAndIcons_data() {
        QTest::addColumn<QString>("renderId");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("key");
        // Different value shapes map to the same "1"/"0" keys. The string "on", a "switchValue"
        // field, a "switch" field and a "scenarioRunning" field are each read for their own render
        // id.
        QTest::newRow("switch on text") << "SwitchWidget" << R"("on")" << "1";
        QTest::newRow("switch off") << "SwitchWidget" << "false" << "0";
        QTest::newRow("dimmer") << "DimmerWidget" << R"({"switchValue":true})" << "1";
        QTest::newRow("white light") << "WhiteLightWidget" << R"({"switch":false})" << "0";
        // For a slider, 5 gives "1" and 0 gives "0".
        QTest::newRow("slider above min") << "SliderWidget" << "5" << "1";
        QTest::newRow("slider at min") << "SliderWidget" << "0" << "0";
        QTest::newRow("user scenario") << "UserScenarioWidget" << R"({"scenarioRunning":true})" << "1";
        // ClimaBasicWidget gives "1" even for a null value, and GotoWidget always gives "DEFAULT".
        QTest::newRow("clima basic") << "ClimaBasicWidget" << "null" << "1";
        QTest::newRow("goto") << "GotoWidget" << "null" << "DEFAULT";
    }

    void mapStatusKeysAndIcons() {
        QFETCH(QString, renderId);
        QFETCH(QString, value);
        // Each value text is parsed as JSON before lookup, and the third argument is left empty.
        QTEST(QString::fromStdString(mapStatusKey(renderId.toStdString(), json::parse(value.toStdString()), {})),
              "key");
    }

    void mapIconsUseTheActiveForm() {
        // The active colour as RGBA components, merged into an icon whose own colour is disabled.
        const json::object active{{"R", 1}, {"G", 2}, {"B", 3}, {"A", 1}};
        const json::object icons{{"0", {{"id", "off"}}},
                                 {"1", {{"id", "on"}, {"color", {{"enabled", false}}}}}};
        // The "on" icon's colour was disabled, so the result takes R 1 from the active colour and
        // enabled becomes true.
        json::value on = mapStatusIcon("SwitchWidget", icons, "1", active);
        QCOMPARE(on.at("id"), json::value("on"));
        QCOMPARE(on.at("color").at("R"), json::value(1));
        QCOMPARE(on.at("color").at("enabled"), json::value(true));
        // An icon with its own enabled colour is its own active form.
        const json::object coloured{{"0", {{"id", "off"}, {"color", {{"enabled", true}, {"R", 9}}}}}};
        // Only a "0" entry exists, yet asking for key "1" yields R 9 from it. That icon's enabled
        // colour is kept instead of the active one.
        QCOMPARE(mapStatusIcon("SwitchWidget", coloured, "1", active).at("color").at("R"), json::value(9));
        // GotoWidget with no icons still gets the generic with-child widget icon.
        QCOMPARE(mapStatusIcon("GotoWidget", {}, "DEFAULT", active).at("id"),
                 json::value("widget-icon:GenericWithChildWidget"));
        // With 100 as the second argument, 130 gives a rounded square and 120 does not.
        QVERIFY(mapMarkerIsRoundedSquare(130, 100));
        QVERIFY(!mapMarkerIsRoundedSquare(120, 100));
        // A tap on a switch that is currently true writes false. Mode "on" makes the tap write
        // true, and "readonly" means no write at all.
        QCOMPARE(mapTapWrite("SwitchWidget", true, {}), std::optional<json::value>(false));
        QCOMPARE(mapTapWrite("SwitchWidget", true, {{"mode", "on"}}), std::optional<json::value>(true));
        QVERIFY(!mapTapWrite("SwitchWidget", true, {{"readonly", true}}));
    }
};

// A QCoreApplication without a GUI is enough for the signals, QSignalSpy and the deferred deletes
// used above.
QTEST_GUILESS_MAIN(TestWidgetFramework)
#include "test_widget_framework.moc"
