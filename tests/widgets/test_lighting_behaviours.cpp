// Behaviours and view models of the switching and lighting widgets against recorded
// component services, in virtual time: push-button timing, one final write per dimmer
// drag, colour writes per mode, light members merged and synced one by one, sequences,
// Rako scenes, a behaviour shared by two view models, and the family's registration.
#include "core/Clock.h"
#include "core/IsoTime.h"
#include "widgets/framework/WidgetTypeRegistry.h"
#include "widgets/lighting/DimmerViewModel.h"
#include "widgets/lighting/LightViewModel.h"
#include "widgets/lighting/LightingTypes.h"
#include "widgets/lighting/PulseViewModel.h"
#include "widgets/lighting/RakoRoomViewModel.h"
#include "widgets/lighting/SharedPaletteViewModel.h"
#include "widgets/lighting/SwitchViewModel.h"

#include <QSignalSpy>
#include <QtTest>

#include <map>

using namespace veltra;
using namespace veltra::lighting;

namespace {

// Services that record every componentWrite; answers are given at once unless told.
class RecordingServices : public ComponentServices {
public:
    // One recorded componentWrite: the target id, the fields sent and the answer handle.
    // rakoLevelAndFailures resolves this stored handle by hand to settle the write the view is
    // waiting on.
    struct Write {
        std::string id;
        json::object fields;
        PCancelable<ComponentAnswer> answer;
    };
    std::vector<Write> writes;
    // Keyed by behaviourId, so a second listen under the same id replaces the first subscriber,
    // and push reaches each id once.
    std::map<std::string, ComponentSubscriber> subscribers;
    // While true, every write is answered at once as a success. Tests set it false to hold answers
    // and resolve them through Write::answer.
    bool autoAnswer = true;

    // The first argument is ignored. The subscription is recorded and reported as successful
    // straight away, so init() never waits on it.
    PCancelable<bool> listenComponent(const std::string&, const std::string& behaviourId, ComponentSubscriber s) override {
        subscribers[behaviourId] = std::move(s);
        return PCancelable<bool>::resolved(true);
    }
    void unlistenComponent(const std::string&, const std::string& behaviourId) override { subscribers.erase(behaviourId); }
    // Reads always yield null, so a behaviour's value comes only from its initialiser or from
    // push.
    PCancelable<json::value> componentRead(const std::string&) override { return PCancelable<json::value>::resolved(nullptr); }
    // The optional byte payload is dropped. The write is appended before any answer is given, so
    // writes holds every attempt, answered or not.
    PCancelable<ComponentAnswer> componentWrite(const std::string& id, json::object fields, std::optional<QByteArray>) override {
        PCancelable<ComponentAnswer> answer;
        writes.push_back({id, std::move(fields), answer});
        if (autoAnswer) answer.resolve(ComponentAnswer{true, {}, false, true});
        return answer;
    }
    // A constant id: the tests here never tell messages apart by id.
    std::string nextMessageId() override { return "1"; }
    bool hasFeature(std::string_view) const override { return false; }
    bool isDemo() const override { return false; }
    std::string userName() const override { return "admin"; }
    void recordActivity(const json::object&) override {}
    void showErrorNotice(const std::string&, const std::string&, const std::string&) override {}

    // A server event with the current time.
    void push(json::object event) {
        // Each event is stamped with the current time, so under ScopedVirtualClock its timestamp
        // follows vc.clock.advance.
        event["timestamp"] = nowIso();
        // The loop runs over a copy so that a subscriber which listens or unlistens inside onEvent
        // cannot invalidate the iterator in use.
        auto copy = subscribers;
        for (auto& [id, s] : copy) s.onEvent(ComponentEvent{event, std::nullopt});
    }
    // Precondition: the newest write must carry a "value" member, because at() on an object
    // without it fails. Command writes in the room tests are read through fields.at("command")
    // instead.
    json::value lastValue() const { return writes.empty() ? json::value() : writes.back().fields.at("value"); }
};

// Builds a behaviour of type T from an initialiser, defaulting componentId to "c-1". The
// static_cast assumes makeWidgetBehavior<T> really returns a T, and ownership passes from the base
// pointer to the typed one.
template <typename T>
std::unique_ptr<T> make(RecordingServices& services, json::object initialiser) {
    if (!initialiser.contains("componentId")) initialiser["componentId"] = "c-1";
    auto base = makeWidgetBehavior<T>(BehaviourContext{&services, nullptr}, initialiser);
    std::unique_ptr<T> typed(static_cast<T*>(base.release()));
    // init() runs here so every test starts from a behaviour that has already read its initial
    // value and subscribed.
    typed->init();
    return typed;
}

// Wraps a value in the initialiser layout {"data":{"value":…,"config":…}}. A null config is left
// out, so withValue(false) gives {"data":{"value":false}}.
json::object withValue(json::value value, json::value config = nullptr) {
    json::object data{{"value", std::move(value)}};
    if (!config.is_null()) data["config"] = std::move(config);
    return {{"data", std::move(data)}};
}

// The text must parse to a JSON object, because as_object() is applied to the result.
json::object obj(const char* text) { return json::parse(text).as_object(); }

}  // namespace

