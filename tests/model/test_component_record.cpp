// The component record: synchronisation status in virtual time, merge rules, local-only,
// virtualized and demo writes, refused writes, and widget commands matched to their
// responses.
#include "core/Clock.h"
#include "core/IsoTime.h"
#include "core/events/EventHub.h"
#include "model/component/Behaviour.h"
#include "model/component/ComponentErrors.h"
#include "model/component/ComponentRecord.h"

#include <QtTest>

#include <map>
#include <set>

using namespace veltra;

namespace {

// Services that record what a record asks for; writes stay pending until the test answers.
class FakeServices : public ComponentServices {
public:
    // Drives ComponentRecord and Behaviour through FakeServices under a ScopedVirtualClock, so
    // grace periods and command timeouts are reached by advancing virtual time instead of waiting.
    // FakeServices stores each write with its answer and resolves it at once unless autoAnswer is
    // false. It keeps one subscriber per behaviour id, and push() sends an event to a copy of that
    // set, as the server would. The tests check a record's status, values and timestamps, and the
    // writes, activities and notices the services received. They also check how command calls are
    // settled by responses, errors, timeouts, cancellation and lost connections.
    struct Write {
        std::string id;
        json::object fields;
        std::optional<QByteArray> blob;
        PCancelable<ComponentAnswer> answer;
    };
    // Every componentWrite in call order; when autoAnswer is false, tests settle the stored answer
    // by its index.
    std::vector<Write> writes;
    // A later listen for the same behaviour id replaces the earlier subscriber.
    std::map<std::string, ComponentSubscriber> subscribers;  // by behaviour id
    std::set<std::string> features;
    bool demo = false;
    // While true, each write is resolved at once with one fixed answer.
    bool autoAnswer = true;
    std::vector<json::object> activities;
    std::vector<std::pair<std::string, std::string>> notices;  // key, title
    // Feeds nextMessageId, which gives "1", "2" and so on as text; commandsMatchTheirResponses
    // expects those msgIds.
    int counter = 0;

    // Resolves at once, so a record's listenEvent result is already resolved.
    PCancelable<bool> listenComponent(const std::string&, const std::string& behaviourId, ComponentSubscriber s) override {
        subscribers[behaviourId] = std::move(s);
        return PCancelable<bool>::resolved(true);
    }
    void unlistenComponent(const std::string&, const std::string& behaviourId) override { subscribers.erase(behaviourId); }
    PCancelable<json::value> componentRead(const std::string&) override { return PCancelable<json::value>::resolved(nullptr); }
    PCancelable<ComponentAnswer> componentWrite(const std::string& id, json::object fields,
                                                std::optional<QByteArray> blob) override {
        PCancelable<ComponentAnswer> answer;
        writes.push_back({id, std::move(fields), std::move(blob), answer});
        if (autoAnswer) answer.resolve(ComponentAnswer{true, {}, false, true});
        return answer;
    }
    std::string nextMessageId() override { return std::to_string(++counter); }
    bool hasFeature(std::string_view name) const override { return features.contains(std::string(name)); }
    bool isDemo() const override { return demo; }
    std::string userName() const override { return "admin"; }
    void recordActivity(const json::object& entry) override { activities.push_back(entry); }
    void showErrorNotice(const std::string& key, const std::string& title, const std::string&) override {
        notices.emplace_back(key, title);
    }

    // Iterates a copy, so a subscriber that listens or unlistens while handling the event leaves
    // the loop intact.
    void push(const json::object& data, std::optional<QByteArray> blob = std::nullopt) {
        auto copy = subscribers;
        for (auto& [id, s] : copy) s.onEvent(ComponentEvent{data, blob});
    }
};

json::object lampInit() { return {{"componentId", "lamp-1"}}; }

// A command response stamped with the current time; msgId is added only when given, leaving
// responses without one for by-name matching.
json::object commandResponse(const std::string& name, json::value result, std::optional<std::string> msgId = {}) {
    json::object e{{"timestamp", nowIso()}, {"command", {{"cmd", name}, {"result", std::move(result)}}}};
    if (msgId) e["msgId"] = *msgId;
    return e;
}

}  // namespace

class TestComponentRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusFollowsWritesGraceAndEvents() {
        ScopedVirtualClock vc;
        FakeServices services;
        ComponentRecord record(&services, lampInit());
        std::vector<SyncStatus> seen;
        record.setStatusListener([&](SyncStatus s) { seen.push_back(s); });
        // Before any server event the status is NOREMOTE, yet it still counts as syncing.
        QCOMPARE(record.syncStatus(), SyncStatus::NOREMOTE);
        QVERIFY(record.isSyncing() && record.noRemoteSyncing());
        QVERIFY(record.listenEvent({}).isResolved());

