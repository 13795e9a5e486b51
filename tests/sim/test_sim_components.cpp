// Simulated components seen through the client's ConnectionNode: a write is answered,
// then pushed to every client that shows the component; widget commands answer with a
// component event that carries the request's msgId; reads; and behaviour over virtual
// time (a shutter travels, a thermostat heats, scenarios apply their steps), repeatable
// with a seed.
#include "core/IsoTime.h"
#include "sim/support/SimRig.h"

#include <QtTest>

using namespace veltra;
using veltra::test::SimRig;

namespace {

// Builds a componentWrite payload of type write, stamped with the current ISO time and the
// component id, and puts v under the given member, such as value or config; an unknown member name
// yields a write the server refuses.
json::object writeOf(const std::string& component, const char* member, json::value v) {
    json::object w{{"type", "write"}, {"timestamp", nowIso()}, {"component", component}};
    w[member] = std::move(v);
    return w;
}

// Builds a write carrying a widget command. Its params travel as serialized JSON text, not as an
// object, and msgId is set only when one is given.
json::object commandWrite(const std::string& component, const std::string& name, const json::object& params,
                          std::optional<std::string> msgId) {
    json::object w{{"type", "write"},
                   {"timestamp", nowIso()},
                   {"component", component},
                   {"command", {{"cmd", name}, {"params", json::serialize(params)}}}};
    if (msgId) w["msgId"] = *msgId;
    return w;
}

// The value member of a componentEvent; at() throws when the event has none.
const json::value& valueOf(const json::object& event) { return event.at("value"); }

}  // namespace

