// Linked grids in the page shell: a tap opens the page that stands for the node (its
// first child page, skipping grid-scenario buttons, else its own), an entry of a list walks
// the tree down to that page so Back retraces every level, and a linked grid stays usable
// whatever its conditions and the connection say.
#include "host/viewmodels/NavigationModel.h"
#include "model/tree/UserInterface.h"
#include "model/tree/VirtualWidgetNode.h"
#include "services/boot/Router.h"
#include "widgets/framework/DetailController.h"
#include "widgets/framework/PasswordGate.h"
#include "widgets/framework/RouterPageNavigation.h"
#include "widgets/framework/WidgetContainer.h"
#include "widgets/framework/WidgetTypeRegistry.h"

#include <QtTest>

using namespace veltra;

namespace {

json::object grid(std::string_view label, json::array children, json::object extra = {}) {
    json::object node{{"widgetConfig", {{"renderId", "LinkedGridWidget"}}},
                      {"config", {{"label", label}}},
                      {"children", std::move(children)}};
    for (const auto& m : extra) node[m.key()] = m.value();
    return node;
}

json::object lamp(std::string_view componentId) {
    return {{"widgetConfig", {{"renderId", "SwitchWidget"}, {"mode", "classic"}}},
            {"config", {{"label", "Lamp"}}},
            {"status", {{"componentId", componentId}}}};
}

json::object entry(std::string_view linkedNodeId) {
    return {{"type", "Virtual"}, {"linkedNodeId", linkedNodeId}, {"virtualizeBehavior", false}};
}

// Ground floor (rooms: a kitchen, a hall whose first child is a corner page), a terrace
// whose plan (a map) comes after its grid-scenario buttons, an empty page, a page disabled
// by its condition; a function list with entries linking to those pages.
json::object document() {
    json::object nodes{
        {"ambients", {{"children", json::array{"F", "T", "E", "X", "U"}}}},
        {"F", grid("Ground floor", {"K", "H"})},
        {"K", grid("Kitchen", {"S1"})},
        {"H", grid("Hall", {"C", "S2"})},
        {"C", grid("Corner", {"S3"})},
        {"T", grid("Terrace", {"T-scenes", "P"})},
        {"T-scenes", {{"widgetConfig", {{"renderId", "GridScenarioGroupWidget"}}},
                      {"config", {{"label", "Scenes"}}},
                      {"origin", UserInterface::gridScenarioOrigin}}},
        {"P", grid("Terrace plan", {"S4"}, {{"gridConfig", {{"type", "map"}}}})},
        {"E", grid("Empty", {})},
        {"X", grid("Storage", {"S5"}, {{"status", {{"disableWhen", {{"condition", true}}}}}})},
        {"functions", {{"children", json::array{"lists"}}}},
        {"lists", grid("Lists", {"VK", "VH", "VT"})},
        {"VK", entry("K")},
        {"VH", entry("H")},
        {"VT", entry("T")},
        {"U", {{"widgetConfig", {{"renderId", "UserScenarioWidget"}}}, {"status", {{"componentId", "CU"}}}}},
        {"S1", lamp("C1")}, {"S2", lamp("C2")}, {"S3", lamp("C3")}, {"S4", lamp("C4")}, {"S5", lamp("C5")},
    };
    return {{"config", {{"version", "4.13.1"}}}, {"widgetNodes", std::move(nodes)}, {"assets", json::object()}};
}

struct Rig {
    Rig() {
        registry.registerFamily(WidgetFamily::SwitchingLighting, {});
        ui.loadDocument(document(), DocumentSource::Cache);
        env.ui = &ui;
        env.registry = &registry;
        env.navigation = &navigation;
        env.detail = &detail;
        env.passwords = &passwords;
        env.connected = [this] { return connected; };
        nav.setTranslate([](const QString& key) { return key; });
        nav.setInterface(&ui);
        nav.setRouter(&router);
    }

    // The frame of a cell as the grid builds it: an entry frames the node it links to.
    std::unique_ptr<WidgetContainer> frame(const std::string& id) {
        TreeItem* item = nullptr;
        for (TreeItem* child : ui.getWidget("lists")->children())
            if (child->id() == id) item = child;
        if (auto* link = qobject_cast<VirtualWidgetNode*>(item)) {
            auto f = std::make_unique<WidgetContainer>(env, link->linkedNode());
            f->setVirtualNode(true);
            return f;
        }
        return std::make_unique<WidgetContainer>(env, ui.getWidget(id));
    }

    QStringList history() {
        QStringList back;
        for (QString path = router.path();; path = router.path()) {
            back << path;
            if (!nav.canGoBack()) break;
            nav.back();
        }
        return back;
    }

    static void tap(WidgetContainer& f) {
        f.press(1, 1);
        f.release(1, 1);
    }

    bool connected = true;
    UserInterface ui;
    WidgetTypeRegistry registry;
    Router router;
    RouterPageNavigation navigation{router};
    DetailController detail{&navigation};
    PasswordGate passwords{&ui};
    WidgetEnvironment env;
    NavigationModel nav;
};

}  // namespace

