// Grid pages without views: the packing of spans into columns, the responsive column
// count, keyboard moves through the packed cells, the last-change text, and the cells a
// GridModel builds: which nodes are drawn and how, virtual entries showing (and sharing
// the behaviour of) the node they link to, and status conditions followed live.
#include "host/viewmodels/GridLayout.h"
#include "host/viewmodels/GridModel.h"
#include "host/viewmodels/GridPageCells.h"
#include "host/viewmodels/GridTicker.h"
#include "model/tree/UserInterface.h"
#include "widgets/framework/WidgetTypeRegistry.h"
#include "widgets/lighting/LightingTypes.h"
#include "widgets/support/FakeComponentServices.h"

#include <QtTest>

using namespace veltra;
using veltra::test::FakeComponentServices;

// QFETCH and QTest::addColumn need the span and rect vectors registered as metatypes before they
// can be carried as test-data columns.
Q_DECLARE_METATYPE(std::vector<veltra::GridSpan>)
Q_DECLARE_METATYPE(std::vector<veltra::GridRect>)

namespace {

// Builds a device node: the given componentId always replaces any componentId in the passed
// status, the icon is always "bulb", and keys in extra are copied last, so an extra "status",
// "config" or "widgetConfig" replaces the built one.
json::object widget(std::string_view renderId, std::string_view componentId, std::string_view label,
                    json::object status = {}, json::object extra = {}) {
    status["componentId"] = componentId;
    json::object node{{"widgetConfig", {{"renderId", renderId}}},
                      {"config", {{"label", label}, {"icon", "bulb"}}},
                      {"status", std::move(status)}};
    for (auto& [key, value] : extra) node[key] = value;
    return node;
}

// A virtual entry pointing at another node by id; the tests below show such an entry taking its
// label, cell view, hidden state and behaviour from the node it names.
json::object link(std::string_view linkedNodeId) {
    return {{"type", "Virtual"}, {"linkedNodeId", linkedNodeId}, {"virtualizeBehavior", false}};
}

// A room with a switch, its function list linking to it, and a home page of links.
json::object document() {
    // The room holds five children in this order, which fixes the model rows the tests expect;
    // cond hides when C-sw is true and blinks when C-porch is true, v-missing links to a node id
    // that is not in the document and carries its own behaviour on C-gone, and gardenSw is reached
    // only through toRoom, not from home.
    json::object nodes{
        {"ambients", {{"children", json::array{"room", "home"}}}},
        {"room",
         {{"widgetConfig", {{"renderId", "LinkedGridWidget"}}},
          {"config", {{"label", "Kitchen"}}},
          {"gridConfig", {{"columns", 2}, {"childrenAspectRatio", {{"width", 5}, {"height", 4}}}}},
          {"children", json::array{"sw", "dim", "hiddenSw", "cond", "other"}}}},
        {"sw", widget("SwitchWidget", "C-sw", "Lamp", {}, {{"size", {{"width", 2}}}})},
        {"dim", widget("DimmerWidget", "C-dim", "Spots")},
        {"hiddenSw", widget("SwitchWidget", "C-hidden", "Hidden lamp", {{"hidden", true}})},
        {"cond", widget("SwitchWidget", "C-cond", "Fan",
                        {{"hideWhen", {{"componentId", "C-sw"}, {"condition", true}}},
                         {"blinkWhen", {{"componentId", "C-porch"}, {"condition", true}}}})},
        {"other", widget("ShutterWidget", "C-sh", "Blind")},
        {"lights",
         {{"config", {{"label", "Lights"}}},
          {"widgetConfig", {{"renderId", "LinkedGridWidget"}}},
          {"gridConfig", {{"columns", 1}, {"childrenAspectRatio", {{"width", 4}, {"height", 1}}}}},
          {"children", json::array{"v-sw", "v-hidden", "v-missing"}}}},
        {"v-sw", link("sw")},
        {"v-hidden", link("hiddenSw")},
        {"v-missing",
         {{"type", "Virtual"},
          {"linkedNodeId", "gone"},
          {"virtualizeBehavior", false},
          {"behavior", {{"component", {{"componentId", "C-gone"}}}}}}},
        {"home",
         {{"config", {{"label", "Home"}}},
          {"widgetConfig", {{"renderId", "LinkedGridWidget"}}},
          {"children", json::array{"toRoom", "plain", "unknown", "classicSw", "label"}}}},
        {"toRoom",
         {{"widgetConfig", {{"renderId", "LinkedGridWidget"}}},
          {"config", {{"label", "Garden"}}},
          {"status", {{"disableWhen", {{"componentId", ""}, {"condition", true}}}}},
          {"children", json::array{"gardenSw"}}}},
        {"gardenSw", widget("SwitchWidget", "C-garden", "Pump")},
        {"plain", {{"widgetConfig", {{"renderId", "DefaultWidget"}}}, {"config", {{"label", "Nothing"}}}}},
        {"unknown", {{"widgetConfig", {{"renderId", "NoSuchWidget"}}}, {"config", {{"label", "Future"}}}}},
        {"classicSw",
         {{"widgetConfig", {{"renderId", "SwitchWidget"}, {"mode", "classic"}}},
          {"config", {{"label", "Porch"}}},
          {"status", {{"componentId", "C-porch"}}}}},
        {"label", {{"widgetConfig", {{"renderId", "LabelWidget"}, {"mode", "minimal"}}}, {"config", {{"label", "Note"}}}}},
        {"functions", {{"children", json::array{"lights"}}}},
    };
    return {{"config", {{"version", "4.13.1"}}}, {"widgetNodes", std::move(nodes)}, {"assets", json::object()}};
}

// Members are built in declaration order, so services, registry and ui exist before grid takes
// their addresses and are destroyed after it; the constructor body then loads the document and
// seeds values.
struct Rig {
    Rig() {
        // The lighting widgets are registered and the services and behaviour factory set before
        // the document is loaded.
        lighting::registerLightingWidgets(registry);
        ui.setServices(&services);
        ui.setBehaviourFactory(registry.behaviourFactory());
        ui.loadDocument(document(), DocumentSource::Cache);
        // Seeds every component the cells read with false; C-dim is then overwritten with a dimmer
        // record. C-sh, C-garden and C-gone get no value here.
        for (const char* id : {"C-sw", "C-dim", "C-hidden", "C-cond", "C-porch"}) serverValue(id, false);
        serverValue("C-dim", json::object{{"switchValue", false}, {"value", 0}});
    }
    // Pushes a state stamped with the current clock time into the behaviour for the component id;
    // the id must belong to a behaviour the loaded document created.
    void serverValue(const char* componentId, json::value value) {
        StateRecord state;
        state.value = std::move(value);
        state.timestamp = veltra::clock().nowMs();
        ui.getWidgetBehaviorByComponentId(componentId)->writeData(state, false, true);
    }
    // Linear search of the model rows by node id; returns -1 when the grid does not hold that
    // node, so callers check it before trusting role().
    int row(const QString& nodeId) const {
        for (int r = 0; r < grid.rowCount(); ++r)
            if (grid.data(grid.index(r), GridModel::NodeIdRole).toString() == nodeId) return r;
        return -1;
    }
    // Passes the row found by row() straight to index(); callers that need a real answer first
    // verify the row is not -1.
    QVariant role(const QString& nodeId, int role) const { return grid.data(grid.index(row(nodeId)), role); }

