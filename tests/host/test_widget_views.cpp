// The grid page and the lighting cells and details: every cell view and every detail view
// loads offscreen over a view model of its class without a QML error or warning, in every
// render mode; a tap on a switch cell's frame writes the switch through its view model and
// behaviour, and the function list's entry for it shows the write too; arrow keys move
// the focus through the packed cells.
#include "host/viewmodels/GridModel.h"
#include "host/viewmodels/RegisterViewModels.h"
#include "model/tree/UserInterface.h"
#include "widgets/framework/DetailController.h"
#include "widgets/framework/PageNavigation.h"
#include "widgets/framework/PasswordGate.h"
#include "widgets/framework/WidgetTypeRegistry.h"
#include "widgets/lighting/LightingTypes.h"
#include "widgets/support/FakeComponentServices.h"
#include "tests/host/support/ViewFixtures.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QtTest>

#include <memory>

using namespace veltra;
using veltra::test::BlankIcons;
using veltra::test::NoNavigation;
using veltra::test::FakeComponentServices;

namespace {

// Builds a document of lighting nodes and loads it into a UserInterface backed by fake component
// services. GridModel grids of that document are then shown in a QML GridPage window to check cell
// and detail views, taps, render modes, scroll keeping and key focus. Rig owns the model side, and
// its members are declared so each one is built after the objects it points to. PageWindow owns
// the QML side and finds cells by the objectName "cell:" plus the node id. Cell items may not
// exist right after exposure, so tests poll for them with QTRY. Warnings collect in g_messages,
// which a test clears before building its window.
QStringList g_messages;

void captureMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) g_messages << message;
}

// A lighting cell node: renderId picks the view family and the status componentId is the id its
// writes carry. For example, widget("SwitchWidget", "C-sw", "Lamp") is the node whose taps the
// tests expect as writes to "C-sw".
json::object widget(std::string_view renderId, std::string_view componentId, std::string_view label) {
    return {{"widgetConfig", {{"renderId", renderId}, {"mode", "cell"}}},
            {"config", {{"label", label}, {"icon", "bulb"}}},
            {"status", {{"componentId", componentId}}}};
}

// One grid with a node of every lighting type and one of a type without its own cell.
json::object document() {
    // "ambients" lists the three grids: G is the room, F the function list and H the page of
    // modes. G's seven children are the seven rows gridModelDescribesCells counts.
    json::object nodes{
        {"ambients", {{"config", {{"label", "Home"}}}, {"children", json::array{"G", "F", "H"}}}},
        {"G",
         {{"config", {{"label", "Living room"}}},
          {"children", json::array{"sw", "pu", "di", "rgb", "wh", "rako", "other"}}}},
        {"sw", widget("SwitchWidget", "C-sw", "Lamp")},
        {"pu", widget("PulseWidget", "C-pu", "Bell")},
        {"di", widget("DimmerWidget", "C-di", "Spots")},
        {"rgb", widget("RgbLightWidget", "C-rgb", "Strip")},
        {"wh", widget("WhiteLightWidget", "C-wh", "Desk")},
        {"rako", widget("RakoRoomWidget", "C-rako", "Lounge")},
        {"other", widget("ScenarioWidget", "C-other", "Evening")},
        // The function list linking to the room's lamp.
        {"F", {{"config", {{"label", "Lighting"}}}, {"children", json::array{"v-sw"}}}},
        {"v-sw", {{"type", "Virtual"}, {"linkedNodeId", "sw"}, {"virtualizeBehavior", false}}},
        // A page of links, a placeholder, classic and minimal cells and a type never drawn.
        {"H",
         {{"config", {{"label", "Home"}}},
          {"gridConfig", {{"columns", 2}}},
          {"children", json::array{"link", "ph", "cl", "mi", "lb", "nothing"}}}},
        {"link",
         {{"widgetConfig", {{"renderId", "LinkedGridWidget"}}},
          {"config",
           {{"label", "Garden"},
            {"icons", {{"DEFAULT", {{"id", "garden"}, {"color", {{"R", 20}, {"G", 160}, {"B", 60}, {"A", 1}, {"enabled", true}}}}}}}}},
          {"children", json::array{"gsw"}}}},
        {"gsw", widget("SwitchWidget", "C-gsw", "Pump")},
        {"ph",
         {{"type", "Virtual"},
          {"linkedNodeId", "gone"},
          {"virtualizeBehavior", false},
          {"behavior", {{"component", {{"componentId", "C-gone"}}}}}}},
        {"cl", {{"widgetConfig", {{"renderId", "DimmerWidget"}, {"mode", "classic"}}},
                {"config", {{"label", "Porch"}, {"icon", "bulb"}}},
                {"status", {{"componentId", "C-cl"}}},
                {"size", {{"fullWidth", true}}}}},
        {"mi", {{"widgetConfig", {{"renderId", "PulseWidget"}, {"mode", "minimal"}}},
                {"config", {{"label", "Bell"}, {"icon", "bell"}}},
                {"status", {{"componentId", "C-mi"}}}}},
        {"lb", {{"widgetConfig", {{"renderId", "SwitchWidget"}, {"mode", "label"}}},
                {"config", {{"label", "Fan"}, {"icon", "fan"}}},
                {"status", {{"componentId", "C-lb"}}}}},
        {"nothing", {{"widgetConfig", {{"renderId", "DefaultWidget"}}}, {"config", {{"label", "Nothing"}}}}},
    };
    return {{"config", {{"version", "4.13.1"}}}, {"widgetNodes", std::move(nodes)}, {"assets", json::object()}};
}

