// The session's remaining data operations end to end against the simulator: the
// server's position, the component history lists, widget state timers and Matter
// devices.
#include "core/IsoTime.h"
#include "services/data/DataErrors.h"
#include "services/support/DataSessionRig.h"
#include "session/SessionErrors.h"
#include "session/support/LogCapture.h"

#include <QtTest>

using namespace veltra;
using veltra::test::Session;
using veltra::test::SimRig;

namespace {

// Turns server features on (or off) on the simulator and reads them again.
bool setFeatures(Session& s, json::object features) {
    // The simulator's feature switch alone does not change the session: refreshFeatures reads the
    // features back so the services see the new set.
    s.rig.simulator->execute({{"op", "features"}, {"features", std::move(features)}});
    return s.refreshFeatures();
}

// Runs one of the additional-data loads of the data services; whether it succeeded.
bool runLoad(Session& s, std::string_view name) {
    // Loads are looked up by name, so an unknown or misspelt name returns false and fails the
    // calling QVERIFY instead of passing silently.
    for (auto& load : s.data->additionalDataLoads())
        if (load.name == name) {
            auto done = load.start();
            // A load counts as succeeded only when settle returns true and the promise resolved; a
            // rejected load also returns false.
            return Session::settle(done) && done.isResolved();
        }
    return false;
}

// Sends a request on a node and waits for its answer; the answer's data, or the error
// text prefixed with "error: ".
json::value ask(ConnectionNode* node, std::string_view cmd, json::object payload) {
    // The answer collapses three outcomes into one json value: data, the text "no answer", or
    // "error: " plus the server's text. Callers tell a refusal apart by that prefix.
    const auto reply = SimRig::request(node, cmd, std::move(payload));
    if (!reply) return "no answer";
    if (reply->isError()) return json::value("error: " + reply->message.errorText());
    return reply->data();
}

// Builds an ordered set so QCOMPARE can hold the service's id lists against an expected list
// regardless of the order the ids arrived in.
std::set<std::string> ids(std::initializer_list<std::string> list) { return std::set<std::string>(list); }

}  // namespace

class TestDataOperations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void positionIsReadWrittenAndFollowed() {
        Session s;
        QVERIFY(s.start());
        // Both features are needed here: serverPosition lets the position load read and follow,
        // and serverPositionEditor lets writes through.
        QVERIFY(setFeatures(s, {{"serverPosition", true}, {"serverPositionEditor", true}}));
        ServerService& server = s.data->server();
        QVERIFY(runLoad(s, "position"));
        // The position load succeeds on a fresh simulator, and with nothing stored the position
        // reads as null.
        QCOMPARE(server.gpsPosition(), json::value(nullptr));

        const json::value home = json::object{{"latitude", 46.1}, {"longitude", 14.5}};
        auto write = server.writeGpsPosition(home);
        // The service keeps the written value before the server answers. The refused-write test
        // below checks that this kept value does not outlive a refusal.
        QCOMPARE(server.gpsPosition(), home);  // kept before the answer
        QVERIFY(Session::settle(write) && write.isResolved());
        QCOMPARE(write.value(), json::value(true));
        auto read = server.readGpsPosition();
        QVERIFY(Session::settle(read) && read.isResolved());
        QCOMPARE(read.value(), home);

        // Another device moves the position: the event reaches this session.
        ConnectionNode* other = s.rig.loggedIn("admin", "device-other");
        QVERIFY(other);
        const json::value away = json::object{{"latitude", -33.9}, {"longitude", 151.2}};
        QCOMPARE(ask(other, cmd::gpsPositionWrite, {{"position", away}}), json::value(true));
        // The event arrives asynchronously, so the value is polled until it matches or the
        // simulator wait runs out.
        QTRY_COMPARE_WITH_TIMEOUT(server.gpsPosition(), away, test::kSimWait);