        const std::int64_t t = vc.clock.nowMs();
        // Answered at once through autoAnswer; the write carries the value and the write time t as
        // ISO text.
        auto write = record.writeValue(50);
        QVERIFY(write.isResolved());
        QCOMPARE(write.value().outcome, WriteResult::Outcome::Answered);
        QCOMPARE(*record.localValue(), json::value(50));
        QCOMPARE(services.writes.size(), 1u);
        QCOMPARE(services.writes[0].fields.at("value"), json::value(50));
        QCOMPARE(services.writes[0].fields.at("timestamp"), json::value(isoTime(t)));
        QCOMPARE(record.syncStatus(), SyncStatus::SYNCED);  // the grace period

        // The grace period lasts 500 ms of virtual time: the status is still SYNCED at 499 ms and
        // becomes NOREMOTE at 500.
        vc.clock.advance(499);
        QCOMPARE(record.syncStatus(), SyncStatus::SYNCED);
        vc.clock.advance(1);
        QCOMPARE(record.syncStatus(), SyncStatus::NOREMOTE);  // the server never reported
        QVERIFY(!seen.empty() && seen.back() == SyncStatus::NOREMOTE);

        // Once the server has reported, a later unconfirmed change reads SYNCING.
        services.push({{"timestamp", isoTime(t + 600)}, {"value", 50}});
        vc.clock.advance(500);
        QCOMPARE(record.syncStatus(), SyncStatus::SYNCED);
        // After the server has reported once, a write with no echo reads SYNCING when its grace
        // ends 500 ms later, and the echo turns it SYNCED.
        record.writeValue(70);
        vc.clock.advance(500);
        QCOMPARE(record.syncStatus(), SyncStatus::SYNCING);
        services.push({{"timestamp", isoTime(vc.clock.nowMs())}, {"value", 70}});
        QCOMPARE(record.syncStatus(), SyncStatus::SYNCED);
        vc.clock.advance(500);
        QCOMPARE(record.syncStatus(), SyncStatus::SYNCED);
        QCOMPARE(*record.remoteValue(), json::value(70));
    }

    void mergeRules_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("incoming");
        QTest::addColumn<QString>("expected");
        // Objects merge member by member and nested objects recursively; lists, null and scalars
        // replace the stored value whole; a null member overwrites the member rather than deleting
        // it.
        QTest::newRow("object members merge") << R"({"h":5,"s":20})" << R"({"h":10})" << R"({"h":10,"s":20})";
        QTest::newRow("nested objects merge") << R"({"a":{"x":1,"y":2}})" << R"({"a":{"y":3}})" << R"({"a":{"x":1,"y":3}})";
        QTest::newRow("list replaces list") << "[1,2,3]" << "[4]" << "[4]";
        QTest::newRow("list inside object replaces") << R"({"l":[1,2]})" << R"({"l":[]})" << R"({"l":[]})";
        QTest::newRow("null replaces object") << R"({"h":5})" << "null" << "null";
        QTest::newRow("object replaces null") << "null" << R"({"h":5})" << R"({"h":5})";
        QTest::newRow("null member overwrites") << R"({"h":5,"s":1})" << R"({"s":null})" << R"({"h":5,"s":null})";
        QTest::newRow("scalar replaces object") << R"({"h":5})" << "true" << "true";
    }
    void mergeRules() {
        QFETCH(QString, stored);
        QFETCH(QString, incoming);
        QFETCH(QString, expected);
        ScopedVirtualClock vc;
        FakeServices services;
        // The stored value comes from the init data and one event applies the incoming value;
        // local and remote values end up equal.
        ComponentRecord record(&services, {{"componentId", "rgb"}, {"data", {{"value", json::parse(stored.toStdString())}}}});
        record.listenEvent({});
        services.push({{"timestamp", nowIso()}, {"value", json::parse(incoming.toStdString())}});
        const json::value want = json::parse(expected.toStdString());
        QCOMPARE(*record.localValue(), want);
        QCOMPARE(*record.remoteValue(), want);
    }

    void eventsAreAppliedWithTheirTimeOrNow() {
        ScopedVirtualClock vc;
        FakeServices services;
        EventHub ui;
        std::vector<json::value> emitted;
        // Listens on the component id; the check below shows each event emitting twice.
        ui.on("lamp-1", [&](const json::value& v) { emitted.push_back(v); }, "map");
        ComponentRecord record(&services, lampInit(), &ui);
        std::vector<StateRecord> delivered;
        record.listenEvent([&](const StateRecord& s) { delivered.push_back(s); });

        services.push({{"timestamp", "2024-01-02T03:04:05.000Z"}, {"value", true}, {"config", {{"k", 1}}}});
        QCOMPARE(record.remoteTimestamp(), *parseIsoTime("2024-01-02T03:04:05.000Z"));
        QCOMPARE(delivered.size(), 1u);
        QVERIFY(delivered[0].value && delivered[0].config && !delivered[0].command);
        QCOMPARE(emitted.size(), 2u);  // remote, then local

        // A timestamp that cannot be parsed falls back to the current virtual time.
        services.push({{"timestamp", "yesterday"}, {"value", false}});
        QCOMPARE(record.remoteTimestamp(), vc.clock.nowMs());
        QCOMPARE(*record.localValue(), json::value(false));

        // A command event carries the event's bytes as its blob.
        services.push({{"timestamp", nowIso()}, {"command", {{"cmd", "snapshot"}}}}, QByteArray("\x01\x02", 2));
        QVERIFY(delivered.back().blob && delivered.back().blob->size() == 2);
    }

    void localOnlyWriteKeepsTimeAndStartsNoGrace() {
        ScopedVirtualClock vc;
        FakeServices services;
        ComponentRecord record(&services, {{"componentId", "c"}, {"data", {{"value", 1}}}});
        const std::int64_t created = record.localTimestamp();
        vc.clock.advance(1000);
        // False as the second argument keeps the write local: nothing is sent, the remote value
        // stays 1, the local time is unchanged and no grace starts.
        auto r = record.writeValue(2, false);
        QCOMPARE(r.value().outcome, WriteResult::Outcome::Local);
        QCOMPARE(record.localTimestamp(), created);
        QVERIFY(!record.graceRunning());
        QVERIFY(services.writes.empty());
        QCOMPARE(*record.localValue(), json::value(2));
        QCOMPARE(*record.remoteValue(), json::value(1));
        // A local-only write that brings its own time does start the grace period.
        record.writeValue(3, false, false, vc.clock.nowMs());
        QVERIFY(record.graceRunning());
    }

    void virtualizedAndDemoWritesStayLocal() {
        ScopedVirtualClock vc;
        FakeServices services;
        // A virtualized record sets its remote value straight away and sends nothing; its commands
        // also resolve with null and leave no pending wait.
        ComponentRecord copy(&services, {{"componentId", "c"}, {"virtualized", true}});
        auto w = copy.writeValue(5);
        QCOMPARE(w.value().outcome, WriteResult::Outcome::Local);
        QCOMPARE(*copy.remoteValue(), json::value(5));
        auto c = copy.sendCommand("runScene", {{"id", 1}}, std::nullopt, "runSceneResponse");
        QVERIFY(c.isResolved() && c.value().is_null());
        QCOMPARE(copy.localCommand()->at("cmd"), json::value("runScene"));
        QVERIFY(services.writes.empty());
        QCOMPARE(copy.pendingCommandCount(), 0u);

        // demo is set before the record is built. A demo record starts SYNCED, confirms writes
        // without sending them, and records one activity holding the value as JSON text.
        services.demo = true;
        ComponentRecord demo(&services, lampInit());
        QCOMPARE(demo.syncStatus(), SyncStatus::SYNCED);
        auto d = demo.writeValue(true);
        QCOMPARE(d.value().outcome, WriteResult::Outcome::Confirmed);
        QVERIFY(services.writes.empty());
        QCOMPARE(services.activities.size(), 1u);
        QCOMPARE(services.activities[0].at("type"), json::value("component"));
        QCOMPARE(services.activities[0].at("id"), json::value("lamp-1"));
        QCOMPARE(services.activities[0].at("user"), json::value("admin"));
        QCOMPARE(json::parse(services.activities[0].at("value").as_string()), json::value({{"value", true}}));
    }

    void refusedWriteIsTestableAndShownOncePerComponent() {
        ScopedVirtualClock vc;
        FakeServices services;
        services.autoAnswer = false;
        ComponentRecord record(&services, lampInit());
        auto first = record.writeValue(1);
        // The third answer field asks for a notice; the notice is keyed by the component id and
        // titled for a write error.
        services.writes[0].answer.resolve(ComponentAnswer{nullptr, "Device offline", true, true});
        QVERIFY(first.isResolved());
        QVERIFY(first.value().refused());
        QCOMPARE(first.value().error, std::string("Device offline"));
        QCOMPARE(services.notices.size(), 1u);
        QCOMPARE(services.notices[0].first, std::string("lamp-1"));
        QCOMPARE(services.notices[0].second, std::string("Error on write!"));
        QCOMPARE(*record.localValue(), json::value(1));  // the value stays as written

        auto quiet = record.writeValue(2);
        // The same refusal with the third field false leaves the notice count unchanged.
        services.writes[1].answer.resolve(ComponentAnswer{nullptr, "Device offline", false, true});
        QVERIFY(quiet.value().refused());
        QCOMPARE(services.notices.size(), 1u);  // not asked to be shown

        auto lost = record.writeValue(3);
        // A rejected answer rejects the write instead of resolving it as refused.
        services.writes[2].answer.reject(std::make_exception_ptr(BasicError("Connection closed before response")));
        QVERIFY(lost.isRejected());
    }

    void commandsMatchTheirResponses_data() {
        QTest::addColumn<bool>("uniqueIds");
        QTest::newRow("by msgId") << true;
        QTest::newRow("in order by name") << false;
    }
    void commandsMatchTheirResponses() {
        QFETCH(bool, uniqueIds);
        ScopedVirtualClock vc;
        FakeServices services;
        // This feature switches response matching to msgId.
        if (uniqueIds) services.features.insert("widgetCommandUniqueMessageId");
        ComponentRecord record(&services, lampInit());
        record.listenEvent({});
        auto first = record.sendCommand("getData", {{"range", "day"}}, std::nullopt, "getDataResponse");
        auto second = record.sendCommand("getData", {{"range", "week"}}, std::nullopt, "getDataResponse");
        QCOMPARE(services.writes.size(), 2u);
        // Params are sent as JSON text.
        QCOMPARE(services.writes[0].fields.at("command").at("params"), json::value(R"({"range":"day"})"));
        QCOMPARE(record.pendingCommandCount(), 2u);
        if (uniqueIds) {
            QCOMPARE(services.writes[0].fields.at("msgId"), json::value("1"));
            QCOMPARE(services.writes[1].fields.at("msgId"), json::value("2"));
            // A response whose msgId matches no call settles nothing; the next two arrive out of
            // order and each still settles its own call.
            services.push(commandResponse("getDataResponse", "other", "99"));  // not ours
            QVERIFY(first.isPending() && second.isPending());
            services.push(commandResponse("getDataResponse", "week", "2"));
            QVERIFY(first.isPending());
            QCOMPARE(second.value(), json::value("week"));
            services.push(commandResponse("getDataResponse", "day", "1"));
            QCOMPARE(first.value(), json::value("day"));
        } else {
            // Without the feature no msgId is sent, and same-name responses settle the oldest
            // pending call first.
            QVERIFY(!services.writes[0].fields.contains("msgId"));
            services.push(commandResponse("getDataResponse", "a"));
            QCOMPARE(first.value(), json::value("a"));
            QVERIFY(second.isPending());
            services.push(commandResponse("getDataResponse", "b"));
            QCOMPARE(second.value(), json::value("b"));
        }
        QCOMPARE(record.pendingCommandCount(), 0u);
    }

    void everyCommandWaitEnds() {
        ScopedVirtualClock vc;
        FakeServices services;
        services.features.insert("widgetCommandUniqueMessageId");
        ComponentRecord record(&services, lampInit());
        record.listenEvent({});

        // An error response fails the call and is shown when asked.
        auto refused = record.sendCommand("runScene", {{"id", 99}}, std::nullopt, "runSceneResponse");
        // An error response with showMessage rejects the call and adds a notice titled for a
        // command response error.
        json::object error = commandResponse("runSceneResponse", nullptr, "1");
        error["command"].as_object()["error"] = "No such scene";
        error["command"].as_object()["showMessage"] = true;
        services.push(error);
        QVERIFY(refused.isRejected());
        QCOMPARE(services.notices.back().second, std::string("Error on command response!"));

        // A failed send removes its wait.
        services.autoAnswer = false;
        auto unsent = record.sendCommand("runScene", {{"id", 1}}, std::nullopt, "runSceneResponse");
        // A write answered with an error rejects the call and removes its wait.
        services.writes.back().answer.resolve(ComponentAnswer{nullptr, "Busy", false, true});
        QVERIFY(unsent.isRejected());
        QCOMPARE(record.pendingCommandCount(), 0u);

        // Time runs out.
        services.autoAnswer = true;
        auto late = record.sendCommand("runScene", {{"id", 1}}, std::nullopt, "runSceneResponse");
        // 40 s of virtual time is enough for the wait to time out.
        vc.clock.advance(40000);
        QVERIFY(late.isRejected());
        QCOMPARE(record.pendingCommandCount(), 0u);

        // Cancelled, or the connection went away.
        auto cancelled = record.sendCommand("runScene", {{"id", 1}}, std::nullopt, "runSceneResponse");
        // Cancelling removes the wait at once.
        cancelled.cancel();
        QCOMPARE(record.pendingCommandCount(), 0u);
        auto dropped = record.sendCommand("runScene", {{"id", 1}}, std::nullopt, "runSceneResponse");
        // Each subscriber's connectionLost rejects every pending call.
        for (auto& [id, s] : services.subscribers) s.connectionLost();
        QVERIFY(dropped.isRejected());
        QCOMPARE(record.pendingCommandCount(), 0u);
    }

    void commandBytesAndFollowers() {
        ScopedVirtualClock vc;
        FakeServices services;
        ComponentRecord record(&services, lampInit());
        record.listenEvent({});
        // Without a response name the call resolves with the write's answer; null params are sent
        // as null and the bytes go as the blob.
        auto sent = record.sendCommand("upload", nullptr, QByteArray("abc"));
        QVERIFY(sent.isResolved());  // without a response name the write's answer is the result
        QVERIFY(services.writes[0].fields.at("command").at("params").is_null());
        QCOMPARE(*services.writes[0].blob, QByteArray("abc"));

        std::vector<json::value> followed;
        // The first streamData response settles the call; later ones go to the follower callback
        // only.
        auto call = record.sendCommand("subscribe", {{"a", 1}}, std::nullopt, "streamData", std::nullopt,
                                       [&](const json::value& v) { followed.push_back(v); });
        services.push(commandResponse("streamData", 1));
        QCOMPARE(call.value(), json::value(1));
        QVERIFY(followed.empty());  // the first response is the call's own result
        services.push(commandResponse("streamData", 2));
        services.push(commandResponse("streamData", 3));
        QCOMPARE(followed.size(), 2u);
        QCOMPARE(followed.back(), json::value(3));
    }

    void exportAndBehaviourCopies() {
        ScopedVirtualClock vc;
        FakeServices services;
        // A behaviour over a record with writeDelay 800 and an object value, so a pushed object
        // merges into it.
        Behaviour behaviour({&services, nullptr}, {{"componentId", "dim"}, {"writeDelay", 800}, {"data", {{"value", {{"level", 10}}}}}});
        QCOMPARE(behaviour.value(), json::value({{"level", 10}}));
        QVERIFY(behaviour.init().isResolved());
        int changes = 0;
        connect(&behaviour, &Behaviour::stateChanged, this, [&] { ++changes; });
        services.push({{"timestamp", nowIso()}, {"value", {{"on", true}}}});
        QCOMPARE(behaviour.value(), json::value({{"level", 10}, {"on", true}}));
        QCOMPARE(changes, 1);

        // toJson(true) exports the merged data together with the component settings; toJson(false)
        // leaves the data out.
        const json::object exported = behaviour.toJson(true);
        QCOMPARE(exported.at("component").at("writeDelay"), json::value(800));
        QCOMPARE(exported.at("component").at("data").at("value"), json::value({{"level", 10}, {"on", true}}));
        QVERIFY(!behaviour.toJson(false).at("component").as_object().contains("data"));

        // The virtual copy's writes stay local and leave the original's value at 10.
        auto copy = behaviour.makeVirtualCopy();
        QVERIFY(copy->record().virtualized());
        copy->writeValue({{"level", 90}});
        QVERIFY(services.writes.empty());
        QCOMPARE(behaviour.value().at("level"), json::value(10));

        // A replaced record starts from the old one's data and is subscribed again.
        behaviour.replaceRecord({{"componentId", "dim"}});
        QCOMPARE(behaviour.value(), json::value({{"level", 10}, {"on", true}}));
        QVERIFY(behaviour.record().isListening());
        QCOMPARE(services.subscribers.size(), 1u);
    }
};

// No GUI application is needed, since the records run on virtual time.
QTEST_GUILESS_MAIN(TestComponentRecord)
#include "test_component_record.moc"