// End-to-end tests that each build their own SimRig, so simulator state, virtual time and
// logged-in nodes never carry over from one test to the next.
class TestSimComponents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two devices of the same user: a write from a is answered to a and pushed to both logs.
    void writeIsAnsweredThenPushedToEveryClient() {
        SimRig rig;
        ConnectionNode* a = rig.loggedIn("admin", "device-a");
        ConnectionNode* b = rig.loggedIn("admin", "device-b");
        QVERIFY(a && b);
        std::vector<std::string> order;
        // This listener records every message on a in arrival order, answers included, unlike the
        // rig's log, which drops commands ending in Response.
        a->listenMessage("order", [&order](const Message& m) { order.push_back(m.cmd); });

        const std::string lamp = rig.componentNamed("Living room floor lamp");
        const auto reply = SimRig::request(a, cmd::componentWrite, writeOf(lamp, "value", true));
        QVERIFY(reply && !reply->isError());
        // Both the other client and the writer itself receive the pushed event.
        QTRY_COMPARE_WITH_TIMEOUT(rig.events(b).componentEvents(lamp).size(), 1u, test::kSimWait);
        QTRY_COMPARE_WITH_TIMEOUT(rig.events(a).componentEvents(lamp).size(), 1u, test::kSimWait);
        const json::object event = rig.events(b).componentEvents(lamp).front();
        QCOMPARE(valueOf(event), json::value(true));
        // The pushed event's timestamp must parse as ISO time.
        QVERIFY(parseIsoTime(asView(event.at("timestamp").as_string())));
        // The writer gets its answer before the event.
        const auto answer = std::find(order.begin(), order.end(), std::string(cmd::componentWriteResponse));
        const auto pushed = std::find(order.begin(), order.end(), std::string(cmd::componentEvent));
        // Comparing the iterators shows that the first componentWriteResponse arrived before the
        // first componentEvent.
        QVERIFY(answer != order.end() && pushed != order.end() && answer < pushed);

        // A boolean written as text reads as the boolean.
        SimRig::request(a, cmd::componentWrite, writeOf(lamp, "value", "off"));
        // The earlier event is still in b's log, so the test waits for a second one and reads
        // back().
        QTRY_COMPARE_WITH_TIMEOUT(rig.events(b).componentEvents(lamp).size(), 2u, test::kSimWait);
        QCOMPARE(valueOf(rig.events(b).componentEvents(lamp).back()), json::value(false));
    }

    void aUserReachesOnlyTheComponentsOfTheirInterface() {
        SimRig rig;
        ConnectionNode* admin = rig.loggedIn("admin", "device-a");
        ConnectionNode* anna = rig.loggedIn("anna", "device-b");
        QVERIFY(admin && anna);
        // Anna confirms her password before writing. Her write to a component outside her
        // interface then gets an error reply, not a missing one.
        QVERIFY(!SimRig::request(anna, cmd::checkPassword, json::object{{"password", "2468"}})->isError());
        const std::string rako = rig.componentNamed("Lounge scenes");  // not on Anna's floor plans
        const auto refused = SimRig::request(anna, cmd::componentWrite, writeOf(rako, "value", json::object{{"level", 5}}));
        QVERIFY(refused && refused->isError());

        const std::string lamp = rig.componentNamed("Living room floor lamp");  // on both
        SimRig::request(admin, cmd::componentWrite, writeOf(rako, "config", json::object{{"note", "x"}}));
        SimRig::request(admin, cmd::componentWrite, writeOf(lamp, "value", true));
        QTRY_COMPARE_WITH_TIMEOUT(rig.events(anna).componentEvents(lamp).size(), 1u, test::kSimWait);
        // Checked after Anna's lamp event arrived, and that write followed the config change. Anna
        // has no event for the scene component, while admin has exactly one, from the config
        // write.
        QCOMPARE(rig.events(anna).componentEvents(rako).size(), 0u);
        QCOMPARE(rig.events(admin).componentEvents(rako).size(), 1u);
    }

    void widgetCommandsAnswerWithTheirMsgId() {
        SimRig rig;
        ConnectionNode* a = rig.loggedIn("admin", "device-a");
        ConnectionNode* b = rig.loggedIn("admin", "device-b");
        QVERIFY(a && b);
        const std::string rako = rig.componentNamed("Lounge scenes");
        // runScene with scene id 2 and msgId "7". The write's reply succeeds on its own; the
        // command's answer comes later as a componentEvent.
        const auto reply = SimRig::request(a, cmd::componentWrite, commandWrite(rako, "runScene", {{"id", 2}}, "7"));
        QVERIFY(reply && !reply->isError());

        // Keeps the scene component's events that carry a command member, meaning command answers
        // rather than state pushes.
        const auto commandEvents = [&](ConnectionNode* node) {
            std::vector<json::object> out;
            for (const json::object& e : rig.events(node).componentEvents(rako))
                if (e.contains("command")) out.push_back(e);
            return out;
        };
        QTRY_COMPARE_WITH_TIMEOUT(commandEvents(a).size(), 1u, test::kSimWait);
        const json::object answer = commandEvents(a).front();
        QCOMPARE(answer.at("msgId"), json::value("7"));
        // The answering command is named after the request with Response appended, and a result of
        // true marks success.
        QCOMPARE(answer.at("command").at("cmd"), json::value("runSceneResponse"));
        QCOMPARE(answer.at("command").at("result"), json::value(true));
        // The scene's new state goes to everyone; the command's answer only to its sender.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.events(b).componentEvents(rako).empty(), test::kSimWait);
        // Scene 2 is expected to push the state scene 2 at level 45 to the other client.
        QCOMPARE(valueOf(rig.events(b).componentEvents(rako).back()), json::value({{"scene", 2}, {"level", 45}}));
        // A short wait gives a misrouted command answer time to reach b before the test checks
        // that none did.
        QTest::qWait(50);
        QCOMPARE(commandEvents(b).size(), 0u);

        // A failing command answers with its error, to be shown.
        SimRig::request(a, cmd::componentWrite, commandWrite(rako, "runScene", {{"id", 99}}, "8"));
        // Two command answers are now on a: the earlier one for msgId "7" and this failure for
        // scene 99, which back() returns.
        QTRY_COMPARE_WITH_TIMEOUT(commandEvents(a).size(), 2u, test::kSimWait);
        const json::object failed = commandEvents(a).back();
        QCOMPARE(failed.at("msgId"), json::value("8"));
        QVERIFY(!failed.at("command").at("error").as_string().empty());
        QCOMPARE(failed.at("command").at("showMessage"), json::value(true));

        // Without unique message ids the answer carries none.
        rig.simulator->execute({{"op", "features"}, {"features", {{"widgetCommandUniqueMessageId", false}}}});
        // After the features operation turns widgetCommandUniqueMessageId off, the answer carries
        // no msgId even though the write sent one.
        SimRig::request(a, cmd::componentWrite, commandWrite(rako, "runScene", {{"id", 1}}, "9"));
        QTRY_COMPARE_WITH_TIMEOUT(commandEvents(a).size(), 3u, test::kSimWait);
        QVERIFY(!commandEvents(a).back().contains("msgId"));
    }

    void readsAnswerJsonTextOfTheState() {
        SimRig rig;
        ConnectionNode* node = rig.loggedIn("anna", "device-a");
        QVERIFY(node);
        // Anna has to pass checkPassword before her reads are answered as her interface allows.
        QVERIFY(!SimRig::request(node, cmd::checkPassword, json::object{{"password", "2468"}})->isError());
        const std::string lamp = rig.componentNamed("Living room floor lamp");
        const std::string rako = rig.componentNamed("Lounge scenes");

        const auto one = SimRig::request(node, cmd::componentRead, json::object{{"component", lamp}});
        QVERIFY(one && !one->isError());
        // A single read answers with the component's state as JSON text in data, parsed here to
        // reach its members.
        const json::value state = parseJsonOrNull(asView(one->data().as_string()));
        QCOMPARE(state.at("component"), json::value(lamp));
        QCOMPARE(state.at("value"), json::value(false));

        // Reading several ids answers an object with one member per requested id, each a JSON text
        // string. The string is empty when the component is unknown or outside the user's
        // interface, so three ids always give three members.
        const auto all = SimRig::request(node, cmd::componentReadAll,
                                         json::object{{"components", {lamp, rako, "01HNOSUCHCOMPONENT000000000"}}});
        QVERIFY(all && !all->isError());
        const json::object& states = all->data().as_object();
        QCOMPARE(states.size(), 3u);
        QVERIFY(!states.at(lamp).as_string().empty());
        QVERIFY(states.at(rako).as_string().empty());  // not in Anna's interface
        QVERIFY(states.at("01HNOSUCHCOMPONENT000000000").as_string().empty());
    }

    // Each row names a component by its display name, with an empty name standing for a made-up
    // id, and gives the member to write and its value as JSON text.
    void refusedWritesAreErrorsToShow_data() {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("value");
        QTest::newRow("read-only sensor") << "Outdoor temperature" << "value" << "3";
        QTest::newRow("dimmer value that is no record") << "Living room ceiling light" << "value" << "50";
        QTest::newRow("alarm state by value") << "House alarm" << "value" << R"({"state":"disarmed"})";
        QTest::newRow("unknown component") << "" << "value" << "true";
        // A member other than value, config or command is refused.
        QTest::newRow("neither value, config nor command") << "Living room floor lamp" << "colour" << "true";
    }
    void refusedWritesAreErrorsToShow() {
        QFETCH(QString, component);
        QFETCH(QString, member);
        QFETCH(QString, value);
        SimRig rig;
        ConnectionNode* node = rig.loggedIn("admin", "device-a");
        QVERIFY(node);
        // An empty component column selects an id that no simulated component has.
        const std::string id = component.isEmpty() ? "01HNOSUCHCOMPONENT000000000" : rig.componentNamed(component.toStdString());
        const std::string memberName = member.toStdString();
        const auto reply = SimRig::request(node, cmd::componentWrite,
                                           writeOf(id, memberName.c_str(), parseJsonOrNull(value.toStdString())));
        QVERIFY(reply && reply->isError());
        // The refusal must come with error text that can be shown to the user.
        QVERIFY(!reply->message.errorText().empty());
    }

    void shutterTravelsInVirtualTime() {
        SimRig rig;
        ConnectionNode* node = rig.loggedIn("admin", "device-a");
        QVERIFY(node);
        const std::string shutter = rig.componentNamed("Living room window shutter");  // 20 s for a full run
        // Down true with up false starts a downward run, and the first pushed event already shows
        // it.
        SimRig::request(node, cmd::componentWrite, writeOf(shutter, "value", {{"positionDownValue", true}, {"positionUpValue", false}}));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.events(node).componentEvents(shutter).empty(), test::kSimWait);
        QCOMPARE(valueOf(rig.events(node).componentEvents(shutter).back()).at("positionDownValue"), json::value(true));

        // Ten seconds is half of the 20 s run, so the slider reaches 50.
        rig.advance(10000);
        QTRY_COMPARE_WITH_TIMEOUT(valueOf(rig.events(node).componentEvents(shutter).back()).at("positionSliderValue"),
                                  json::value(50), test::kSimWait);
        // Down again while moving down stops it.
        SimRig::request(node, cmd::componentWrite, writeOf(shutter, "value", {{"positionDownValue", false}, {"positionUpValue", false}}));
        // With travel stopped, five more virtual seconds leave the slider at 50.
        rig.advance(5000);
        QTRY_COMPARE_WITH_TIMEOUT(valueOf(rig.events(node).componentEvents(shutter).back()).at("positionDownValue"),
                                  json::value(false), test::kSimWait);
        QCOMPARE(valueOf(rig.events(node).componentEvents(shutter).back()).at("positionSliderValue"), json::value(50));

        // A position travels there and stops.
        SimRig::request(node, cmd::componentWrite, writeOf(shutter, "value", {{"positionSliderValue", 20}}));
        // Going from 50 to 20 is 30 percent of a 20 s run, which takes 6 s, so 7 s is enough to
        // arrive and stop.
        rig.advance(7000);
        QTRY_COMPARE_WITH_TIMEOUT(valueOf(rig.events(node).componentEvents(shutter).back()).at("positionSliderValue"),
                                  json::value(20), test::kSimWait);
        QCOMPARE(valueOf(rig.events(node).componentEvents(shutter).back()).at("positionUpValue"), json::value(false));
    }

    void thermostatHeatsTowardItsSetPoint() {
        SimRig rig;
        ConnectionNode* node = rig.loggedIn("admin", "device-a");
        QVERIFY(node);
        const std::string thermostat = rig.componentNamed("Living room thermostat");  // 20.4 °C, ticks of 30 s
        // Raises the set point to 22, above the current 20.4; after one 30 s tick, heating is on.
        SimRig::request(node, cmd::componentWrite, writeOf(thermostat, "value", {{"temperatureSetpointHeating", 22}}));
        rig.advance(30000);
        // Reads the temperature straight from the simulator's component store, not from pushed
        // events.
        const auto temperature = [&] {
            return rig.server().components().find(thermostat)->value().at("temperatureSensor").to_number<double>();
        };
        QVERIFY(rig.server().components().find(thermostat)->value().at("workingStatusHeating").as_bool());
        // Ten more 30 s ticks with no settle wait, since the store is read directly and no socket
        // delivery is needed.
        for (int i = 0; i < 10; ++i) rig.advance(30000, 0);
        QVERIFY(temperature() > 21.0);
        // The upper bound allows a 0.1 overshoot above the set point.
        QVERIFY(temperature() <= 22.1);
        // Off: it stops heating and drifts back toward the room's ambient temperature.
        SimRig::request(node, cmd::componentWrite, writeOf(thermostat, "value", {{"powerSwitch", false}}));
        // Taken right after the power-off write, as the reference for the ten ticks that follow.
        const double warm = temperature();
        for (int i = 0; i < 10; ++i) rig.advance(30000, 0);
        QVERIFY(!rig.server().components().find(thermostat)->value().at("workingStatusHeating").as_bool());
        QVERIFY(temperature() < warm);
    }

    void scenariosApplyTheirSteps() {
        SimRig rig;
        ConnectionNode* node = rig.loggedIn("admin", "device-a");
        QVERIFY(node);
        auto& store = rig.server().components();
        const std::string ceiling = rig.componentNamed("Living room ceiling light");
        const std::string movie = rig.componentNamed("Movie night");
        // The scenario's steps are applied before the reply arrives, so the ceiling slider is
        // already 10 and the scenario reads true.
        SimRig::request(node, cmd::componentWrite, writeOf(movie, "value", true));
        QCOMPARE(store.find(ceiling)->value().at("sliderValue"), json::value(10));
        QCOMPARE(store.find(movie)->value(), json::value(true));
        // After 2 s of virtual time the scenario's value returns to false.
        rig.advance(2000, 0);
        QCOMPARE(store.find(movie)->value(), json::value(false));

        // The user scenario plays its steps, waits at its pause, then ends.
        const std::string goodNight = rig.componentNamed("Good night");
        const std::string strip = rig.componentNamed("Living room LED strip");
        SimRig::request(node, cmd::componentWrite, writeOf(strip, "value", {{"switch", true}}));
        SimRig::request(node, cmd::componentWrite, writeOf(goodNight, "value", {{"scenarioRunning", true}}));
        // Just after starting, the scenario is running and the strip is still on, because its
        // switch-off step waits behind the pause.
        QCOMPARE(store.find(goodNight)->value().at("scenarioRunning"), json::value(true));
        QCOMPARE(store.find(strip)->value().at("switch"), json::value(true));  // after the pause
        // Two virtual seconds carry it past the pause, which switches the strip off and ends the
        // scenario.
        rig.advance(2000, 0);
        QCOMPARE(store.find(strip)->value().at("switch"), json::value(false));
        QCOMPARE(store.find(goodNight)->value().at("scenarioRunning"), json::value(false));
    }

    void seedMakesRunsRepeatable() {
        // Each call builds a fresh rig for the seed, runs 40 steps of 15 s, which is 10 minutes of
        // virtual time, with no client logged in, and collects the state of four components.
        const auto run = [](std::uint64_t seed) {
            sim::SimulatorOptions options;
            options.seed = seed;
            SimRig rig(options);
            for (int i = 0; i < 40; ++i) rig.advance(15000, 0);
            json::array readings;
            for (const char* name : {"Outdoor temperature", "House power", "Living room humidity", "Living room thermostat"})
                readings.push_back(rig.server().components().find(rig.componentNamed(name))->value());
            return readings;
        };
        // The same seed must give identical readings and a different seed different ones.
        QCOMPARE(run(7), run(7));
        QVERIFY(run(7) != run(8));
    }
};

// Runs the tests without a GUI application; the moc include supplies the Q_OBJECT code for this
// class.
QTEST_GUILESS_MAIN(TestSimComponents)
#include "test_sim_components.moc"