struct Rig {
    // Defaults to the room grid G; everyModeLoadsCleanly passes H.
    explicit Rig(const QString& gridId = QStringLiteral("G")) {
        // The lighting types are registered before the document loads, so the factory handed to
        // the ui can build behaviours for these nodes.
        lighting::registerLightingWidgets(registry);
        ui.setServices(&services);
        ui.setBehaviourFactory(registry.behaviourFactory());
        // Loaded only after services and the behaviour factory are set, so each node's behaviour
        // is built with them.
        ui.loadDocument(document(), DocumentSource::Cache);
        // The switch has its server value, so its cell takes input.
        if (WidgetNode* node = ui.getWidget("sw")) {
            StateRecord state;
            state.value = false;
            state.timestamp = veltra::clock().nowMs();
            // The switch starts at false with a current time, so the first tap writes true and the
            // second writes false.
            node->behavior()->writeData(state, false, true);
        }
        // Set last, once the document and the switch value are in place.
        grid.setGrid(gridId);
    }

    FakeComponentServices services;
    WidgetTypeRegistry registry;
    UserInterface ui;
    NoNavigation navigation;
    // detail and passwords keep pointers to navigation and ui, so those members must be declared
    // above them.
    DetailController detail{&navigation};
    PasswordGate passwords{&ui};
    // Built from the other members through WidgetEnvironment; declared last, so it is built after
    // them and destroyed before them.
    GridModel grid{WidgetEnvironment{&ui, &registry, &navigation, &detail, &passwords, {}}};
};

