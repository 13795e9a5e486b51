// The session's data services against the simulator: component routing to several
// behaviours, the initial read, widget commands, storage addresses, reads and debounced
// set events, and navigation paths.
#include "model/component/Behaviour.h"
#include "services/data/DataErrors.h"
#include "services/support/DataSessionRig.h"

#include <QtTest>

using namespace veltra;
using veltra::test::Session;
using veltra::test::SimRig;

class TestDataServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eventsReachEveryBehaviourOfAComponent() {
        Session s;
        QVERIFY(s.start());
        const std::string lamp = s.rig.componentNamed("Living room floor lamp");
        // Both behaviours share one context on the component service. The second context member is
        // null because these tests do not use it.
        BehaviourContext ctx{&s.data->components(), nullptr};
        Behaviour cell(ctx, {{"componentId", lamp}});
        Behaviour detail(ctx, {{"componentId", lamp}});
        // init resolves without settling, so subscribing needs no server round trip.
        QVERIFY(cell.init().isResolved() && detail.init().isResolved());
        // Each behaviour registers its own listener, so the component counts two subscribers and
        // one event reaches both.
        QCOMPARE(s.data->components().subscriberCount(lamp), 2u);

        s.rig.simulator->execute({{"op", "write"}, {"component", lamp}, {"value", true}});
        QTRY_COMPARE_WITH_TIMEOUT(cell.value(), json::value(true), test::kSimWait);
        QTRY_COMPARE_WITH_TIMEOUT(detail.value(), json::value(true), test::kSimWait);

        // Removing one behaviour's listener leaves the other one routed.
        cell.deinit();
        QCOMPARE(s.data->components().subscriberCount(lamp), 1u);
        s.rig.simulator->execute({{"op", "write"}, {"component", lamp}, {"value", false}});
        QTRY_COMPARE_WITH_TIMEOUT(detail.value(), json::value(false), test::kSimWait);
        QCOMPARE(cell.value(), json::value(true));
        detail.deinit();
        QCOMPARE(s.data->components().subscriberCount(lamp), 0u);