class TestLightingBehaviours : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Expected writes: each value with its time after the press (ms).
    void pulseTiming_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<QStringList>("writes");
        // Press at 0 writes true and the 1000 ms timer writes false. The manual release at 3000
        // adds nothing, so the list holds two entries, not three.
        QTest::newRow("held past the auto-release: released by the timer, not again")
            << R"({"autoReleaseTime":1000})" << 3000 << QStringList{"true@0", "false@1000"};
        QTest::newRow("released before the auto-release") << R"({"autoReleaseTime":1000})" << 500
                                                         << QStringList{"true@0", "false@500"};
        QTest::newRow("no auto-release: release writes") << "{}" << 3000 << QStringList{"true@0", "false@3000"};
        // An auto-release of 0 starts no timer, so only the release at 2000 writes false.
        QTest::newRow("auto-release 0 is none") << R"({"autoReleaseTime":0})" << 2000 << QStringList{"true@0", "false@2000"};
        // A read-only view writes neither on press nor on release, and the expected list stays
        // empty.
        QTest::newRow("read-only: nothing") << R"({"readonly":true,"autoReleaseTime":1000})" << 3000 << QStringList{};
    }
    void pulseTiming() {
        QFETCH(QString, config);
        QFETCH(int, holdMs);
        QFETCH(QStringList, writes);
        // With the virtual clock, time moves only through advance(), so write timestamps come out
        // as exact offsets such as 1000.
        ScopedVirtualClock vc;
        RecordingServices services;
        auto behavior = make<PulseBehavior>(services, withValue(false));
        PulseViewModel view(behavior.get(), obj(config.toUtf8().constData()));
        // start is taken before press() so that the press write maps to offset 0.
        const std::int64_t start = vc.clock.nowMs();
        view.press();
        // Checked before any advance: the view shows lit as soon as it is pressed, without waiting
        // for an answer.
        if (!writes.isEmpty()) QVERIFY(view.isLit());  // optimistic at once
        vc.clock.advance(holdMs);
        view.release();
        // The extra 5000 ms gives any still-pending timer time to fire, so a late write would show
        // up in got.
        vc.clock.advance(5000);
        QStringList got;
        for (const auto& w : services.writes) {
            // The behaviour's own "timestamp" field is parsed back to milliseconds. For the first
            // row this gives 0 for the press and 1000 for the timer release.
            const auto ms = *parseIsoTime(std::string(asView(w.fields.at("timestamp").as_string()))) - start;
            got << QStringLiteral("%1@%2").arg(QString::fromStdString(json::serialize(w.fields.at("value")))).arg(ms);
        }
        QCOMPARE(got, writes);
        // After release the view must be unlit, except in the read-only row, which wrote nothing.
        QVERIFY(!view.isLit() || writes.isEmpty());
    }

    void pulseToggleAndViewGone() {
        ScopedVirtualClock vc;
        RecordingServices services;
        auto behavior = make<PulseBehavior>(services, withValue(false));
        {
            // A virtual list entry: each click writes the opposite, press does nothing.
            PulseViewModel entry(behavior.get(), obj(R"({"autoReleaseTime":1000})"), ViewOptions{false, true});
            // The entry's press writes nothing. Starting from the initial value false, the first
            // click writes true and the second writes false.
            entry.press();
            QCOMPARE(services.writes.size(), 0u);
            entry.click();
            entry.click();
            QCOMPARE(services.writes.size(), 2u);
            QCOMPARE(services.writes[0].fields.at("value"), json::value(true));
            QCOMPARE(services.writes[1].fields.at("value"), json::value(false));
        }
        // Cleared so the next block counts only the held view's writes.
        services.writes.clear();
        {
            PulseViewModel view(behavior.get(), obj(R"({"autoReleaseTime":1000})"));
            view.press();
        }  // the view goes away while held: its timer goes with it
        vc.clock.advance(2000);
        // Only the press write remains: the view was destroyed before its 1000 ms release fired,
        // so no false follows even after 2000 ms.
        QCOMPARE(services.writes.size(), 1u);
    }

    void switchModesWrite() {
        RecordingServices services;
        // The initial value is the string "on", not a boolean.
        auto behavior = make<SwitchBehavior>(services, withValue("on"));
        QVERIFY(behavior->isOn());  // any boolean form reads
        // In mode "on" both gestures write true: setOn(false) and tap each produce true, matching
        // switchGestureValue and switchTapValue for that mode.
        SwitchViewModel onOnly(behavior.get(), obj(R"({"mode":"on"})"));
        onOnly.setOn(false);
        onOnly.tap();
        QCOMPARE(services.writes.size(), 2u);
        QCOMPARE(services.writes[0].fields.at("value"), json::value(true));
        QCOMPARE(services.writes[1].fields.at("value"), json::value(true));
        QCOMPARE(onOnly.buttonActions(), QStringList{"off"});

        // The shared behaviour is on after the optimistic writes above, so a classic tap writes
        // the opposite, false, and the status key turns "0".
        SwitchViewModel classic(behavior.get(), obj("{}"));
        classic.tap();
        QCOMPARE(services.lastValue(), json::value(false));
        QCOMPARE(classic.statusKey(), QStringLiteral("0"));

        // A view created with the first ViewOptions flag set writes nothing: the count stays at 3,
        // the two mode-on writes plus the classic tap.
        SwitchViewModel locked(behavior.get(), obj("{}"), ViewOptions{true, false});
        locked.setOn(true);
        QCOMPARE(services.writes.size(), 3u);
    }

    // Dimmer with step 0.5, range 0 to 10, starting on at level 1.
    void dimmerDragSendsOneFinalWrite() {
        ScopedVirtualClock vc;
        RecordingServices services;
        auto behavior = make<DimmerBehavior>(services, withValue(obj(R"({"switchValue":true,"sliderValue":1})")));
        DimmerViewModel view(behavior.get(), obj(R"({"step":0.5,"min":0,"max":10})"));
        // Each move snaps locally: 3.3 / 0.5 = 6.6, which rounds to 7 steps, so 3.5, and no write
        // goes out during the drag.
        view.moveSlider(1.2);
        view.moveSlider(2.9);
        view.moveSlider(3.3);
        QCOMPARE(services.writes.size(), 0u);
        QCOMPARE(view.level(), 3.5);  // the cell follows the drag locally
        QVERIFY(view.isDragging());
        view.releaseSlider();
        QCOMPARE(services.writes.size(), 1u);
        // The one write on release carries only sliderValue; switchValue is not resent.
        QCOMPARE(services.lastValue(), json::value(obj(R"({"sliderValue":3.5})")));
        QVERIFY(!view.isDragging());
        // The switch state is untouched by the drag and still reads the initial true.
        QVERIFY(view.isOn());

        view.setOn(false);
        QCOMPARE(services.lastValue(), json::value(obj(R"({"switchValue":false})")));
        // 7.26 is placed on the 0.5 grid, 14.52 steps rounding to 15, so 7.5 is written. The next
        // entry, 12, is clamped to max 10.
        QVERIFY(view.enterKeypad(QStringLiteral("7.26")));
        QCOMPARE(services.lastValue(), json::value(obj(R"({"sliderValue":7.5})")));
        QVERIFY(view.enterKeypad(QStringLiteral("12")));
        QCOMPARE(services.lastValue(), json::value(obj(R"({"sliderValue":10})")));
        // Unreadable text returns false and writes nothing. The four writes are the drag release,
        // the switch-off and the two keypad entries.
        QVERIFY(!view.enterKeypad(QStringLiteral("much")));
        QCOMPARE(services.writes.size(), 4u);
        // With step 0.5 the level shows one decimal, so 10 prints as "10.0".
        QCOMPARE(view.levelText(), QStringLiteral("10.0%"));
        QCOMPARE(view.keypadText(), QStringLiteral("10.0"));
    }

    void dimmerReadsAndReadonlyParts() {
        RecordingServices services;
        // The string "ON" reads as on. The non-number "x" reads as level 0.
        auto behavior = make<DimmerBehavior>(services, withValue(obj(R"({"switchValue":"ON","sliderValue":"x"})")));
        QVERIFY(behavior->isOn());
        QCOMPARE(behavior->level(), 0.0);  // a non-number reads as 0
        // An event carrying only sliderValue updates the level and leaves the switch state as it
        // was.
        services.push({{"value", {{"sliderValue", 42}}}});
        QCOMPARE(behavior->level(), 42.0);
        QVERIFY(behavior->isOn());  // members merge one by one

        // Only the switch part is read-only: tap and setOn are blocked, while jumpTo still writes
        // the slider.
        DimmerViewModel view(behavior.get(), obj(R"({"readonly":{"switch":true}})"));
        view.tap();
        view.setOn(false);
        QCOMPARE(services.writes.size(), 0u);
        // With the default step of 1, 60.4 is rounded to 60 before writing.
        view.jumpTo(60.4);
        QCOMPARE(services.lastValue(), json::value(obj(R"({"sliderValue":60})")));
    }

    // Each row pairs a write mode with the exact light record it must send.
    void colourWritePerMode_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("light");  // the value written: {light: this}
        // Red 255,0,0 is written as hue 0 with saturation and value 100.
        QTest::newRow("rgb") << "rgb" << R"({"h":0,"s":100,"v":100})";
        QTest::newRow("hsv") << "hsv" << R"({"h":200,"s":50,"v":25})";
        // Shade 27 is the last of the hue strip, the near-white s 2, v 100 that hueShades also
        // ends on.
        QTest::newRow("palette shade") << "palette" << R"({"h":200,"s":2,"v":100})";
        QTest::newRow("temperature") << "temp" << R"({"w":80,"t":3000})";
        // With both arguments empty, brightness falls back to 0 and temperature to the configured
        // minTemperature of 2000.
        QTest::newRow("temperature defaults") << "temp-default" << R"({"w":0,"t":2000})";
        // Shade 27 of the temperature strip is full brightness at the chosen 3000 K.
        QTest::newRow("temperature palette shade") << "temp-palette" << R"({"w":100,"t":3000})";
        QTest::newRow("saved colour, alpha dropped") << "fav" << R"({"h":30,"s":40,"v":50})";
        QTest::newRow("saved white") << "temp-fav" << R"({"w":60,"t":4000})";
    }
    void colourWritePerMode() {
        QFETCH(QString, mode);
        QFETCH(QString, light);
        RecordingServices services;
        // The starting light has all five members with t 0, so it counts as a colour until a white
        // is written.
        auto behavior = make<RgbLightBehavior>(
            services, withValue(obj(R"({"switch":true,"light":{"h":10,"s":20,"v":30,"w":0,"t":0},"sequenceRunning":null})")));
        LightViewModel view(behavior.get(), obj(R"({"minTemperature":2000,"maxTemperature":6500})"));
        if (mode == "rgb") view.writeRgb(255, 0, 0);
        if (mode == "hsv") view.writeHsv(200, 50, 25);
        if (mode == "palette") view.pickHueShade(200, 27);
        if (mode == "temp") view.writeTemperature(80, 3000);
        if (mode == "temp-default") view.writeTemperature(QVariant(), QVariant());
        if (mode == "temp-palette") view.pickTemperatureShade(3000, 27);
        if (mode == "fav") view.writeSavedColor({{"h", 30}, {"s", 40}, {"v", 50}, {"a", 1}});
        if (mode == "temp-fav") view.writeSavedColor({{"w", 60}, {"t", 4000}});
        QCOMPARE(services.writes.size(), 1u);
        QCOMPARE(services.lastValue(), json::value(json::object{{"light", json::parse(light.toStdString())}}));
        // The typed copy took the members at once; the others stay.
        const json::object written = json::parse(light.toStdString()).as_object();
        // A white write must replace t while h keeps its starting 10; a colour write must replace
        // h. Either way the group follows the record written last.
        const LightValue& now = behavior->light();
        if (written.contains("t")) {
            QCOMPARE(now.t, written.at("t").to_number<double>());
            QCOMPARE(now.h, 10.0);
            QCOMPARE(view.group(), QStringLiteral("wt"));
        } else {
            QCOMPARE(now.h, written.at("h").to_number<double>());
            QCOMPARE(view.group(), QStringLiteral("hsv"));
        }
    }

    void whiteLightWritesWhitesOnly() {
        RecordingServices services;
        auto behavior = make<WhiteLightBehavior>(services, withValue(obj(R"({"switch":false,"light":{"w":80,"t":3000}})")));
        // A white light offers only the white tab, so a colour write is ignored and nothing goes
        // out.
        LightViewModel view(behavior.get(), obj(R"({"hasPower":true})"));
        QCOMPARE(view.tabs(), QStringList{"white"});
        view.writeHsv(10, 10, 10);
        QCOMPARE(services.writes.size(), 0u);
        // The tint used on the map must equal the light's display colour.
        view.tap();  // map: toggles the power
        QCOMPARE(services.lastValue(), json::value(obj(R"({"switch":true})")));
        QCOMPARE(view.mapTint(), view.color());
        QCOMPARE(view.group(), QStringLiteral("wt"));

        // The colour light shares the same services. The single write counted below is the white
        // light's switch write, so the colour light's tap sent nothing.
        auto rgb = make<RgbLightBehavior>(services, withValue(obj(R"({"switch":true})")));
        LightViewModel rgbView(rgb.get(), obj("{}"));
        rgbView.tap();  // map: opens the detail instead
        QCOMPARE(services.writes.size(), 1u);
        QVERIFY(rgbView.tapOpensDetail());
    }

    void lightMembersMergeAndSync() {
        ScopedVirtualClock vc;
        RecordingServices services;
        // Initialised without any data, so every member waits for the server.
        auto behavior = make<RgbLightBehavior>(services, {});
        QVERIFY(behavior->isSyncingLight());  // the server never sent it
        // A full value from the server clears all three syncing flags.
        services.push({{"value", json::parse(R"({"switch":true,"light":{"h":10,"s":20,"v":30,"w":0,"t":0},"sequenceRunning":null})")}});
        QVERIFY(!behavior->isSyncingLight());
        QVERIFY(!behavior->isSyncingSwitch());
        QVERIFY(!behavior->isSyncingSequenceRunning());

        // Null members are dropped before the merge.
        services.push({{"value", json::parse(R"({"light":{"h":null,"s":40,"t":null}})")}});
        // The null h and t are dropped before the merge: h keeps 10, while s takes the new 40.
        QCOMPARE(behavior->light().h, 10.0);
        QCOMPARE(behavior->light().s, 40.0);

        // The write happens 1000 ms into the test and the echo 100 ms later, so the echo carries a
        // later timestamp than the write.
        vc.clock.advance(1000);
        behavior->writeHsv(50, 60, 70);
        QVERIFY(behavior->isSyncingLight());
        QVERIFY(!behavior->isSyncingSwitch());  // only the written member waits
        vc.clock.advance(100);
        services.push({{"value", json::parse(R"({"light":{"h":50,"s":60,"v":70}})")}});
        // An echo carrying the written h, s and v clears the light's syncing flag.
        QVERIFY(!behavior->isSyncingLight());
    }

    void virtualLightKeepsItsGroup() {
        RecordingServices services;
        // The initialiser is built by hand because it needs a top-level "virtualized" member next
        // to "data".
        auto behavior = make<RgbLightBehavior>(
            services, {{"virtualized", true},
                       {"data", {{"value", json::parse(R"({"switch":true,"light":{"h":10,"s":20,"v":30,"w":40,"t":3000}})")}}}});
        // Starting with t 3000 places the light in the white group.
        QCOMPARE(behavior->group(), LightGroup::White);
        behavior->writeHsv(100, 50, 50);
        QCOMPARE(behavior->light().t, 3000.0);  // still set ...
        QCOMPARE(behavior->group(), LightGroup::Hsv);  // ... but the last record was a colour
        QCOMPARE(services.writes.size(), 0u);       // a virtual copy never sends
        // The saved value holds the last written record {h,s,v}, not the merged five members, so a
        // reload sees a colour.
        const json::object saved = behavior->toJson(true);
        QCOMPARE(saved.at("component").at("data").at("value").at("light"), json::parse(R"({"h":100,"s":50,"v":50})"));
    }

    void sequencesPlayEditAndImport() {
        RecordingServices services;
        // The configuration carries an unrelated member "other" and two sequences, "B" having no
        // steps.
        auto behavior = make<RgbLightBehavior>(
            services,
            withValue(obj(R"({"switch":true,"sequenceRunning":null})"),
                      json::parse(R"({"other":1,"sequenceList":[
                          {"id":"A","label":"Sunset","loop":true,"sequence":[{"id":"S","color":{"h":30,"s":90,"v":80},"duration":4000}]},
                          {"id":"B","label":"Empty","loop":false,"sequence":[]}]})")));
        LightViewModel view(behavior.get(), obj("{}"));
        QCOMPARE(view.sequences().size(), 2);
        view.playSequence(QStringLiteral("B"));  // empty: cannot play
        QCOMPARE(services.writes.size(), 0u);
        view.playSequence(QStringLiteral("A"));
        QCOMPARE(services.lastValue(), json::value(obj(R"({"sequenceRunning":"A"})")));
        // The running flag comes from sequenceRunning equal to the first sequence's id "A".
        QVERIFY(view.sequences().at(0).toMap().value("running").toBool());
        view.stopSequence();
        QCOMPARE(services.lastValue(), json::value(obj(R"({"sequenceRunning":null})")));
        QVERIFY(!view.sequences().at(0).toMap().value("running").toBool());

        // The copy is inserted at index 1, right after its original, and the whole configuration
        // is written back.
        QCOMPARE(view.duplicateSequence(QStringLiteral("A")), 1);
        const json::object& config = services.writes.back().fields.at("config").as_object();
        QCOMPARE(config.at("other"), json::value(1));  // the rest of the configuration stays
        QCOMPARE(config.at("sequenceList").as_array().size(), 3u);
        // The copy's label is made unique from the original, giving "Sunset 2".
        QCOMPARE(config.at("sequenceList").at(1).at("label"), json::value("Sunset 2"));

        const std::size_t before = services.writes.size();
        // Unreadable text returns -1 and sends nothing.
        QCOMPARE(view.importText(QStringLiteral("not json")), -1);
        QCOMPARE(services.writes.size(), before);
        // Export then import appends the three current sequences under fresh ids: 3 + 3 = 6.
        QCOMPARE(view.importText(view.exportText()), 3);
        QCOMPARE(behavior->sequences().size(), 6u);
        // Only the two with ids "A" and "B" go; the copies carry other ids, so 6 − 2 = 4 remain.
        view.removeSequences({QStringLiteral("A"), QStringLiteral("B")});
        QCOMPARE(behavior->sequences().size(), 4u);

        // 90000 ms splits into 1 minute and 30 seconds.
        const QVariantMap parts = view.durationParts(90000);
        QCOMPARE(parts.value("minutes").toInt(), 1);
        QCOMPARE(parts.value("seconds").toInt(), 30);

        // A list-entry view cannot edit sequences, so import is refused with -1.
        LightViewModel entry(behavior.get(), obj("{}"), ViewOptions{false, true});
        QVERIFY(!entry.sequencesEditable());
        QCOMPARE(entry.importText(view.exportText()), -1);
    }

    void rakoSceneApplies() {
        ScopedVirtualClock vc;
        RecordingServices services;
        // Scene -1 with two configured scenes.
        auto behavior = make<RakoRoomBehavior>(
            services, withValue(obj(R"({"scene":-1,"level":0})"),
                                json::parse(R"({"scenes":[{"id":1,"name":"Bright"},{"id":2,"name":"Relax"}]})")));
        RakoRoomViewModel view(behavior.get(), obj("{}"));
        // Scene -1 has no name, so "..." shows and storing is off.
        QCOMPARE(view.sceneName(), QStringLiteral("..."));
        QVERIFY(!view.canStore());
        // The two configured scenes plus an "Off" entry appended last.
        QCOMPARE(view.scenes().size(), 3);
        QCOMPARE(view.scenes().last().toMap().value("name").toString(), QStringLiteral("Off"));

        view.runScene(2);
        QCOMPARE(services.writes.size(), 1u);
        // A command write, not a value write; its params are JSON text inside a string, not a
        // nested object.
        QCOMPARE(services.writes[0].fields.at("command"), json::value(json::object{{"cmd", "runScene"}, {"params", R"({"id":2})"}}));
        // The view stays busy until a response event with the matching command name arrives.
        QVERIFY(view.isBusy());
        services.push({{"command", {{"cmd", "runSceneResponse"}, {"result", true}}}});
        QVERIFY(!view.isBusy());
        // Scene 2 maps to the configured name "Relax" and marks entry 1 active.
        services.push({{"value", {{"scene", 2}}}});
        QCOMPARE(view.sceneName(), QStringLiteral("Relax"));
        QVERIFY(view.canStore());
        QVERIFY(view.scenes().at(1).toMap().value("active").toBool());

        view.storeScene();
        QCOMPARE(services.writes.back().fields.at("command"), json::value(json::object{{"cmd", "storeScene"}, {"params", R"({"id":2})"}}));
        services.push({{"command", {{"cmd", "storeSceneResponse"}, {"result", true}}}});

        // Scene 0 is "Off", and storing is not allowed there.
        services.push({{"value", {{"scene", 0}}}});
        QCOMPARE(view.sceneName(), QStringLiteral("Off"));
        QVERIFY(!view.canStore());
    }

    void rakoLevelAndFailures() {
        ScopedVirtualClock vc;
        RecordingServices services;
        auto behavior = make<RakoRoomBehavior>(services, withValue(obj(R"({"scene":1,"level":0})")));
        RakoRoomViewModel view(behavior.get(), obj("{}"));
        // The server reports level 40 before any drag.
        services.push({{"value", {{"level", 40}}}});
        // The level is shown rounded to a whole number while dragging: 55.2 becomes 55.
        view.moveLevel(55.2);
        QCOMPARE(view.level(), 55.0);
        // 40.3 rounds to 40, equal to the server's level, so no write is sent and the level
        // returns to 40.
        view.releaseLevel(40.3);  // back where the server is: nothing to send
        QCOMPARE(services.writes.size(), 0u);
        QCOMPARE(view.level(), 40.0);
        // 55.6 rounds to 56, which differs from 40 and is written.
        view.releaseLevel(55.6);
        QCOMPARE(services.lastValue(), json::value(obj(R"({"level":56})")));

        // From here, answers are held so the test can settle one by hand.
        services.autoAnswer = false;
        QSignalSpy failed(&view, &RakoRoomViewModel::commandFailed);
        view.runScene(1);
        // An answer with a null first field and the text "scene busy" counts as a failure.
        // commandFailed then fires once with the command name.
        services.writes.back().answer.resolve(ComponentAnswer{nullptr, "scene busy", true, true});
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("runScene"));
        // Failure clears the busy state as well as success does.
        QVERIFY(!view.isBusy());
    }

    void sharedBehaviourThroughTwoViewModels() {
        ScopedVirtualClock vc;
        RecordingServices services;
        // One behaviour feeds two views that differ only in step: the cell uses the default 1, the
        // detail 0.5.
        auto behavior = make<DimmerBehavior>(services, withValue(obj(R"({"switchValue":false,"sliderValue":20})")));
        DimmerViewModel cell(behavior.get(), obj("{}"));
        DimmerViewModel detail(behavior.get(), obj(R"({"step":0.5})"));
        QSignalSpy cellChanged(&cell, &WidgetViewModel::changed);
        QSignalSpy detailChanged(&detail, &WidgetViewModel::changed);

        // The switch write goes through the detail, yet the cell reads it at once and emits
        // changed, because both read the same behaviour.
        detail.setOn(true);
        QVERIFY(cell.isOn());
        QVERIFY(cellChanged.count() > 0);
        // The detail snaps 64.4 to 64.5. The cell reports that level during the drag even though
        // the drag is not its own.
        detail.moveSlider(64.4);
        QCOMPARE(cell.level(), 64.5);
        // The cell's step of 1 gives zero decimals, so 64.5 prints as 65.
        QCOMPARE(cell.levelText(), QStringLiteral("65%"));  // the cell's own step
        detail.releaseSlider();
        // Two writes: the switch and the one final slider value.
        QCOMPARE(services.writes.size(), 2u);

        const int before = detailChanged.count();
        // A server value reaches both views, and the detail emits changed again.
        services.push({{"value", {{"sliderValue", 30}}}});
        QCOMPARE(cell.level(), 30.0);
        QCOMPARE(detail.level(), 30.0);
        QVERIFY(detailChanged.count() > before);
    }

    void sharedPaletteFeedsLights() {
        UserInterface ui;
        // The second argument selects the white palette. Colours and whites are kept in separate
        // lists on the same UserInterface.
        SharedPaletteViewModel colours(&ui, false);
        SharedPaletteViewModel whites(&ui, true);
        QCOMPARE(colours.cellCount(), 28);  // 7 x 4 even when empty
        // Alpha 0.5 is given here, and the next insert at 0 moves this colour to index 1, where
        // record(1) shows no "a" member.
        colours.add({{"h", 120}, {"s", 100}, {"v", 100}, {"a", 0.5}});
        colours.add({{"h", 0}, {"s", 100}, {"v", 100}}, 0);    // inserted first
        // Index 99 lies beyond the two stored colours, so blue lands at index 2.
        colours.set(99, {{"h", 240}, {"s", 100}, {"v", 100}});  // outside: appended
        whites.add({{"w", 50}, {"t", 2700}});
        QCOMPARE(colours.colors().size(), 3);
        QCOMPARE(whites.colors().size(), 1);
        QVERIFY(!colours.record(1).contains("a"));
        QCOMPARE(colours.colors().at(1).toMap().value("color").value<QColor>(), QColor(0, 255, 0));
        QCOMPARE(colours.colors().at(2).toMap().value("color").value<QColor>(), QColor(0, 0, 255));
        // 3 + 26 = 29 colours need ceil(29 / 7) = 5 rows; removing one leaves 28, which fits in 4.
        for (int i = 0; i < 26; ++i) colours.add({{"h", i}, {"s", 50}, {"v", 50}});
        QCOMPARE(colours.rows(), 5);
        colours.remove(0);
        QCOMPARE(colours.rows(), 4);

        // A tap on a saved colour writes it to the light.
        RecordingServices services;
        auto behavior = make<RgbLightBehavior>(services, withValue(obj(R"({"switch":true})")));
        LightViewModel light(behavior.get(), obj("{}"));
        // The white record from the palette is written to the colour light as it is, becoming
        // {light:{w,t}}.
        light.writeSavedColor(whites.record(0));
        QCOMPARE(services.lastValue(), json::value(obj(R"({"light":{"w":50,"t":2700}})")));
    }

    void familyRegisters() {
        WidgetTypeRegistry registry;
        // Registration must succeed and mark the switching and lighting family as built.
        QVERIFY(registerLightingWidgets(registry));
        QVERIFY(registry.isFamilyBuilt(WidgetFamily::SwitchingLighting));
        RecordingServices services;
        const json::object init{{"componentId", "c-9"}};
        // The pointer argument only carries the expected type T; it is always null and never
        // dereferenced.
        const auto check = [&](const char* renderId, auto* typed) {
            using T = std::remove_pointer_t<decltype(typed)>;
            auto b = registry.makeBehavior(renderId, BehaviourContext{&services, nullptr}, init);
            // dynamic_cast checks the concrete type made for the render id, which is also the
            // failure message.
            QVERIFY2(dynamic_cast<T*>(b.get()), renderId);
        };
        check("SwitchWidget", static_cast<SwitchBehavior*>(nullptr));
        check("PulseWidget", static_cast<PulseBehavior*>(nullptr));
        check("DimmerWidget", static_cast<DimmerBehavior*>(nullptr));
        check("RgbLightWidget", static_cast<RgbLightBehavior*>(nullptr));
        check("WhiteLightWidget", static_cast<WhiteLightBehavior*>(nullptr));
        check("RakoRoomWidget", static_cast<RakoRoomBehavior*>(nullptr));
    }
};

QTEST_GUILESS_MAIN(TestLightingBehaviours)
#include "test_lighting_behaviours.moc"