    FakeComponentServices services;
    WidgetTypeRegistry registry;
    UserInterface ui;
    // The environment holds only the interface and registry; the three null pointers and the empty
    // last field are left unset for these tests.
    GridModel grid{WidgetEnvironment{&ui, &registry, nullptr, nullptr, nullptr, {}}};
};

}  // namespace

// Data-driven tests of the free layout functions first, then GridModel and GridPageCells driven
// through a fresh Rig per test.
class TestGridLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Spans are width, height, fullWidth and rects are x, y, width, height; a default span is one
    // by one.
    void packing_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<std::vector<GridSpan>>("spans");
        QTest::addColumn<std::vector<GridRect>>("rects");
        using S = GridSpan;
        using R = GridRect;
        QTest::newRow("one column stacks") << 1 << std::vector<S>{{}, {}, {}}
                                           << std::vector<R>{{0, 0, 1, 1}, {0, 1, 1, 1}, {0, 2, 1, 1}};
        QTest::newRow("rows fill left to right") << 3 << std::vector<S>{{}, {}, {}, {}}
                                                 << std::vector<R>{{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}, {0, 1, 1, 1}};
        // Three columns: the first two cells take x 0 and 1, the two-wide cell needs two columns
        // but only x 2 is left, so it drops to row 1 at x 0 and the next cell fills x 2 on that
        // row.
        QTest::newRow("wide cell that does not fit starts a row")
            << 3 << std::vector<S>{{}, {}, {2, 1, false}, {}}
            << std::vector<R>{{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 2, 1}, {2, 1, 1, 1}};
        QTest::newRow("full width takes the whole row")
            << 3 << std::vector<S>{{}, {1, 1, true}, {}}
            << std::vector<R>{{0, 0, 1, 1}, {0, 1, 3, 1}, {0, 2, 1, 1}};
        QTest::newRow("full width with height") << 2 << std::vector<S>{{1, 2, true}, {}}
                                                << std::vector<R>{{0, 0, 2, 2}, {0, 2, 1, 1}};
        // The two-tall cell occupies column 0 on rows 0 and 1, so the next two cells go to column
        // 1 on those rows and the fourth lands at (0,2).
        QTest::newRow("tall cell keeps its column taken")
            << 2 << std::vector<S>{{1, 2, false}, {}, {}, {}}
            << std::vector<R>{{0, 0, 1, 2}, {1, 0, 1, 1}, {1, 1, 1, 1}, {0, 2, 1, 1}};
        QTest::newRow("too wide is cut to the grid") << 2 << std::vector<S>{{5, 1, false}, {}}
                                                     << std::vector<R>{{0, 0, 2, 1}, {0, 1, 1, 1}};
        // The second two-wide cell cannot fit at x 2 and moves down; the third cell then goes
        // after it at (2,1), leaving (2,0) empty because packing never goes back to earlier rows.
        QTest::newRow("holes before the cursor stay empty")
            << 3 << std::vector<S>{{2, 1, false}, {2, 1, false}, {}}
            << std::vector<R>{{0, 0, 2, 1}, {0, 1, 2, 1}, {2, 1, 1, 1}};
        // A column count of 0 is treated as 1, and the three-wide span is then cut to that single
        // column.
        QTest::newRow("no columns reads as one") << 0 << std::vector<S>{{3, 1, false}}
                                                 << std::vector<R>{{0, 0, 1, 1}};
        QTest::newRow("empty") << 4 << std::vector<S>{} << std::vector<R>{};
    }
    void packing() {
        QFETCH(int, columns);
        QFETCH(std::vector<GridSpan>, spans);
        QFETCH(std::vector<GridRect>, rects);
        // The packed list must keep one rect per span in input order; the failure message prints
        // the cell's position and size.
        const std::vector<GridRect> packed = packGrid(columns, spans);
        QCOMPARE(packed.size(), rects.size());
        for (size_t i = 0; i < rects.size(); ++i) {
            const GridRect& p = packed[i];
            QVERIFY2(p == rects[i], qPrintable(QStringLiteral("cell %1 at %2,%3 %4x%5")
                                                   .arg(i).arg(p.x).arg(p.y).arg(p.width).arg(p.height)));
        }
    }

    // Anything that is not a usable number or boolean falls back to the default: a string width, a
    // negative height and a string fullWidth all give 1, 1, false; 2.7 is truncated to 2.
    void spansFromSizeRecords_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("fullWidth");
        QTest::newRow("defaults") << "{}" << 1 << 1 << false;
        QTest::newRow("spans") << R"({"width":2,"height":3,"fullWidth":true})" << 2 << 3 << true;
        QTest::newRow("unreadable") << R"({"width":"wide","height":-4,"fullWidth":"yes"})" << 1 << 1 << false;
        QTest::newRow("fractions round down") << R"({"width":2.7})" << 2 << 1 << false;
    }
    void spansFromSizeRecords() {
        QFETCH(QString, size);
        // The text must parse as a JSON object, since as_object() is taken directly.
        const GridSpan span = gridSpanFromSize(json::parse(size.toStdString()).as_object());
        QTEST(span.width, "width");
        QTEST(span.height, "height");
        QTEST(span.fullWidth, "fullWidth");
    }

    // The last three arguments are the minimum and maximum cell widths and whether the count may
    // change.
    void responsiveColumnCount_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("responsive");
        QTest::addColumn<int>("expected");
        // Cells between 100 and 300 pixels wide.
        QTest::newRow("fits") << 3 << 600.0 << true << 3;
        // Four columns of 62.5 px are under the 100 px minimum; two columns of 125 px fit.
        QTest::newRow("narrow page drops columns") << 4 << 250.0 << true << 2;
        QTest::newRow("very narrow keeps one") << 4 << 50.0 << true << 1;
        // One 900 px column is over the 300 px maximum; three columns of 300 px reach it.
        QTest::newRow("wide page adds columns") << 1 << 900.0 << true << 3;
        QTest::newRow("fixed columns stay") << 4 << 250.0 << false << 4;
        // A width of 0 means the page has not been measured, and the configured count is kept.
        QTest::newRow("no width yet") << 2 << 0.0 << true << 2;
    }
    void responsiveColumnCount() {
        QFETCH(int, columns);
        QFETCH(double, width);
        QFETCH(bool, responsive);
        QTEST(responsiveColumns(columns, width, 100, 300, responsive), "expected");
    }

    void keyboardMovesFollowTheLayout_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("move");
        QTest::addColumn<int>("to");
        // 0 1 2 / 3 3 (4 not drawn) 5 / 6
        QTest::newRow("right") << 0 << int(GridMove::Right) << 1;
        // Cell 4 has a zero rect and is skipped, so moving right from the wide cell 3 reaches 5.
        QTest::newRow("right skips undrawn") << 3 << int(GridMove::Right) << 5;
        QTest::newRow("right at the end stays") << 6 << int(GridMove::Right) << 6;
        QTest::newRow("left") << 5 << int(GridMove::Left) << 3;
        // Cell 1 sits in column 1, which the wide cell 3 covers on row 1.
        QTest::newRow("down into a wide cell") << 1 << int(GridMove::Down) << 3;
        QTest::newRow("down from the last column") << 2 << int(GridMove::Down) << 5;
        QTest::newRow("up from a wide cell to its first column") << 3 << int(GridMove::Up) << 0;
        // Cell 5 is in column 2, but row 2 only has cell 6 in column 0; the move still goes to the
        // next row.
        QTest::newRow("down to a shorter row") << 5 << int(GridMove::Down) << 6;
        QTest::newRow("up at the top stays") << 1 << int(GridMove::Up) << 1;
        QTest::newRow("home") << 5 << int(GridMove::First) << 0;
        QTest::newRow("end") << 0 << int(GridMove::Last) << 6;
    }
    void keyboardMovesFollowTheLayout() {
        QFETCH(int, from);
        QFETCH(int, move);
        // A rect of all zeros marks a cell that is not drawn.
        const std::vector<GridRect> rects{{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}, {0, 1, 2, 1},
                                          {0, 0, 0, 0}, {2, 1, 1, 1}, {0, 2, 1, 1}};
        // GridMove is stored in the data table as an int and converted back here.
        QTEST(gridNeighbour(rects, from, GridMove(move)), "to");
    }

    // A change time of 0 means unknown and shows dashes; under an hour the text is minutes and
    // seconds, from an hour on it is hours, minutes and seconds, with hours going past 24.
    void lastChangeText_data() {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << qint64(0) << false << "-- : -- : --";
        // 7.4 s is truncated to 00:07.
        QTest::newRow("seconds") << qint64(7'400) << true << "00:07";
        QTest::newRow("minutes") << qint64((59 * 60 + 59) * 1000) << true << "59:59";
        QTest::newRow("an hour") << qint64(3'600'000) << true << "01:00:00";
        QTest::newRow("a day") << qint64((26 * 3600 + 5 * 60 + 9) * 1000) << true << "26:05:09";
        // A change time later than now clamps to 00:00 instead of a negative text.
        QTest::newRow("clock behind the change") << qint64(-5'000) << true << "00:00";
    }
    void lastChangeText() {
        QFETCH(qint64, elapsedMs);
        QFETCH(bool, known);
        // A fixed now keeps the texts independent of the real clock; an unknown change passes 0 as
        // its time.
        const std::int64_t now = 1'700'000'000'000;
        QTEST(sinceChangeText(now, known ? now - elapsedMs : 0), "text");
    }

    // The countdown is always hours, minutes and seconds, and a remaining fraction of a second
    // rounds up, so 400 ms shows as 00:00:01.
    void countdownText_data() {
        QTest::addColumn<qint64>("remainingMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("a few seconds") << qint64(5'000) << "00:00:05";
        QTest::newRow("part of a second counts as one") << qint64(400) << "00:00:01";
        QTest::newRow("minutes and hours") << qint64((2 * 3600 + 3 * 60 + 4) * 1000) << "02:03:04";
        QTest::newRow("over a day") << qint64(26 * 3'600'000) << "26:00:00";
    }
    void countdownText() {
        QFETCH(qint64, remainingMs);
        QTEST(veltra::countdownText(remainingMs), "text");
    }

    // A classic row shows its widget's running state timer, ticking down once a second;
    // a cell in another mode shows none; the text goes when the timer ends.
    void classicRowsShowTheirStateTimer() {
        // Time in this test moves only through time.clock.advance, so each expected text below is
        // reached only after its step.
        ScopedVirtualClock time;
        Rig rig;
        rig.grid.setGrid(QStringLiteral("home"));
        WidgetStateTimerList& timers = rig.ui.widgetTimers();
        // A three-second timer on the classic cell, with send false; 3 s left shows 00:00:03, 2 s
        // after one advance, and empty once the full 3 s have passed.
        timers.setTimer("classicSw", "C-porch", 3'000, json::value(true), /*send=*/false);
        timers.startTimer("classicSw");
        QTRY_COMPARE(rig.role(QStringLiteral("classicSw"), GridModel::TimerTextRole).toString(), QStringLiteral("00:00:03"));
        time.clock.advance(1'000);
        QTRY_COMPARE(rig.role(QStringLiteral("classicSw"), GridModel::TimerTextRole).toString(), QStringLiteral("00:00:02"));
        time.clock.advance(2'000);
        QTRY_COMPARE(rig.role(QStringLiteral("classicSw"), GridModel::TimerTextRole).toString(), QString());

        // sw has no mode, so even a running timer gives it no text; processEvents lets any queued
        // update arrive so the empty result is not just an update still pending.
        rig.grid.setGrid(QStringLiteral("room"));
        timers.setTimer("sw", "C-sw", 3'000, json::value(true), /*send=*/false);
        timers.startTimer("sw");
        QCoreApplication::processEvents();
        QCOMPARE(rig.role(QStringLiteral("sw"), GridModel::TimerTextRole).toString(), QString());
    }

    // A page holds the cells of its first screen at once and the rest shortly after; a
    // viewport moved further down takes the cells it reaches at once.
    void pageCellsGrowFromTheFirstScreen() {
        Rig rig;
        rig.grid.setGrid(QStringLiteral("room"));
        GridPageCells cells;
        // One view row is set before the grid so the first fill is limited to what that row
        // reaches.
        cells.setViewRows(1);
        cells.setGrid(&rig.grid);
        // The page first holds only the model rows ahead of layout row 1; QTRY then waits for the
        // rest to be added without any scrolling.
        const int firstRow = rig.grid.cellsBefore(1);
        QVERIFY(firstRow > 0 && firstRow < rig.grid.rowCount());
        QCOMPARE(cells.rowCount(), firstRow);
        QCOMPARE(cells.data(cells.index(0), GridModel::NodeIdRole), rig.grid.data(rig.grid.index(0), GridModel::NodeIdRole));
        QTRY_COMPARE(cells.rowCount(), rig.grid.rowCount());

        // A new grid starts from its first screen again; scrolling to the end takes all.
        rig.grid.setGrid(QStringLiteral("room"));
        QCOMPARE(cells.rowCount(), firstRow);
        // A viewport reaching every layout row takes all cells at once, with no wait.
        cells.setViewRows(rig.grid.layoutRows());
        QCOMPARE(cells.rowCount(), rig.grid.rowCount());

        // Changes reach the page for the cells it holds.
        QSignalSpy changed(&cells, &QAbstractItemModel::dataChanged);
        // The label change reaches the page only as a later dataChanged, hence QTRY.
        rig.ui.getWidget("dim")->setConfig({{"label", "Spotlights"}});
        QTRY_VERIFY(changed.count() >= 1);
    }

    // The model keeps hidden nodes and placeholders as rows but leaves out DefaultWidget and
    // unknown render types; gardenSw belongs to toRoom, not to home.
    void cellsOfTheGrid_data() {
        QTest::addColumn<QString>("gridId");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("room: hidden and hidden-by-condition cells are kept but not drawn")
            << "room" << QStringList{"sw", "dim", "hiddenSw", "cond", "other"};
        QTest::newRow("function list: links to nodes, a placeholder for a missing one")
            << "lights" << QStringList{"v-sw", "v-hidden", "v-missing"};
        QTest::newRow("home: DefaultWidget and unknown types are not drawn")
            << "home" << QStringList{"toRoom", "classicSw", "label"};
    }
    void cellsOfTheGrid() {
        QFETCH(QString, gridId);
        QFETCH(QStringList, cells);
        Rig rig;
        rig.grid.setGrid(gridId);
        QStringList ids;
        for (int r = 0; r < rig.grid.rowCount(); ++r)
            ids << rig.grid.data(rig.grid.index(r), GridModel::NodeIdRole).toString();
        QCOMPARE(ids, cells);
    }

    void cellDescriptions_data() {
        QTest::addColumn<QString>("gridId");
        QTest::addColumn<QString>("nodeId");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("cellView");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<bool>("greyed");
        // Columns: the cell's mode, the QML file that draws it, its label, whether it is drawn and
        // whether it is greyed.
        QTest::newRow("switch tile") << "room" << "sw" << "" << "cells/SwitchCell.qml" << "Lamp" << true << false;
        QTest::newRow("hidden node") << "room" << "hiddenSw" << "" << "cells/SwitchCell.qml" << "Hidden lamp" << false
                                     << false;
        // The shutter has no cell of its own and draws the generic cell, greyed.
        QTest::newRow("unbuilt family draws generic") << "room" << "other" << "" << "cells/GenericCell.qml" << "Blind"
                                                      << true << true;
        QTest::newRow("virtual entry shows its node") << "lights" << "v-sw" << "" << "cells/SwitchCell.qml" << "Lamp"
                                                      << true << false;
        QTest::newRow("entry of a hidden node is hidden") << "lights" << "v-hidden" << "" << "cells/SwitchCell.qml"
                                                          << "Hidden lamp" << false << false;
        // The placeholder for the missing node gets the label mode, the generic cell and the label
        // "Unknown device".
        QTest::newRow("placeholder in label mode") << "lights" << "v-missing" << "label" << "cells/GenericCell.qml"
                                                   << "Unknown device" << true << true;
        // toRoom carries a disableWhen with an empty componentId and true condition, yet stays
        // ungreyed.
        QTest::newRow("linked grid never disabled") << "home" << "toRoom" << "" << "cells/LinkedGridCell.qml"
                                                    << "Garden" << true << false;
        QTest::newRow("classic mode") << "home" << "classicSw" << "classic" << "cells/SwitchCell.qml" << "Porch" << true
                                      << false;
        QTest::newRow("minimal mode") << "home" << "label" << "minimal" << "cells/GenericCell.qml" << "Note" << true
                                      << false;
    }
    void cellDescriptions() {
        QFETCH(QString, gridId);
        QFETCH(QString, nodeId);
        Rig rig;
        rig.grid.setGrid(gridId);
        QVERIFY(rig.row(nodeId) >= 0);
        QTEST(rig.role(nodeId, GridModel::ModeRole).toString(), "mode");
        QTEST(rig.role(nodeId, GridModel::CellViewRole).toString(), "cellView");
        QTEST(rig.role(nodeId, GridModel::LabelRole).toString(), "label");
        QTEST(rig.role(nodeId, GridModel::DrawnRole).toBool(), "drawn");
        QTEST(rig.role(nodeId, GridModel::GreyedRole).toBool(), "greyed");
        // The container behind the row must agree with the model on its mode and on being virtual.
        auto* container = qobject_cast<WidgetContainer*>(rig.role(nodeId, GridModel::ContainerRole).value<QObject*>());
        QVERIFY(container);
        QCOMPARE(container->modeName(), rig.role(nodeId, GridModel::ModeRole).toString());
        QCOMPARE(container->isVirtualNode(), rig.role(nodeId, GridModel::IsVirtualRole).toBool());
    }

    // The entry whose linked node is missing offers no navigation, no detail and no default
    // action.
    void placeholderNeitherNavigatesNorOpensADetail() {
        Rig rig;
        rig.grid.setGrid(QStringLiteral("lights"));
        auto* container =
            qobject_cast<WidgetContainer*>(rig.role(QStringLiteral("v-missing"), GridModel::ContainerRole).value<QObject*>());
        QVERIFY(container);
        QVERIFY(!container->navigable());
        QVERIFY(!container->canOpenDetail());
        QCOMPARE(container->defaultAction(), WidgetContainer::DefaultAction::None);
    }

    void layoutPacksDrawnCellsWithTheirSpans() {
        Rig rig;
        rig.grid.setGrid(QStringLiteral("room"));
        QCOMPARE(rig.grid.columns(), 2);
        // The room's aspect is width 5 to height 4, and 4 / 5 gives 0.8.
        QCOMPARE(rig.grid.unitAspect(), 0.8);
        // sw is two wide; hiddenSw is not drawn and leaves no hole.
        auto rect = [&](const char* id) {
            const QString nodeId = QString::fromLatin1(id);
            return GridRect{rig.role(nodeId, GridModel::ColumnRole).toInt(), rig.role(nodeId, GridModel::RowRole).toInt(),
                            rig.role(nodeId, GridModel::ColumnSpanRole).toInt(),
                            rig.role(nodeId, GridModel::RowSpanRole).toInt()};
        };
        // The four drawn cells pack as sw on row 0, dim and cond on row 1 and other on row 2,
        // giving three rows.
        QVERIFY(rect("sw") == (GridRect{0, 0, 2, 1}));
        QVERIFY(rect("dim") == (GridRect{0, 1, 1, 1}));
        QVERIFY(rect("cond") == (GridRect{1, 1, 1, 1}));
        QVERIFY(rect("other") == (GridRect{0, 2, 1, 1}));
        QCOMPARE(rig.grid.layoutRows(), 3);

        // A page too narrow for two cells of at least 300 px draws one column.
        QSignalSpy layout(&rig.grid, &GridModel::layoutChanged);
        // At 400 px two columns would be 200 px each, under 300, so one column is used; sw is cut
        // to one wide and the four drawn cells stack on four rows, with a single layoutChanged.
        rig.grid.layoutFor(400, 300, 900);
        QCOMPARE(rig.grid.layoutColumns(), 1);
        QCOMPARE(layout.count(), 1);
        QVERIFY(rect("sw") == (GridRect{0, 0, 1, 1}));
        QCOMPARE(rig.grid.layoutRows(), 4);
    }

    // At start C-sw and C-porch are both false, so cond is drawn, not blinking, and no tick is
    // needed.
    void conditionsFollowTheirComponents() {
        Rig rig;
        rig.grid.setGrid(QStringLiteral("room"));
        const QString cond = QStringLiteral("cond");
        QVERIFY(rig.role(cond, GridModel::DrawnRole).toBool());
        QVERIFY(!rig.role(cond, GridModel::BlinkRole).toBool());
        QVERIFY(!static_cast<GridTicker*>(rig.grid.ticker())->isRunning());

        // The porch light switching on makes the fan blink, and the shared tick runs for it.
        rig.serverValue("C-porch", true);
        QTRY_VERIFY(rig.role(cond, GridModel::BlinkRole).toBool());
        QVERIFY(static_cast<GridTicker*>(rig.grid.ticker())->isRunning());

        // The lamp switching on hides the fan: the layout closes the gap.
        QSignalSpy layout(&rig.grid, &GridModel::layoutChanged);
        rig.serverValue("C-sw", true);
        QTRY_VERIFY(!rig.role(cond, GridModel::DrawnRole).toBool());
        QCOMPARE(layout.count(), 1);
        // With cond gone, dim stays at (0,1) and other moves up beside it to column 1.
        QCOMPARE(rig.role(QStringLiteral("other"), GridModel::ColumnRole).toInt(), 1);
        // cond still has its blink condition met, but once it is not drawn the ticker stops.
        QVERIFY(!static_cast<GridTicker*>(rig.grid.ticker())->isRunning());

        // Turning the lamp off again brings cond back.
        rig.serverValue("C-sw", false);
        QTRY_VERIFY(rig.role(cond, GridModel::DrawnRole).toBool());
    }

    // Losing the connection greys device cells to opacity 0.5 and disables their containers, while
    // a linked grid that opens a page stays ungreyed; reconnecting enables the container again.
    void disconnectionGreysCellsButNotPages() {
        Rig rig;
        rig.grid.setGrid(QStringLiteral("home"));
        QVERIFY(!rig.role(QStringLiteral("classicSw"), GridModel::GreyedRole).toBool());
        rig.grid.setConnected(false);
        QVERIFY(rig.role(QStringLiteral("classicSw"), GridModel::GreyedRole).toBool());
        QCOMPARE(rig.role(QStringLiteral("classicSw"), GridModel::OpacityRole).toDouble(), 0.5);
        QVERIFY(!rig.role(QStringLiteral("toRoom"), GridModel::GreyedRole).toBool());
        auto* container = qobject_cast<WidgetContainer*>(
            rig.role(QStringLiteral("classicSw"), GridModel::ContainerRole).value<QObject*>());
        QVERIFY(!container->isEnabled());
        rig.grid.setConnected(true);
        QVERIFY(container->isEnabled());
    }

    // With showHiddenWidgets in the theme, a hidden entry is drawn instead of left out, at opacity
    // 0.35.
    void hiddenCellsShownFadedWhenTheThemeSaysSo() {
        Rig rig;
        rig.ui.setTheme({{"showHiddenWidgets", true}});
        rig.grid.setGrid(QStringLiteral("lights"));
        QVERIFY(rig.role(QStringLiteral("v-hidden"), GridModel::DrawnRole).toBool());
        QCOMPARE(rig.role(QStringLiteral("v-hidden"), GridModel::OpacityRole).toDouble(), 0.35);
    }

    // Two models on the same interface give separate view-model objects for the room cell and its
    // list entry, but a write through either is seen by both and sends one write for C-sw.
    void virtualEntryAndRoomCellShareState() {
        Rig rig;
        GridModel list{WidgetEnvironment{&rig.ui, &rig.registry, nullptr, nullptr, nullptr, {}}};
        rig.grid.setGrid(QStringLiteral("room"));
        list.setGrid(QStringLiteral("lights"));
        QObject* roomCell = rig.role(QStringLiteral("sw"), GridModel::ViewModelRole).value<QObject*>();
        QObject* listCell = list.data(list.index(0), GridModel::ViewModelRole).value<QObject*>();
        QVERIFY(roomCell && listCell && roomCell != listCell);
        // The detail of the linked node is found on the list page too.
        QCOMPARE(list.cell(QStringLiteral("sw")).value(QStringLiteral("nodeId")).toString(), QStringLiteral("v-sw"));

        QVERIFY(QMetaObject::invokeMethod(listCell, "setOn", Q_ARG(bool, true)));
        QVERIFY(roomCell->property("on").toBool());
        QCOMPARE(rig.services.writes.size(), size_t(1));
        QCOMPARE(rig.services.writes[0].id, std::string("C-sw"));
        QVERIFY(QMetaObject::invokeMethod(roomCell, "setOn", Q_ARG(bool, false)));
        QVERIFY(!listCell->property("on").toBool());
        // Both cells report the same sync state as the shared behaviour.
        QCOMPARE(list.data(list.index(0), GridModel::SyncingRole).toBool(), listCell->property("syncing").toBool());
        QCOMPARE(rig.role(QStringLiteral("sw"), GridModel::SyncingRole).toBool(), roomCell->property("syncing").toBool());
    }

    // A change to a node's config updates its row in place without a reset, while a new child
    // changes the rows and resets the model.
    void childrenChangeRebuildsAndNodeChangeRefreshes() {
        Rig rig;
        rig.grid.setGrid(QStringLiteral("room"));
        QSignalSpy reset(&rig.grid, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&rig.grid, &QAbstractItemModel::dataChanged);
        rig.ui.getWidget("dim")->setConfig({{"label", "Spotlights"}});
        QCOMPARE(reset.count(), 0);
        // Changes are gathered and published once the event loop turns.
        QTRY_VERIFY(changed.count() >= 1);
        QCOMPARE(rig.role(QStringLiteral("dim"), GridModel::LabelRole).toString(), QStringLiteral("Spotlights"));
        // The third dataChanged argument is the list of changed roles, which must name the label
        // role.
        QVERIFY(changed.last().at(2).value<QList<int>>().contains(GridModel::LabelRole));

        rig.ui.getWidget("room")->appendChildRecord(widget("SwitchWidget", "C-new", "New lamp"));
        QTRY_COMPARE(reset.count(), 1);
        // Five children plus the appended one gives six rows.
        QCOMPARE(rig.grid.rowCount(), 6);
    }
};

// These tests build models without views, so no GUI application is started.
QTEST_GUILESS_MAIN(TestGridLayout)
#include "test_grid_layout.moc"