        // A write goes out, is answered, and the server's event confirms it.
        detail.init();
        auto write = detail.writeValue(true);
        QVERIFY(Session::settle(write) && write.isResolved());
        // Answered means the server replied to the write. The remote value is updated separately,
        // once the server's event arrives.
        QCOMPARE(write.value().outcome, WriteResult::Outcome::Answered);
        s.rig.advance(0);
        QTRY_VERIFY_WITH_TIMEOUT(detail.record().remoteValue() == json::value(true), test::kSimWait);
    }

    void initialReadAppliesToEveryBehaviourWithOneTime() {
        Session s;
        QVERIFY(s.start());
        const std::string lamp = s.rig.componentNamed("Living room floor lamp");
        BehaviourContext ctx{&s.data->components(), nullptr};
        Behaviour a(ctx, {{"componentId", lamp}});
        Behaviour b(ctx, {{"componentId", lamp}});
        // An id the simulator does not know gets an empty entry in the read, not an error, so the
        // whole read still resolves.
        Behaviour unknown(ctx, {{"componentId", "01HZZZZZZZZZZZZZZZZZZZZZZZ"}});
        auto read = readComponentValues(s.data->components(), {&a, &b, &unknown});
        QVERIFY(Session::settle(read) && read.isResolved());
        QVERIFY(a.record().remoteValue().has_value());
        // One read gives every behaviour the same remote time, and sets the local time to it. The
        // behaviour is then synced and shows the remote value.
        QCOMPARE(a.record().remoteTimestamp(), b.record().remoteTimestamp());
        QCOMPARE(a.record().localTimestamp(), a.record().remoteTimestamp());
        QCOMPARE(a.syncStatus(), SyncStatus::SYNCED);
        QCOMPARE(a.value(), *a.record().remoteValue());
        // An empty entry leaves no remote value.
        QVERIFY(!unknown.record().remoteValue().has_value());
        // Without a remote value the behaviour reports NOREMOTE.
        QCOMPARE(unknown.syncStatus(), SyncStatus::NOREMOTE);
    }

    void commandsWithOneResponseNameBothComplete_data() {
        QTest::addColumn<bool>("uniqueIds");
        QTest::newRow("unique ids") << true;
        QTest::newRow("no ids") << false;
    }
    void commandsWithOneResponseNameBothComplete() {
        QFETCH(bool, uniqueIds);
        Session s;
        QVERIFY(s.start());
        // The feature is set both in the client's context and on the simulator, so both sides
        // agree on whether commands carry unique ids.
        s.context.features["widgetCommandUniqueMessageId"] = uniqueIds;
        s.rig.simulator->execute({{"op", "features"}, {"features", {{"widgetCommandUniqueMessageId", uniqueIds}}}});
        const std::string scenes = s.rig.componentNamed("Lounge scenes");
        Behaviour b({&s.data->components(), nullptr}, {{"componentId", scenes}});
        QVERIFY(b.init().isResolved());
        // Both commands expect the same response name. Each must still complete, and none may stay
        // pending, with or without unique ids.
        auto first = b.sendCommand("runScene", {{"id", 1}}, std::nullopt, "runSceneResponse");
        auto second = b.sendCommand("runScene", {{"id", 2}}, std::nullopt, "runSceneResponse");
        QVERIFY(Session::settle(first) && Session::settle(second));
        QVERIFY(first.isResolved() && second.isResolved());
        QCOMPARE(b.record().pendingCommandCount(), 0u);

        // A refused command rejects and adds the component's id to the session notices exactly
        // once.
        auto refused = b.sendCommand("runScene", {{"id", 99}}, std::nullopt, "runSceneResponse");
        QVERIFY(Session::settle(refused));
        QVERIFY(refused.isRejected());
        QCOMPARE(s.context.notices, std::vector<std::string>{scenes});
    }

    void storageAddressesAreBuiltFromTheirParts() {
        // The user name gets the USER_ prefix and is otherwise kept as given, so
        // "eve/../USER_admin" becomes "USER_eve/../USER_admin". The database name and key are kept
        // unchanged.
        const StorageAddress a = StorageAddress::forUser("house/1", "eve/../USER_admin", "userFavorites");
        QCOMPARE(a.dbName, std::string("house/1"));
        QCOMPARE(a.table, std::string("USER_eve/../USER_admin"));
        QCOMPARE(a.key, std::string("userFavorites"));
        QCOMPARE(a.toJson().at("key"), json::value("userFavorites"));
    }

    void storageReadsWritesAndAbsentValues() {
        Session s;
        QVERIFY(s.start());
        UserStorage& storage = s.data->userStorage();
        // Keys never written read as their empty default: userFavorites as an empty array,
        // widgetLabels as an empty object.
        auto empty = storage.read("userFavorites");
        QVERIFY(Session::settle(empty) && empty.isResolved());
        QCOMPARE(empty.value(), json::value(json::array{}));
        auto labels = storage.read("widgetLabels");
        QVERIFY(Session::settle(labels));
        QCOMPARE(labels.value(), json::value(json::object{}));

        // Entries whose value is an empty string or null are not kept: {"1":"a","2":"","3":null}
        // reads back as {"1":"a"}.
        auto written = storage.write("widgetFooterButtons", {{"1", "a"}, {"2", ""}, {"3", nullptr}});
        QVERIFY(Session::settle(written) && written.isResolved());
        auto back = storage.read("widgetFooterButtons");
        QVERIFY(Session::settle(back));
        QCOMPARE(back.value(), json::value({{"1", "a"}}));

        // An old server's "not implemented" answer is an absent value, not the value.
        s.rig.simulator->execute({{"op", "fault"}, {"cmd", "storageSharedGetString"},
                                  {"error", "Command not implemented yet: storageSharedGetString"}});
        auto old = s.data->storage().getString(s.data->storage().address("widgetLabels"), StorageFamily::Shared);
        QVERIFY(Session::settle(old) && old.isResolved());
        QVERIFY(!old.value().has_value());
    }

    void storageEventsForTwoListsReReadBoth() {
        Session s;
        QVERIFY(s.start());
        UserStorage& storage = s.data->userStorage();
        // Storage events are only applied after followEvents.
        storage.followEvents();
        // Another device of the same user changes two lists within 250 ms.
        ConnectionNode* other = s.rig.loggedIn("admin", "device-other");
        QVERIFY(other);
        const auto address = [&](const char* key) {
            return json::object{{"dbName", s.context.project}, {"table", "USER_admin"}, {"key", key}};
        };
        json::object palette = address("userHsvPalette");
        palette["value"] = "[[120,50,50]]";
        json::object labels = address("widgetLabels");
        labels["value"] = R"({"w1":"Lamp"})";
        // One list goes through the per-user command and one through the shared command. Both land
        // in the same USER_admin table, and both must trigger a re-read.
        QVERIFY(SimRig::request(other, cmd::storageSetString, palette));
        QVERIFY(SimRig::request(other, cmd::storageSharedSetString, labels));
        // The short real wait lets both events be delivered before the virtual clock moves past
        // the 250 ms window.
        QTest::qWait(50);
        s.rig.advance(250, 200);
        QTRY_COMPARE_WITH_TIMEOUT(storage.value("userHsvPalette"), json::parse("[[120,50,50]]"), test::kSimWait);
        QTRY_COMPARE_WITH_TIMEOUT(storage.value("widgetLabels"), json::parse(R"({"w1":"Lamp"})"), test::kSimWait);
    }

    void backgroundsStoreBytesBeforeTheMap() {
        Session s;
        QVERIFY(s.start());
        UserStorage& storage = s.data->userStorage();
        const QByteArray picture("\xff\xd8 picture bytes", 17);
        auto set = storage.setBackgroundPicture("grid-1", picture);
        QVERIFY(Session::settle(set) && set.isResolved());

        // A second UserStorage on the same storage starts with no backgrounds, so its copy must
        // come from what the first one wrote.
        UserStorage reader(s.data->storage());
        auto read = reader.readBackgrounds();
        QVERIFY(Session::settle(read) && read.isResolved());
        QTRY_VERIFY_WITH_TIMEOUT(reader.backgrounds().contains("grid-1") &&
                                     reader.backgrounds().at("grid-1").bytes == picture,
                                 test::kSimWait);
        // The stored checksum is the SHA-256 hex of the picture bytes.
        QCOMPARE(reader.backgrounds().at("grid-1").checksum, UserStorage::sha256Hex(picture));
    }

    void navigationPaths() {
        // ambients → [living, upstairs]; upstairs → [bath, bed, office]
        std::map<std::string, std::vector<std::string>> children{
            {"ambients", {"living", "upstairs"}}, {"upstairs", {"bath", "bed", "office"}}};
        NavigationTree tree;
        tree.rootId = "ambients";
        // Unknown ids have no children, so walking into a leaf or a missing id ends the walk.
        tree.children = [&](const std::string& id) { return children.contains(id) ? children[id] : std::vector<std::string>{}; };
        tree.parent = [&](const std::string& id) -> std::string {
            for (const auto& [p, list] : children)
                if (std::find(list.begin(), list.end(), id) != list.end()) return p;
            return {};
        };
        tree.isWidgetNode = [](const std::string& id) { return id != "missing"; };
        // Incoming paths count from zero: [1, 2] goes ambients, then upstairs, then office.
        // Outgoing paths count from one, so office becomes [2, 3].
        QCOMPARE(NavigationMirror::walkPath(tree, json::array{1, 2}), std::optional<std::string>("office"));
        QCOMPARE(NavigationMirror::outgoingPath(tree, "office"), std::optional<json::array>(json::array{2, 3}));
        QCOMPARE(NavigationMirror::walkPath(tree, json::array{0, 2}), std::nullopt);  // living has no children
        // An index past the root's two children, or an id with no parent, gives no result.
        QCOMPARE(NavigationMirror::walkPath(tree, json::array{5}), std::nullopt);
        QCOMPARE(NavigationMirror::outgoingPath(tree, "elsewhere"), std::nullopt);

        // Only with appNavigationByLogic and never for a demo account.
        Session s;
        QVERIFY(s.start());
        s.data->navigation().setTree(tree);
        s.context.features["appNavigationByLogic"] = false;
        // Navigation is written only while appNavigationByLogic is on, and never for a demo
        // account, even with the feature on.
        QVERIFY(!s.data->navigation().writeAppNavigation(json::array{1}));
        s.context.features["appNavigationByLogic"] = true;
        QVERIFY(s.data->navigation().writeAppNavigation(json::array{1}));
        s.context.demo = true;
        QVERIFY(!s.data->navigation().writeAppNavigation(json::array{1}));
        s.context.demo = false;

        std::string opened;
        s.data->navigation().setNavigateCallback([&](const std::string& id) { opened = id; });
        // Incoming changes use the zero-based path: {1, 0} is upstairs, then bath, which is passed
        // to the callback.
        s.data->navigation().listenAppNavigationEvent();
        s.rig.simulator->execute({{"op", "push"}, {"cmd", "appNavigationChange"}, {"data", {{"path", {1, 0}}}}});
        QTRY_COMPARE_WITH_TIMEOUT(opened, std::string("bath"), test::kSimWait);
    }

    void serverInformationRefreshesAndAssets() {
        Session s;
        QVERIFY(s.start());
        ServerService& server = s.data->server();
        auto info = server.fetchServerInfo();
        QVERIFY(Session::settle(info) && info.isResolved());
        QVERIFY(info.value().as_object().contains("ipMap"));
        // A fetch arms the periodic refresh; the answer carries an ipMap.
        QVERIFY(server.refreshArmed());
        // A failed request keeps the refresh cycle going too.
        server.stopRefresh();
        // The fault applies to one serverInfo request only. The fetch after stopRefresh fails, yet
        // the refresh is armed again.
        s.rig.simulator->execute(json::object{{"op", "fault"}, {"cmd", "serverInfo"}, {"error", "busy"}, {"count", 1}});
        auto failed = server.fetchServerInfo();
        QVERIFY(Session::settle(failed) && failed.isRejected());
        QVERIFY(server.refreshArmed());

        auto asset = server.fetchAsset("lighting-60");
        QVERIFY(Session::settle(asset) && asset.isResolved());
        // Known assets come back as SVG text, and an unknown name rejects.
        QVERIFY(asset.value().startsWith("<svg") || asset.value().contains("<svg"));
        auto missing = server.fetchAsset("no-such-asset");
        QVERIFY(Session::settle(missing) && missing.isRejected());
    }

    void additionalDataEndsWhateverFails() {
        ScopedVirtualClock vc;
        bool completed = false;
        // The loads resolve, reject, throw before returning a promise, and finish after 100 ms.
        std::vector<AdditionalDataLoad> loads{
            {"ok", [] { return PCancelable<void>::resolved(); }},
            {"fails", [] { return PCancelable<void>::rejected(BasicError("no")); }},
            {"throws", []() -> PCancelable<void> { throw BasicError("boom"); }},
            {"later", [] { return delay(100); }},
        };
        // Neither a rejection nor a throw ends the batch early. It resolves and calls the callback
        // only when the slowest load is done.
        auto done = loadAdditionalData(std::move(loads), [&] { completed = true; });
        QVERIFY(done.isPending() && !completed);
        vc.clock.advance(100);
        QVERIFY(done.isResolved() && completed);
    }

    void widgetTimersCountDown() {
        ScopedVirtualClock vc;
        WidgetStateTimers timers;
        // The record starts running with 2500 of 5000 ms left. After 1000 ms, 1500 remain; after
        // 2000 more it stops at 0 rather than going negative.
        timers.applyServerRecord(json::object{{"widgetId", "w"}, {"componentId", "c"}, {"totalTime", 5000},
                                              {"value", true}, {"isRunning", true}, {"remainingTime", 2500}});
        vc.clock.advance(1000);
        QCOMPARE(timers.timer("w")->remainingTime, 1500);
        vc.clock.advance(2000);
        QCOMPARE(timers.timer("w")->remainingTime, 0);
        QVERIFY(!timers.timer("w")->running);
        // A record with only a widgetId throws WidgetTimerArgumentError, unlike the server events,
        // which are only logged.
        QVERIFY_THROWS_EXCEPTION(WidgetTimerArgumentError, timers.applyServerRecord(json::object{{"widgetId", "w"}}));
    }
};

QTEST_MAIN(TestDataServices)
#include "test_data_services.moc"