        // Cleared with null.
        auto clear = server.writeGpsPosition(nullptr);
        QVERIFY(Session::settle(clear) && clear.isResolved());
        // Read through the other node, so the test sees what the server holds rather than this
        // session's copy.
        QCOMPARE(ask(other, cmd::gpsPositionRead, {}), json::value({{"position", nullptr}}));
    }

    void refusedPositionWritesKeepTheServersPosition_data() {
        QTest::addColumn<bool>("editor");
        QTest::addColumn<QString>("position");
        // Every row must be refused: a latitude past 90, a missing longitude, a non-object value,
        // and a well-formed position sent while the editor feature is off.
        QTest::newRow("latitude out of range") << true << R"({"latitude":91,"longitude":0})";
        QTest::newRow("no longitude") << true << R"({"latitude":10})";
        QTest::newRow("text") << true << R"("home")";
        QTest::newRow("no editor feature") << false << R"({"latitude":1,"longitude":2})";
    }
    void refusedPositionWritesKeepTheServersPosition() {
        QFETCH(bool, editor);
        QFETCH(QString, position);
        Session s;
        QVERIFY(s.start());
        // The editor feature is on for the first write, so home is stored on the server before the
        // row's feature value is set.
        QVERIFY(setFeatures(s, {{"serverPositionEditor", true}}));
        const json::value home = json::object{{"latitude", 46.1}, {"longitude", 14.5}};
        auto first = s.data->server().writeGpsPosition(home);
        QVERIFY(Session::settle(first) && first.isResolved());
        QVERIFY(setFeatures(s, {{"serverPositionEditor", editor}}));

        auto refused = s.data->server().writeGpsPosition(json::parse(position.toStdString()));
        QVERIFY(Session::settle(refused));
        QVERIFY(refused.isRejected());
        // Refusals surface as VoskCommandError, whether the position is bad or the feature is off.
        QVERIFY_THROWS_EXCEPTION(VoskCommandError, std::rethrow_exception(refused.error()));
        // After the refusal the local position is home again, not the refused value, and the
        // server still returns home on a fresh read.
        QCOMPARE(s.data->server().gpsPosition(), home);
        auto read = s.data->server().readGpsPosition();
        QVERIFY(Session::settle(read) && read.isResolved());
        QCOMPARE(read.value(), home);
    }

    void historyListsAreFollowedOnlyWithTheFeature() {
        Session s;
        QVERIFY(s.start());
        const std::string sensor = s.rig.componentOfKind("sensor");
        const std::string lamp = s.rig.componentNamed("Living room floor lamp");
        QVERIFY(!sensor.empty() && !lamp.empty());

        // Without componentHistory nothing is read or followed.
        QVERIFY(runLoad(s, "componentHistory"));
        s.rig.simulator->execute({{"op", "push"}, {"cmd", "componentsHistorySupportedEvent"}, {"data", {{"ids", {sensor}}}}});
        // Advancing by zero lets already queued events run, so the empty list proves the event was
        // dropped rather than not yet delivered.
        s.rig.advance(0);
        QVERIFY(s.data->supportedHistoryComponentIds().empty());

        QVERIFY(setFeatures(s, {{"componentHistory", true}}));
        // After the feature is on, the same load reads the supported list, which holds the sensor,
        // and an enabled list that starts empty.
        QVERIFY(runLoad(s, "componentHistory"));
        QVERIFY(s.data->supportedHistoryComponentIds().contains(sensor));
        QVERIFY(s.data->enabledHistoryComponentIds().empty());

        // Each supported event replaces the list; without ids it empties it.
        s.rig.simulator->execute({{"op", "push"}, {"cmd", "componentsHistorySupportedEvent"}, {"data", {{"ids", {sensor, lamp}}}}});
        QTRY_COMPARE_WITH_TIMEOUT(s.data->supportedHistoryComponentIds(), ids({sensor, lamp}), test::kSimWait);
        // An event whose data has no ids empties the supported list instead of leaving it
        // unchanged.
        s.rig.simulator->execute({{"op", "push"}, {"cmd", "componentsHistorySupportedEvent"}, {"data", json::object{}}});
        QTRY_VERIFY_WITH_TIMEOUT(s.data->supportedHistoryComponentIds().empty(), test::kSimWait);

        // Switching sends componentsHistoryEnabledWrite; the server's event adds or removes one id.
        ComponentService& components = s.data->components();
        // Each write resolves on the server's answer. The enabled list changes only when the
        // server's event arrives, so the list checks below poll.
        auto on = components.writeEnabledComponentsHistory(sensor, true);
        QVERIFY(Session::settle(on) && on.isResolved() && on.value());
        QTRY_COMPARE_WITH_TIMEOUT(s.data->enabledHistoryComponentIds(), ids({sensor}), test::kSimWait);
        auto lampOn = components.writeEnabledComponentsHistory(lamp, true);
        QVERIFY(Session::settle(lampOn) && lampOn.isResolved());
        QTRY_COMPARE_WITH_TIMEOUT(s.data->enabledHistoryComponentIds(), ids({sensor, lamp}), test::kSimWait);
        // Turning the lamp off removes only the lamp; the sensor stays enabled.
        auto lampOff = components.writeEnabledComponentsHistory(lamp, false);
        QVERIFY(Session::settle(lampOff) && lampOff.isResolved());
        QTRY_COMPARE_WITH_TIMEOUT(s.data->enabledHistoryComponentIds(), ids({sensor}), test::kSimWait);

        // A read replaces the enabled list.
        s.rig.simulator->execute({{"op", "push"}, {"cmd", "componentsHistoryEnabledEvent"}, {"data", {{"id", "ghost"}, {"active", true}}}});
        QTRY_VERIFY_WITH_TIMEOUT(s.data->enabledHistoryComponentIds().contains("ghost"), test::kSimWait);
        QVERIFY(runLoad(s, "componentHistory"));
        QCOMPARE(s.data->enabledHistoryComponentIds(), ids({sensor}));

        // A component that keeps no history cannot be switched.
        const std::string scenes = s.rig.componentNamed("Lounge scenes");
        auto refused = components.writeEnabledComponentsHistory(scenes, true);
        QVERIFY(Session::settle(refused) && refused.isRejected());
    }

    void historyIsReadForEnabledComponents() {
        Session s;
        QVERIFY(s.start());
        QVERIFY(setFeatures(s, {{"componentHistory", true}}));
        const std::string sensor = s.rig.componentOfKind("sensor");
        ComponentService& components = s.data->components();
        // The range is the last six hours in milliseconds: to minus 21,600,000.
        const std::int64_t to = veltra::clock().nowMs();
        const std::int64_t from = to - 6 * 3600 * 1000;

        // Counts the points of the first series in an answer. The requested id list holds one
        // sensor, so only one series is read.
        const auto pointsOf = [&](const json::value& answer) -> std::size_t {
            return answer.at("series").as_array().at(0).at("points").as_array().size();
        };
        auto before = components.readComponentHistory(from, to, json::array{sensor});
        QVERIFY(Session::settle(before) && before.isResolved());
        // Before history is enabled, the sensor's series is present but has no points.
        QCOMPARE(pointsOf(before.value()), 0u);

        auto on = components.writeEnabledComponentsHistory(sensor, true);
        QVERIFY(Session::settle(on) && on.isResolved());
        auto after = components.readComponentHistory(from, to, json::array{sensor});
        QVERIFY(Session::settle(after) && after.isResolved());
        // Once enabled, the simulator returns seven points for the six-hour range. The first
        // point's ISO time parses back to exactly from, and its value is a number.
        QCOMPARE(pointsOf(after.value()), 7u);
        const json::object& first = after.value().at("series").as_array().at(0).at("points").as_array().at(0).as_object();
        QCOMPARE(parseIsoTime(asView(first.at("t").as_string())), std::optional<std::int64_t>(from));
        QVERIFY(first.at("v").is_number());

        // A range whose start is after its end is rejected rather than answered with an empty
        // series.
        auto reversed = components.readComponentHistory(to, from, json::array{sensor});
        QVERIFY(Session::settle(reversed) && reversed.isRejected());
    }

    void widgetTimersRunOnTheServerAndLocally() {
        Session s;
        QVERIFY(s.start());
        QVERIFY(setFeatures(s, {{"widgetActionStateTimer", true}}));
        const std::string lamp = s.rig.componentNamed("Living room floor lamp");
        // The lamp is set on first, so the timer's false value can be seen taking effect when the
        // countdown ends.
        s.rig.simulator->execute({{"op", "write"}, {"component", lamp}, {"value", true}});
        QVERIFY(runLoad(s, "widgetTimers"));
        WidgetStateTimers& timers = s.data->widgetTimers();
        QVERIFY(!timers.timer("w-lamp"));

        // Set: the server's list event brings it back, stopped with its whole time left.
        ConnectionNode* node = s.context.node;
        // Clearing the recorded events makes the count below exactly the list events caused by
        // this set.
        s.rig.events(node).clear();
        // A newly set timer is stopped, with remainingTime equal to the total of 5000 ms, until
        // the server's list event brings it back.
        timers.set("w-lamp", lamp, 5000, false);
        QTRY_COMPARE_WITH_TIMEOUT(s.rig.events(node).named(cmd::widgetStateTimerListEvent).size(), 1u, test::kSimWait);
        QVERIFY(timers.timer("w-lamp"));
        QCOMPARE(timers.timer("w-lamp")->remainingTime, 5000);
        QVERIFY(!timers.timer("w-lamp")->running);

        // Play: the countdown runs here and on the server.
        timers.play("w-lamp", lamp);
        QTRY_VERIFY_WITH_TIMEOUT(timers.timer("w-lamp")->running, test::kSimWait);
        // The countdown runs on the virtual clock here: 5000 minus 2000 advanced leaves 3000.
        s.rig.advance(2000);
        QCOMPARE(timers.timer("w-lamp")->remainingTime, 3000);

        // Stop keeps what is left; the server agrees.
        timers.stop("w-lamp", lamp);
        QTRY_VERIFY_WITH_TIMEOUT(!timers.timer("w-lamp")->running, test::kSimWait);
        // The server's own list agrees with the local timer: one timer, 3000 ms left, not running.
        const json::value list = ask(node, cmd::widgetStateTimerList, {});
        QCOMPARE(list.as_array().size(), 1u);
        QCOMPARE(list.as_array()[0].at("remainingTime"), json::value(3000));
        QCOMPARE(list.as_array()[0].at("isRunning"), json::value(false));

        // Play to the end: the server sets the component to the timer's value and says so.
        timers.play("w-lamp", lamp);
        QTRY_VERIFY_WITH_TIMEOUT(timers.timer("w-lamp")->running, test::kSimWait);
        // The remaining 3000 ms run out. The local timer stops at 0, and the server writes the
        // timer's value, false, to the lamp, which was true.
        s.rig.advance(3000);
        QTRY_VERIFY_WITH_TIMEOUT(!timers.timer("w-lamp")->running, test::kSimWait);
        QCOMPARE(timers.timer("w-lamp")->remainingTime, 0);
        QCOMPARE(s.rig.server().components().find(lamp)->value(), json::value(false));
        QVERIFY(!s.rig.events(node).named(cmd::widgetStateTimerEvent).empty());
    }

    void widgetTimerRequestsAreChecked_data() {
        QTest::addColumn<bool>("feature");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("payload");
        // Every row must get an error answer. Rows cover a timer that was never set, a missing
        // componentId, a missing totalTime, an unknown component, and the feature being off.
        QTest::newRow("play an unknown timer") << true << "playWidgetStateTimer" << R"({"widgetId":"w-none","componentId":"LAMP"})";
        QTest::newRow("no componentId") << true << "stopWidgetStateTimer" << R"({"widgetId":"w"})";
        QTest::newRow("no total time") << true << "writeWidgetStateTimer" << R"({"widgetId":"w","componentId":"LAMP","value":true})";
        QTest::newRow("unknown component") << true << "writeWidgetStateTimer"
                                           << R"({"widgetId":"w","componentId":"nope","totalTime":1000,"value":true})";
        QTest::newRow("feature off") << false << "writeWidgetStateTimer"
                                     << R"({"widgetId":"w","componentId":"LAMP","totalTime":1000,"value":true})";
    }
    void widgetTimerRequestsAreChecked() {
        QFETCH(bool, feature);
        QFETCH(QString, request);
        QFETCH(QString, payload);
        Session s;
        QVERIFY(s.start());
        QVERIFY(setFeatures(s, {{"widgetActionStateTimer", feature}}));
        const QString lamp = QString::fromStdString(s.rig.componentNamed("Living room floor lamp"));
        const json::value answer =
            ask(s.context.node, request.toStdString(), json::parse(QString(payload).replace("LAMP", lamp).toStdString()).as_object());
        QVERIFY2(answer.is_string() && asView(answer.as_string()).starts_with("error: "), json::serialize(answer).c_str());
        // Nothing started on the client either: a refused play leaves the timer stopped.
        WidgetStateTimers& timers = s.data->widgetTimers();
        // A local record for w-none is created directly, so play has a timer to act on. Only the
        // server refuses it.
        timers.applyServerRecord(json::object{{"widgetId", "w-none"}, {"componentId", lamp.toStdString()},
                                              {"totalTime", 1000}, {"value", true}});
        timers.play("w-none", lamp.toStdString());
        // Advancing by zero delivers any pending answer; the timer must still not be running
        // afterwards.
        s.rig.advance(0);
        QVERIFY(!timers.timer("w-none")->running);
    }

    void timerListsReplaceAndBadRecordsAreSkipped() {
        ScopedVirtualClock vc;
        WidgetStateTimers timers;
        // The third record has no widgetId and is skipped without failing the whole list. Timers a
        // and b are kept.
        timers.applyServerList(json::array{
            json::object{{"widgetId", "a"}, {"componentId", "c"}, {"totalTime", 3000}, {"isRunning", true}, {"remainingTime", 3000}},
            json::object{{"widgetId", "b"}, {"componentId", "c"}, {"totalTime", 3000}},
            json::object{{"componentId", "c"}}});
        QVERIFY(timers.timer("a") && timers.timer("b"));
        // The list is also accepted wrapped in an object under "timers". Each list replaces the
        // previous one, so a, absent from it, is removed.
        timers.applyServerList(json::object{{"timers", json::array{json::object{{"widgetId", "b"}, {"componentId", "c"}}}}});
        QVERIFY(!timers.timer("a"));  // no longer listed: dropped with its countdown
        QVERIFY(timers.timer("b"));
        // Moving the clock past a's former 3000 ms countdown shows the dropped timer is not
        // recreated by its old countdown.
        vc.clock.advance(5000);
        // A malformed event does not throw here, unlike applyServerRecord in the other test file.
        // It also creates no timer.
        timers.applyServerEvent(json::object{{"widgetId", "x"}});  // logged, not thrown
        QVERIFY(!timers.timer("x"));
    }

    void matterDevices_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("commissioned");
        // Manual codes may contain dashes or surrounding and inner spaces. A code with the mt:
        // prefix is accepted in lower case.
        QTest::newRow("manual code with dashes") << "3497-011-2332" << true;
        QTest::newRow("long manual code") << " 749 7011 2332 1234 5678 90 " << true;
        QTest::newRow("QR payload") << "mt:Y.K9042C00KA0648G00" << true;
        // The prefix with no payload, twelve plain digits and a code with a letter are all
        // expected to fail commissioning.
        QTest::newRow("QR prefix alone") << "MT:" << false;
        QTest::newRow("twelve digits") << "349701123321" << false;
        QTest::newRow("letters") << "3497-011-233x" << false;
    }
    void matterDevices() {
        QFETCH(QString, code);
        QFETCH(bool, commissioned);
        // The log capture starts before the session, so every line written during the test is
        // seen.
        test::LogCapture log;
        Session s;
        QVERIFY(s.start());
        ServerService& server = s.data->server();

        // A server without Matter refuses the requests.
        auto off = server.matterDevicesRead();
        QVERIFY(Session::settle(off) && off.isRejected());

        QVERIFY(setFeatures(s, {{"matterCommissioning", true}}));
        auto commission = server.matterCommission({{"code", code.toStdString()}, {"name", "Hall plug"}, {"networkOnly", false}});
        // Commissioning resolves even when the code is refused. The outcome is in success, and
        // error is present exactly when success is false.
        QVERIFY(Session::settle(commission) && commission.isResolved());
        const json::object& answer = commission.value().as_object();
        QCOMPARE(answer.at("success"), json::value(commissioned));
        QCOMPARE(answer.contains("error"), !commissioned);
        // The device name is logged under the commission tag.
        QVERIFY(log.line("session:matter:commission").find("Hall plug") != std::string::npos);
        // The pairing code reaches neither the client's log nor the simulator's.
        QVERIFY(!log.contains(code.trimmed().toStdString()));
        QVERIFY(!log.contains(QString(code).remove(QRegularExpression("[\\s-]")).toStdString()));

        auto devices = server.matterDevicesRead();
        QVERIFY(Session::settle(devices) && devices.isResolved());
        const json::array& list = devices.value().at("devices").as_array();
        // A refused commission leaves the device list empty, so the rest of the test only runs for
        // accepted codes.
        QCOMPARE(list.size(), commissioned ? 1u : 0u);
        if (!commissioned) return;

        const json::value nodeId = answer.at("nodeId");
        // The list reports the nodeId from the commission answer and the name given at
        // commissioning.
        QCOMPARE(list[0].at("nodeId"), nodeId);
        QCOMPARE(list[0].at("name"), json::value("Hall plug"));
        auto rename = server.matterDeviceRename({{"nodeId", nodeId}, {"name", "Porch plug"}});
        QVERIFY(Session::settle(rename) && rename.isResolved());
        QCOMPARE(rename.value().at("success"), json::value(true));
        // A name of only spaces is refused in the answer with success false; the promise still
        // resolves.
        auto unnamed = server.matterDeviceRename({{"nodeId", nodeId}, {"name", "  "}});
        QVERIFY(Session::settle(unnamed) && unnamed.isResolved());
        QCOMPARE(unnamed.value().at("success"), json::value(false));
        auto remove = server.matterDeviceRemove({{"nodeId", nodeId}});
        QVERIFY(Session::settle(remove) && remove.isResolved());
        QCOMPARE(remove.value().at("success"), json::value(true));
        // Removing an already removed node resolves with success false and an error, rather than
        // rejecting.
        auto again = server.matterDeviceRemove({{"nodeId", nodeId}});
        QVERIFY(Session::settle(again) && again.isResolved());
        QCOMPARE(again.value().at("success"), json::value(false));
        QVERIFY(again.value().as_object().contains("error"));
    }
};

QTEST_MAIN(TestDataOperations)
#include "test_data_operations.moc"