class TestLinkedGridNavigation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // start: the page shown before the tap (opened from /ambients); expected: the path
    // after it, then the pages Back leads through, one by one, until a root; before: the
    // history entry left before that root (each level was an entry Back went back over,
    // and the levels already in the history were not added again).
    void tapOpensThePageThatStandsForTheNode_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("before");
        const QString lists = QStringLiteral("/route/lists");
        const QString none = QStringLiteral("/");  // where the router starts
        QTest::newRow("room: its own page") << "/route/F" << "K" << QStringList{"/route/K", "/route/F", "/ambients"} << none;
        QTest::newRow("first child a page: that page")
            << "/route/F" << "H" << QStringList{"/route/C", "/route/H", "/route/F", "/ambients"} << none;
        QTest::newRow("grid-scenario buttons skipped: the map")
            << "/ambients" << "T" << QStringList{"/route/P", "/route/T", "/ambients"} << none;
        QTest::newRow("no children: its own page") << "/ambients" << "E" << QStringList{"/route/E", "/ambients"} << none;
        QTest::newRow("disabled by its condition: still opens")
            << "/ambients" << "X" << QStringList{"/route/X", "/ambients"} << none;
        // An entry walks from the tree root, so Back retraces the rooms, then the list.
        QTest::newRow("entry: walks every level")
            << lists << "VK" << QStringList{"/route/K", "/route/F", "/ambients"} << lists;
        QTest::newRow("entry: walks into the page that stands for it")
            << lists << "VH" << QStringList{"/route/C", "/route/H", "/route/F", "/ambients"} << lists;
        QTest::newRow("entry: down to the map")
            << lists << "VT" << QStringList{"/route/P", "/route/T", "/ambients"} << lists;
        QTest::newRow("entry on a level of its path: only the levels below")
            << "/route/F" << "VK" << QStringList{"/route/K", "/route/F", "/ambients"} << none;
    }
    void tapOpensThePageThatStandsForTheNode() {
        QFETCH(QString, start);
        QFETCH(QString, cell);
        QFETCH(QStringList, expected);
        QFETCH(QString, before);
        Rig rig;
        rig.router.navigate(QStringLiteral("/ambients"));
        if (start != QLatin1String("/ambients")) rig.router.navigate(start);
        auto f = rig.frame(cell.toStdString());
        QCOMPARE(f->defaultAction(), WidgetContainer::DefaultAction::Navigate);
        QSignalSpy navigated(f.get(), &WidgetContainer::navigated);
        Rig::tap(*f);
        QCOMPARE(navigated.count(), 1);
        QCOMPARE(rig.history(), expected);
        QCOMPARE(rig.router.previousPath(), before);
    }

    // The walk adds one history entry per level below the page shown; while a user
    // scenario is being recorded it replaces the page shown with the target instead.
    void walkAddsOneEntryPerLevel() {
        Rig rig;
        rig.router.navigate(QStringLiteral("/route/lists"));
        auto f = rig.frame("VH");
        Rig::tap(*f);
        QCOMPARE(rig.router.path(), QStringLiteral("/route/C"));
        rig.router.back();
        QCOMPARE(rig.router.path(), QStringLiteral("/route/H"));
        rig.router.back();
        QCOMPARE(rig.router.path(), QStringLiteral("/route/F"));
        rig.router.back();
        QCOMPARE(rig.router.path(), QStringLiteral("/ambients"));
        rig.router.back();
        QCOMPARE(rig.router.path(), QStringLiteral("/route/lists"));

        Rig recording;
        recording.router.navigate(QStringLiteral("/route/lists"));
        QVERIFY(recording.ui.enableUserScenarioRecording(recording.ui.getWidget("S1"), recording.ui.getWidget("lists")));
        auto g = recording.frame("VK");
        Rig::tap(*g);
        QCOMPARE(recording.router.path(), QStringLiteral("/route/K"));
        QCOMPARE(recording.router.previousPath(), QStringLiteral("/"));
    }

    // Never greyed, never blocked (not even while disconnected or by its condition), no
    // behaviour; where navigation is not allowed a tap does nothing.
    void linkedGridStaysUsable() {
        Rig rig;
        rig.connected = false;
        for (const char* id : {"K", "X", "E"}) {
            auto f = rig.frame(id);
            const CellStatus status = f->status();
            QVERIFY2(!status.greyed && !status.inputBlocked && f->isEnabled(), id);
            QVERIFY2(!rig.ui.getWidget(id)->behavior(), id);
        }
        auto entryFrame = rig.frame("VK");
        QVERIFY(entryFrame->isEnabled());

        rig.router.navigate(QStringLiteral("/ambients"));
        auto off = rig.frame("K");
        off->setAllowNavigation(false);
        QVERIFY(off->defaultAction() != WidgetContainer::DefaultAction::Navigate);
        Rig::tap(*off);
        QCOMPARE(rig.router.path(), QStringLiteral("/ambients"));
    }
};

QTEST_GUILESS_MAIN(TestLinkedGridNavigation)
#include "test_linked_grid_navigation.moc"