// The grid page in a window, the views from the application's QML module.
struct PageWindow {
    // showTimestamps is spliced into the QML text as a literal; everyModeLoadsCleanly passes true
    // to check the classic timestamp text.
    explicit PageWindow(GridModel* grid, bool showTimestamps = false) {
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.addImageProvider(QStringLiteral("assets"), new BlankIcons);
        // Must be set before create(), because GridPage binds grid: testGrid.
        engine.rootContext()->setContextProperty(QStringLiteral("testGrid"), grid);
        component = std::make_unique<QQmlComponent>(&engine);
        component->setData("import QtQuick\nimport Veltra\n"
                           "Window { width: 900; height: 700; visible: true\n"
                           "  property alias page: page\n"
                           "  GridPage { id: page; anchors.fill: parent; grid: testGrid; showTimestamps: "
                           + QByteArray(showTimestamps ? "true" : "false") + " }\n"
                           "}\n",
                           QUrl(QStringLiteral("qrc:/Veltra/test/Wrapper.qml")));
        // create() can return null; window then stays null, and the tests check it together with
        // the component's error text.
        root.reset(component->create());
        window = qobject_cast<QQuickWindow*>(root.get());
    }
    QQuickItem* page() const { return root->property("page").value<QQuickItem*>(); }
    // Delegates are visual children only, so the search walks the item tree.
    QQuickItem* frame(const QString& nodeId) const { return findItem(page(), QStringLiteral("cell:") + nodeId); }
    // Depth-first over childItems, returning the first item whose objectName matches; a null start
    // gives null.
    static QQuickItem* findItem(QQuickItem* item, const QString& name) {
        if (!item) return nullptr;
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findItem(child, name)) return found;
        return nullptr;
    }
    // The frame exposes its loaded cell through cellItem. This is null while either one is not yet
    // created, which is why tests poll it with QTRY.
    QObject* cellItem(const QString& nodeId) const {
        QQuickItem* f = frame(nodeId);
        return f ? f->property("cellItem").value<QObject*>() : nullptr;
    }
    // Reached through GridPage's detailPanel; it is null until the DetailController opens a
    // detail.
    QObject* detailItem() const {
        auto* panel = page()->property("detailPanel").value<QObject*>();
        return panel ? panel->property("detailItem").value<QObject*>() : nullptr;
    }

    // Declared first, so the window pointer, root and component are gone before the engine is
    // destroyed.
    QQmlEngine engine;
    std::unique_ptr<QQmlComponent> component;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;
};

// Linear search over the model rows by NodeIdRole; it gives -1 when the node is not in the current
// grid.
int rowOf(const GridModel& grid, const QString& nodeId) {
    for (int row = 0; row < grid.rowCount(); ++row)
        if (grid.data(grid.index(row), GridModel::NodeIdRole).toString() == nodeId) return row;
    return -1;
}

}  // namespace

class TestWidgetViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        registerViewModels();
        qInstallMessageHandler(captureMessages);
    }
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }
    // Flushes objects queued with deleteLater after every test function, so they are freed before
    // the next Rig and window are built.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void gridModelDescribesCells_data() {
        QTest::addColumn<QString>("nodeId");
        QTest::addColumn<QString>("cellView");
        QTest::addColumn<QString>("viewModelClass");
        QTest::addColumn<QString>("detailView");
        // Colour and white lights share LightCell and LightViewModel. A family without its own
        // views falls back to GenericCell, with an empty view-model class and no detail view.
        QTest::newRow("switch") << "sw" << "cells/SwitchCell.qml" << "veltra::lighting::SwitchViewModel"
                                << "details/SwitchDetail.qml";
        QTest::newRow("pulse") << "pu" << "cells/PulseCell.qml" << "veltra::lighting::PulseViewModel"
                               << "details/PulseDetail.qml";
        QTest::newRow("dimmer") << "di" << "cells/DimmerCell.qml" << "veltra::lighting::DimmerViewModel"
                                << "details/DimmerDetail.qml";
        QTest::newRow("colour light") << "rgb" << "cells/LightCell.qml" << "veltra::lighting::LightViewModel"
                                      << "details/LightDetail.qml";
        QTest::newRow("white light") << "wh" << "cells/LightCell.qml" << "veltra::lighting::LightViewModel"
                                     << "details/LightDetail.qml";
        QTest::newRow("rako room") << "rako" << "cells/RakoRoomCell.qml" << "veltra::lighting::RakoRoomViewModel"
                                   << "details/RakoRoomDetail.qml";
        QTest::newRow("family not built") << "other" << "cells/GenericCell.qml" << "" << "";
    }
    void gridModelDescribesCells() {
        QFETCH(QString, nodeId);
        QFETCH(QString, cellView);
        QFETCH(QString, viewModelClass);
        QFETCH(QString, detailView);
        Rig rig;
        QCOMPARE(rig.grid.label(), QStringLiteral("Living room"));
        // All seven children of G have a row, including "other".
        QCOMPARE(rig.grid.rowCount(), 7);
        QVERIFY(rig.grid.columns() >= 1);
        const int row = rowOf(rig.grid, nodeId);
        QVERIFY(row >= 0);
        const QModelIndex at = rig.grid.index(row);
        QCOMPARE(rig.grid.data(at, GridModel::CellViewRole).toString(), cellView);
        QCOMPARE(rig.grid.data(at, GridModel::DetailViewRole).toString(), detailView);
        // Every G cell was built with the icon "bulb".
        QCOMPARE(rig.grid.data(at, GridModel::IconRole).toString(), QStringLiteral("bulb"));
        auto* viewModel = rig.grid.data(at, GridModel::ViewModelRole).value<QObject*>();
        // The class names are compared as strings, so an empty expected name stands for a null
        // view model.
        QCOMPARE(viewModel ? QString::fromLatin1(viewModel->metaObject()->className()) : QString(), viewModelClass);
        // Every row, the generic one included, carries a container object.
        QVERIFY(rig.grid.data(at, GridModel::ContainerRole).value<QObject*>());
    }

    void cellAndDetailLoadCleanly_data() {
        QTest::addColumn<QString>("nodeId");
        for (const char* id : {"sw", "pu", "di", "rgb", "wh", "rako", "other"}) QTest::newRow(id) << QString::fromLatin1(id);
    }
    void cellAndDetailLoadCleanly() {
        QFETCH(QString, nodeId);
        Rig rig;
        g_messages.clear();
        PageWindow view(&rig.grid);
        QVERIFY2(view.window, qPrintable(view.component->errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(view.window));
        // The failure text tells whether the frame exists, separating a missing frame from a frame
        // with no cell, and adds any warnings.
        QTRY_VERIFY2(view.cellItem(nodeId), qPrintable(QStringLiteral("frame %1; ").arg(view.frame(nodeId) != nullptr)
                                                        + g_messages.join(QLatin1Char('\n'))));
        // Only rows with a detail view open one; "other" has none.
        const QString detailView = rig.grid.cell(nodeId).value(QStringLiteral("detailView")).toString();
        if (!detailView.isEmpty()) {
            // Opened through the DetailController rather than by a tap; the panel's detail must
            // then show the same label as the grid's cell map.
            QVERIFY(rig.detail.open(rig.ui.getWidget(nodeId.toStdString())));
            QTRY_VERIFY(view.detailItem());
            QCOMPARE(view.detailItem()->property("label").toString(),
                     rig.grid.cell(nodeId).value(QStringLiteral("label")).toString());
        }
        // Gives animations time to settle before one render and the warning check.
        QTest::qWait(100);
        QVERIFY(!view.window->grabWindow().isNull());
        QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join(QLatin1Char('\n'))));
    }

    void tapOnSwitchCellWritesTheSwitch() {
        Rig rig;
        PageWindow view(&rig.grid);
        QVERIFY(view.window);
        QVERIFY(QTest::qWaitForWindowExposed(view.window));
        QTRY_VERIFY(view.cellItem(QStringLiteral("sw")));
        QQuickItem* frame = view.frame(QStringLiteral("sw"));
        // mouseClick on the window takes window positions, so the frame's centre is mapped to
        // scene coordinates first.
        const QPoint centre = frame->mapToScene(QPointF(frame->width() / 2, frame->height() / 2)).toPoint();

        QTest::mouseClick(view.window, Qt::LeftButton, {}, centre);
        // Exactly one write, to C-sw with value true, because the Rig left the switch at false.
        QTRY_COMPARE(rig.services.writes.size(), size_t(1));
        QCOMPARE(rig.services.writes[0].id, std::string("C-sw"));
        QCOMPARE(rig.services.writes[0].fields.at("value"), json::value(true));
        QVERIFY(view.cellItem(QStringLiteral("sw"))->property("on").toBool());
        // A tap on a switch cell acts on the switch and does not open the detail.
        QVERIFY(!rig.detail.isOpen());

        // The write refreshed the cell (the model hands its container again): the next tap
        // still runs the cell's action once, not once per refresh.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        QTest::mouseClick(view.window, Qt::LeftButton, {}, centre);
        QTRY_COMPARE(rig.services.writes.size(), size_t(2));
        QCOMPARE(rig.services.writes[1].fields.at("value"), json::value(false));
        // Waits, then checks the count again, so a second action run by the refreshed cell would
        // show up as a third write.
        QTest::qWait(50);
        QCOMPARE(rig.services.writes.size(), size_t(2));
        QVERIFY(!view.cellItem(QStringLiteral("sw"))->property("on").toBool());
    }

    void writeThroughTheListShowsInTheRoom() {
        Rig room;
        // A second GridModel over the same ui shows grid F, whose v-sw is a virtual link to sw
        // with virtualizeBehavior false.
        GridModel list{WidgetEnvironment{&room.ui, &room.registry, &room.navigation, &room.detail, &room.passwords, {}}};
        list.setGrid(QStringLiteral("F"));
        PageWindow roomView(&room.grid);
        PageWindow listView(&list);
        QVERIFY(QTest::qWaitForWindowExposed(roomView.window));
        QVERIFY(QTest::qWaitForWindowExposed(listView.window));
        QTRY_VERIFY(roomView.cellItem(QStringLiteral("sw")));
        QTRY_VERIFY(listView.cellItem(QStringLiteral("v-sw")));
        // The linked cell shows the label of the node it links to, "Lamp".
        QCOMPARE(listView.cellItem(QStringLiteral("v-sw"))->property("label").toString(), QStringLiteral("Lamp"));

        QQuickItem* frame = listView.frame(QStringLiteral("v-sw"));
        QTest::mouseClick(listView.window, Qt::LeftButton, {},
                          frame->mapToScene(QPointF(frame->width() / 2, frame->height() / 2)).toPoint());
        // The write reaches the room's services with sw's component id, and both windows then show
        // the switch on.
        QTRY_COMPARE(room.services.writes.size(), size_t(1));
        QCOMPARE(room.services.writes[0].id, std::string("C-sw"));
        QVERIFY(listView.cellItem(QStringLiteral("v-sw"))->property("on").toBool());
        QVERIFY(roomView.cellItem(QStringLiteral("sw"))->property("on").toBool());
    }

    void everyModeLoadsCleanly() {
        Rig rig(QStringLiteral("H"));
        g_messages.clear();
        // Timestamps are on, so the classic cell fills timestampText.
        PageWindow view(&rig.grid, true);
        QVERIFY2(view.window, qPrintable(view.component->errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(view.window));
        for (const char* id : {"link", "ph", "cl", "mi", "lb"})
            QTRY_VERIFY2(view.cellItem(QString::fromLatin1(id)), id);
        // A type without a widget view gets no frame at all.
        QVERIFY(!view.frame(QStringLiteral("nothing")));
        QCOMPARE(view.cellItem(QStringLiteral("cl"))->property("mode").toString(), QStringLiteral("classic"));
        QCOMPARE(view.cellItem(QStringLiteral("mi"))->property("mode").toString(), QStringLiteral("minimal"));
        // The placeholder ph links to the absent node "gone" and is drawn in label mode.
        QCOMPARE(view.cellItem(QStringLiteral("ph"))->property("mode").toString(), QStringLiteral("label"));
        // The DEFAULT icon colour R 20, G 160, B 60 with A 1 reads back as #ff14a03c: alpha ff,
        // then 14, a0 and 3c in hex.
        QCOMPARE(view.cellItem(QStringLiteral("link"))->property("iconColor").toString(), QStringLiteral("#ff14a03c"));
        // Classic rows show the time since the last change; there has been none.
        QCOMPARE(view.cellItem(QStringLiteral("cl"))->property("timestampText").toString(),
                 QStringLiteral("-- : -- : --"));
        QCOMPARE(view.cellItem(QStringLiteral("mi"))->property("timestampText").toString(), QString());
        // The full-width row spans both columns.
        QVERIFY(view.frame(QStringLiteral("cl"))->width() > view.frame(QStringLiteral("link"))->width() * 1.5);
        // Cells without a server value are greyed; links are not.
        QVERIFY(view.frame(QStringLiteral("cl"))->opacity() < 0.75);
        QCOMPARE(view.frame(QStringLiteral("link"))->opacity(), 1.0);
        QTest::qWait(100);
        QVERIFY(!view.window->grabWindow().isNull());
        QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join(QLatin1Char('\n'))));
    }

    void reloadKeepsTheScrollPositionAndAnotherGridStartsAtTheTop() {
        Rig rig;
        PageWindow view(&rig.grid);
        QVERIFY(QTest::qWaitForWindowExposed(view.window));
        // A window 200 px high makes G's content more than 50 px taller than the view, so contentY
        // can move.
        view.window->resize(900, 200);
        auto* flick = view.page()->property("flickable").value<QQuickItem*>();
        QTRY_VERIFY(flick->property("contentHeight").toDouble() > flick->height() + 50);
        flick->setProperty("contentY", 50.0);
        // Setting the same grid again is a reload and keeps contentY; this is checked at once,
        // with no wait.
        rig.grid.setGrid(QStringLiteral("G"));
        QCOMPARE(flick->property("contentY").toDouble(), 50.0);
        QTRY_VERIFY(view.cellItem(QStringLiteral("sw")));
        // A different grid starts again at the top.
        rig.grid.setGrid(QStringLiteral("H"));
        QCOMPARE(flick->property("contentY").toDouble(), 0.0);
    }

    void arrowKeysMoveThroughTheCells() {
        Rig rig;
        PageWindow view(&rig.grid);
        QVERIFY(QTest::qWaitForWindowExposed(view.window));
        QTRY_VERIFY(view.cellItem(QStringLiteral("sw")));
        view.frame(QStringLiteral("sw"))->forceActiveFocus();
        QTRY_VERIFY(view.frame(QStringLiteral("sw"))->hasActiveFocus());
        QTest::keyClick(view.window, Qt::Key_Right);
        // Right moves to the next cell in model order, from sw to pu. End goes to the last cell,
        // "other", and Home goes back to the first.
        QVERIFY(view.frame(QStringLiteral("pu"))->hasActiveFocus());
        QTest::keyClick(view.window, Qt::Key_End);
        QVERIFY(view.frame(QStringLiteral("other"))->hasActiveFocus());
        QTest::keyClick(view.window, Qt::Key_Home);
        QVERIFY(view.frame(QStringLiteral("sw"))->hasActiveFocus());
        QTest::keyClick(view.window, Qt::Key_Down);
        // Down only has to leave sw, because the cell below depends on the column count.
        QVERIFY(!view.frame(QStringLiteral("sw"))->hasActiveFocus());
        // Space acts on the focused cell like a tap.
        QTest::keyClick(view.window, Qt::Key_Home);
        // Space on the focused sw runs its action once, as a tap would.
        QTest::keyClick(view.window, Qt::Key_Space);
        QTRY_COMPARE(rig.services.writes.size(), size_t(1));
    }
};

QTEST_MAIN(TestWidgetViews)
#include "test_widget_views.moc"
