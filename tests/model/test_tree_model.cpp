// The live widget tree: shared and virtualized behaviours, indexes, columns,
// passwords, favourites and widget timers, over the simulator's sample documents.
#include "core/Clock.h"
#include "core/Config.h"
#include "model/tree/UserInterface.h"
#include "model/tree/VirtualWidgetNodeList.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

using namespace veltra;

namespace {

// Builds the sample's path from the simulator data directory and the given name. A file that
// cannot be opened gives a JSON null, so the calling test's load fails instead of this helper
// stopping the run; parse errors are left to json::parse.
json::value readSample(const char* name) {
    QFile f(QStringLiteral(VELTRA_SIM_DATA_DIR "/interfaces/%1.json").arg(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    return json::parse(f.readAll().toStdString());
}

// Wraps a map of node records, keyed by node id, in the smallest document the tests load: a config
// with a version, the widgetNodes map and an empty assets object.
json::object doc(json::object nodes) {
    return {{"config", {{"version", "4.13.1"}}}, {"widgetNodes", std::move(nodes)}, {"assets", json::object()}};
}

}  // namespace

class TestTreeModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Loads the house-classic sample as a server document with the hash "md5-a", then follows one
    // virtual entry under lighting back to its room widget to check that both hold one behaviour
    // object.
    void sampleTreeAndSharedBehaviour() {
        UserInterface ui;
        QVERIFY(ui.loadDocument(readSample("house-classic"), DocumentSource::Server, "md5-a"));
        // Every virtual entry of the function lists shares its room widget's behaviour.
        WidgetNode* lighting = ui.getWidget("lighting");
        QVERIFY(lighting);
        QCOMPARE(lighting->parent(), ui.getWidget("devices"));
        // The first child of lighting must be a virtual entry; qobject_cast gives null for any
        // other type, and the next check catches that.
        auto* entry = qobject_cast<VirtualWidgetNode*>(lighting->children().front());
        QVERIFY(entry);
        WidgetNode* room = entry->linkedNode();
        QVERIFY(room && room->behavior());
        QCOMPARE(entry->behavior().get(), room->behavior().get());
        QCOMPARE(ui.getWidgetByComponentId(room->componentId()), room);
        // The value 42 is written on the room and read back through the entry, so the two cannot
        // hold separate copies of the behaviour.
        room->behavior()->writeValue(42, false);
        QCOMPARE(entry->behavior()->value(), json::value(42));
        // Hiding the room widget hides the entry.
        room->setStatus({{"hidden", true}});
        QVERIFY(entry->isHidden());
        QCOMPARE(ui.defaultGridId(), std::string("01HX6K7Y2CTRX4S1E8EGPSW16N"));
        QVERIFY(!ui.getWidgetVoskComponentIds().empty());
        // Unchanged document on a new login: nothing is rebuilt.
        WidgetNode* before = ui.tree("ambients");
        // Same source and same "md5-a" hash as the first load: loadDocument is expected to return
        // false and leave the ambients root at the same address.
        QVERIFY(!ui.loadDocument(readSample("house-classic"), DocumentSource::Server, "md5-a"));
        QCOMPARE(ui.tree("ambients"), before);
    }

    // Builds two nodes whose widgetConfig, gridConfig and config are equal and whose status
    // differs (CA against CB). Address comparisons then show which records are stored once and
    // shared.
    void equalRecordsAreSharedAndReplacedPerNode() {
        UserInterface ui;
        json::object layout{{"widgetConfig", {{"renderId", "SwitchWidget"}}},
                            {"gridConfig", {{"columns", 2}}},
                            {"config", {{"label", "x"}}}};
        json::object a = layout, b = layout;
        a["status"] = {{"componentId", "CA"}};
        b["status"] = {{"componentId", "CB"}};
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"A", "B"}}}}, {"A", a}, {"B", b}}),
                        DocumentSource::Cache);
        WidgetNode* na = ui.getWidget("A");
        WidgetNode* nb = ui.getWidget("B");
        // Equal layouts are one record; defaults not given are the shared defaults.
        QCOMPARE(&na->gridConfig(), &nb->gridConfig());
        QCOMPARE(&na->widgetConfig(), &nb->widgetConfig());
        // Neither record gives size or data, so both nodes resolve to the same default objects.
        QCOMPARE(&na->size(), &nb->size());
        QCOMPARE(&na->data(), &nb->data());
        QVERIFY(&na->status() != &nb->status());
        // A change replaces that node's record only.
        const json::object* before = &nb->gridConfig();
        // A now reads 3 columns while B keeps 2 at an unchanged address, so setting a record gives
        // that node a new object and leaves the shared one as it was.
        na->setGridConfig({{"columns", 3}});
        QCOMPARE(na->gridConfig().at("columns"), json::value(3));
        QCOMPARE(nb->gridConfig().at("columns"), json::value(2));
        QCOMPARE(&nb->gridConfig(), before);
        // Copies taken from records outlive the tree they came from.
        json::object kept = na->config();
        // A document whose ambients has no children takes A and B out of the tree.
        ui.loadDocument(doc({{"ambients", json::object()}}), DocumentSource::Cache);
        QCoreApplication::processEvents();
        // Posted DeferredDelete events are sent explicitly so that objects queued for deferred
        // deletion are destroyed before kept is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(kept.at("label"), json::value("x"));
        QVERIFY(!ui.getWidget("A"));
    }

    // Two nodes with the same componentId C1 must share one behaviour, appear once in the
    // behaviour list, and see each other's writes.
    void twoNodesOneComponentShareOneBehaviour() {
        UserInterface ui;
        json::object sw{{"widgetConfig", {{"renderId", "SwitchWidget"}}}, {"status", {{"componentId", "C1"}}}};
        json::object a = sw, b = sw;
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"A", "B"}}}}, {"A", a}, {"B", b}}), DocumentSource::Cache);
        QCOMPARE(ui.getWidget("A")->behavior().get(), ui.getWidget("B")->behavior().get());
        const auto behaviours = ui.getWidgetBehaviors();
        // count_if must find exactly one behaviour for C1, so a second node on the same component
        // adds no entry.
        QCOMPARE(std::count_if(behaviours.begin(), behaviours.end(), [](Behaviour* x) { return x->componentId() == "C1"; }), 1);
        // The built-in notification root is bound to its fixed component as well.
        QVERIFY(ui.getWidgetBehaviorByComponentId("notifications"));
        // The value true written through A is read back through B.
        ui.getWidget("A")->behavior()->writeValue(true, false);
        QCOMPARE(ui.getWidget("B")->behavior()->value(), json::value(true));
    }

    // A virtual step linked to A with virtualizeBehavior true gets its own behaviour. It starts
    // from its own data (70) and not from A's value (10), and later writes stay with the step.
    void virtualizedStepKeepsItsOwnValue() {
        UserInterface ui;
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"A"}}}},
                             {"A", {{"widgetConfig", {{"renderId", "DimmerWidget"}}}, {"status", {{"componentId", "C1"}}}}}}),
                        DocumentSource::Cache);
        WidgetNode* a = ui.getWidget("A");
        a->behavior()->writeValue(10, false);
        auto list = VirtualWidgetNodeList::fromRecords(
            &ui, VirtualWidgetNodeList::fromVoskWidgetList(json::array{json::object{
                     {"type", "Virtual"}, {"linkedNodeId", "A"}, {"virtualizeBehavior", true}, {"componentId", "C1"},
                     {"data", R"({"value":70})"}}}),
            true);
        VirtualWidgetNode* step = list->list().front();
        QVERIFY(step->behavior());
        QVERIFY(step->behavior().get() != a->behavior().get());
        QVERIFY(step->behavior()->record().virtualized());
        QCOMPARE(step->behavior()->value(), json::value(70));
        // A write with no second argument; afterwards the step reads 90 and A still reads 10.
        auto result = step->behavior()->writeValue(90);
        QCOMPARE(step->behavior()->value(), json::value(90));
        QCOMPARE(a->behavior()->value(), json::value(10));
        // The result is already resolved when writeValue returns, and its outcome is Local.
        QVERIFY(result.isResolved());
        QVERIFY(result.value().outcome == WriteResult::Outcome::Local);
    }

    // An entry linked to an id that is not yet in the tree gets a placeholder node
    // (DefaultPlaceholderWidget, "Unknown device"). Once a node with that id is appended,
    // linkedNode must return the real node.
    void placeholderSwappedWhenNodeAppears() {
        UserInterface ui;
        // G is an empty node that later takes the LATER child.
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"G"}}}}, {"G", json::object()}}), DocumentSource::Cache);
        VirtualWidgetNodeList list(&ui);
        VirtualWidgetNode* e = list.addNode(json::object{{"linkedNodeId", "LATER"}, {"virtualizeBehavior", false},
                                                         {"behavior", {{"component", {{"componentId", "C9"}}}}}});
        QVERIFY(e->linkedNode());
        QCOMPARE(e->linkedNode()->renderId(), std::string("DefaultPlaceholderWidget"));
        QCOMPARE(e->linkedNode()->label(), std::string("Unknown device"));
        // Only a child is appended under G; the list itself gets no further call before the relink
        // is checked.
        ui.getWidget("G")->appendChildRecord(
            {{"id", "LATER"}, {"widgetConfig", {{"renderId", "SwitchWidget"}}}, {"status", {{"componentId", "C9"}}}});
        QCOMPARE(e->linkedNode(), ui.getWidget("LATER"));
    }

    // Appends two children of G under the same id X: the index must point at the later one, and
    // removing the earlier one must not remove that entry.
    void duplicateIdsKeepTheOtherIndexEntry() {
        UserInterface ui;
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"G"}}}}, {"G", json::object()}}), DocumentSource::Cache);
        WidgetNode* g = ui.getWidget("G");
        auto* first = static_cast<WidgetNode*>(g->appendChildRecord({{"id", "X"}}));
        auto* second = static_cast<WidgetNode*>(g->appendChildRecord({{"id", "X"}}));
        QCOMPARE(ui.getWidget("X"), second);
        // Removing first leaves ui.getWidget("X") on second, so the removal only drops an entry
        // that points at the node being removed.
        first->remove();
        QCOMPARE(ui.getWidget("X"), second);
    }

    // Each row gives theme JSON, user storage JSON, the child's widgetConfig mode and the expected
    // columns as serialized JSON. G is authored with 3 columns.
    void columns_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("storage");
        QTest::addColumn<QString>("childMode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("authored") << "{}" << "{}" << "cell" << "3";
        // With a classic child the result is 1, although G's gridConfig says 3.
        QTest::newRow("classic children") << "{}" << "{}" << "classic" << "1";
        QTest::newRow("user choice") << "{}" << R"({"widgetStyles":{"G":{"columns":2}}})" << "cell" << "2";
        // A widgetStyles entry under backgroundRoot rather than under G's id gives 4.
        QTest::newRow("app choice") << "{}" << R"({"widgetStyles":{"backgroundRoot":{"columns":4}}})" << "cell" << "4";
        // The theme's overrideGridColumns 5 beats the user's choice of 2 stored for G.
        QTest::newRow("theme wins") << R"({"overrideGridColumns":5})" << R"({"widgetStyles":{"G":{"columns":2}}})"
                                    << "cell" << "5";
    }
    void columns() {
        QFETCH(QString, theme);
        QFETCH(QString, storage);
        QFETCH(QString, childMode);
        QFETCH(QString, expected);
        UserInterface ui;
        // Theme and user storage are set before the document is loaded.
        ui.setTheme(json::parse(theme.toStdString()).as_object());
        ui.setUserStorage(json::parse(storage.toStdString()).as_object());
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"G"}}}},
                             {"G", {{"gridConfig", {{"columns", 3}}}, {"children", json::array{"W"}}}},
                             {"W", {{"widgetConfig", {{"renderId", "SwitchWidget"}, {"mode", childMode.toStdString()}}}}}}),
                        DocumentSource::Cache);
        // resolvedColumns is serialized and compared as text, for example "3" for the authored
        // row.
        QCOMPARE(QString::fromStdString(json::serialize(ui.getWidget("G")->resolvedColumns())), expected);
    }

    // Each row gives the inner grid's password, the askAllPasswordLevels setting and the number of
    // targets expected after one grant. O always has "1234".
    void sharedPasswordGrants_data() {
        QTest::addColumn<QString>("innerPassword");
        QTest::addColumn<bool>("askAll");
        QTest::addColumn<int>("granted");
        // Both levels share "1234", so one grant covers both targets.
        QTest::newRow("same password") << "1234" << false << 2;
        QTest::newRow("different passwords") << "9999" << false << 1;
        // With askAllPasswordLevels set, equal passwords still grant only one target.
        QTest::newRow("ask every level") << "1234" << true << 1;
    }
    void sharedPasswordGrants() {
        QFETCH(QString, innerPassword);
        QFETCH(bool, askAll);
        QFETCH(int, granted);
        // This override is global; resetForTesting at the end of the test puts it back.
        Config::overrideForTesting({{"askAllPasswordLevels", askAll}});
        // The scoped virtual clock lets the test move time forward with vc.clock.advance instead
        // of waiting.
        ScopedVirtualClock vc;
        UserInterface ui;
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"O"}}}},
                             {"O", {{"status", {{"password", "1234"}}}, {"children", json::array{"I"}}}},
                             {"I", {{"status", {{"password", innerPassword.toStdString()}}}, {"children", json::array{"W"}}}},
                             {"W", json::object()}}),
                        DocumentSource::Cache);
        WidgetNode* w = ui.getWidget("W");
        QCOMPARE(w->requiredPasswords().size(), std::size_t(2));
        ui.setGrantedPassword(w);
        QCOMPARE(int(ui.grantedPasswordTargets().size()), granted);
        // O is granted in every row, so a single grant always counts the outer level.
        QVERIFY(ui.isGranted("O"));
        // Forgotten after the keep time following the last interaction.
        vc.clock.advance(250 + 299'000);
        ui.noteUserInteraction();
        vc.clock.advance(250 + 299'000);
        QVERIFY(!ui.grantedPasswordTargets().empty());
        vc.clock.advance(1'001);
        QVERIFY(ui.grantedPasswordTargets().empty());
        Config::resetForTesting();
    }

    // The stored favourites are ["A","B"]. Toggling A twice saves ["B"] and then ["B","A"], so a
    // toggle that adds a node puts it at the end of the list.
    void favouritesFollowTheStoredList() {
        UserInterface ui;
        std::vector<std::string> saved;
        // The save callback keeps only userFavorites values, each as its JSON text string.
        ui.setSaveStorage([&](const std::string& key, const json::value& v) {
            if (key == "userFavorites") saved.push_back(std::string(v.as_string()));
        });
        // The favourites list is stored as JSON text, not as an array.
        ui.setUserStorage({{"userFavorites", R"(["A","B"])"}});
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"A", "B"}}}}, {"A", json::object()}, {"B", json::object()}}),
                        DocumentSource::Cache);
        QVERIFY(ui.isFavoriteWidgetNode(ui.getWidget("B")));
        ui.toggleFavoriteWidgetNode(ui.getWidget("A"));
        ui.toggleFavoriteWidgetNode(ui.getWidget("A"));
        QCOMPARE(saved, (std::vector<std::string>{R"(["B"])", R"(["B","A"])"}));
        // Another device removed B: the re-read list wins.
        ui.setUserStorage({{"userFavorites", R"(["A"])"}});
        // readFavoriteWidgetList replaces the favourites with the list now in user storage, so B
        // stops being a favourite.
        ui.readFavoriteWidgetList();
        QVERIFY(!ui.isFavoriteWidgetNode(ui.getWidget("B")));
        QVERIFY(ui.isFavoriteWidgetNode(ui.getWidget("A")));
        // In demo mode the toggle of B calls no save, so saved stays at two entries.
        ui.setDemo(true);
        ui.toggleFavoriteWidgetNode(ui.getWidget("B"));
        QCOMPARE(saved.size(), std::size_t(2));
    }

    // A remote timer record without a componentId throws BasicError. A valid one, started at 3500
    // ms remaining, counts down as the virtual clock moves.
    void countdownTicks() {
        ScopedVirtualClock vc;
        WidgetStateTimerList timers;
        QVERIFY_THROWS_EXCEPTION(BasicError, timers.onRemoteTimer({{"widgetId", "W"}}));
        timers.onRemoteTimer({{"widgetId", "W"}, {"componentId", "C"}, {"totalTime", 5000}, {"isRunning", true},
                              {"remainingTime", 3500}});
        std::vector<std::int64_t> seen;
        // Five steps of 1000 ms give 3500 to 2500, 1500 and 500. Then the remaining time reads 0
        // twice instead of going negative.
        for (int i = 0; i < 5; ++i) {
            vc.clock.advance(1000);
            seen.push_back(timers.getRemainingTime("W"));
        }
        QCOMPARE(seen, (std::vector<std::int64_t>{2500, 1500, 500, 0, 0}));
        // After reaching 0 the timer is no longer running, while its totalTime of 5000 is kept.
        QVERIFY(!timers.isRunning("W"));
        QCOMPARE(timers.totalTime("W").value_or(0), 5000);
    }

    // Applying a scenario list for G puts a group node with id "G-scenes" in front of G's
    // children. Applying an empty list takes it away again.
    void gridScenarioGroups() {
        UserInterface ui;
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"G"}}}},
                             {"G", {{"children", json::array{"W"}}}},
                             {"W", {{"size", {{"width", 2}, {"height", 1}}}}}}),
                        DocumentSource::Cache);
        // The argument maps a grid id to its scenario records; here G gets a single scenario, S1.
        ui.applyGridScenarioList({{"G", json::array{json::object{{"id", "S1"}, {"config", {{"label", "Movie"}}}}}}});
        WidgetNode* g = ui.getWidget("G");
        auto* group = qobject_cast<WidgetNode*>(g->children().front());
        QVERIFY(group && group->isGridScenarioNode());
        QCOMPARE(group->id(), std::string("G-scenes"));
        // The group's width 2 matches W's size.
        QCOMPARE(group->size().at("width"), json::value(2));
        // innerFirstChild passes over the scenario group and returns W.
        QCOMPARE(g->innerFirstChild(), ui.getWidget("W"));
        ui.applyGridScenarioList({});
        // Events are processed before G's children are counted again.
        QCoreApplication::processEvents();
        QCOMPARE(g->children().size(), std::size_t(1));
        QVERIFY(!ui.hasWidget("G-scenes"));
    }

    // Loads the house-map sample. Each node may appear only once in the ambients list, and the
    // export must give back the file's widgetNodes unchanged.
    void treeWalksAreSafe() {
        UserInterface ui;
        ui.loadDocument(readSample("house-map"), DocumentSource::Server);
        auto entries = ui.getWidgetListByGridId("ambients");
        QVERIFY(!entries.empty());
        std::set<TreeItem*> unique;
        // set::insert returns false in .second for a repeat, so any node listed twice fails here.
        for (const auto& e : entries) QVERIFY(unique.insert(e.node).second);
        QVERIFY(entries.front().differentParent);
        QVERIFY(!ui.getAnyWidgetListByGridId("functions").empty());
        // The whole widgetNodes map from toJSON must equal the sample's own.
        QCOMPARE(ui.toJSON().at("widgetNodes"), readSample("house-map").at("widgetNodes"));
    }
};

QTEST_GUILESS_MAIN(TestTreeModel)
#include "test_tree_model.moc"
