// The detail frame and the lighting details: each detail view loads offscreen over the
// view model of its class without a QML warning, the frame's header, action menu and
// timestamp work, the detail closes cleanly when a tree reload removes its node, the
// Rako "Store" button follows the scene, sequences go to and come from exchange files
// (a corrupt file adds nothing), the password prompt keeps a wrong answer out and lets
// the right one through, and widget alerts show the node's detail until closed.
#include "core/Clock.h"
#include "core/log/Log.h"
#include "core/log/Logs.h"
#include "host/viewmodels/AccountWidgetState.h"
#include "host/viewmodels/DetailFrameModel.h"
#include "host/viewmodels/GridModel.h"
#include "host/viewmodels/RegisterViewModels.h"
#include "host/viewmodels/SequenceEditorModel.h"
#include "host/viewmodels/SequenceFiles.h"
#include "model/tree/UserInterface.h"
#include "widgets/framework/DetailController.h"
#include "widgets/framework/PageNavigation.h"
#include "widgets/framework/PasswordGate.h"
#include "widgets/framework/WidgetTypeRegistry.h"
#include "widgets/lighting/LightViewModel.h"
#include "widgets/lighting/LightingTypes.h"
#include "widgets/support/FakeComponentServices.h"
#include "tests/host/support/ViewFixtures.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace veltra;
using veltra::test::BlankIcons;
using veltra::test::NoNavigation;
using veltra::test::FakeComponentServices;

namespace {

QStringList g_messages;

// Installed as the Qt message handler for the whole run, so it replaces the default output while
// active. Debug and info lines are dropped. Warnings, criticals and fatals are kept. The log
// context is ignored.
void captureMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) g_messages << message;
}

// Points the application's Log at a private Logs instance whose console sink appends each line
// plus a newline to text. The destructor resets the logger to null. The tests declare it before
// the Rig, so it is destroyed after the Rig and logging still has a target while the rig tears
// down.
struct CapturedLogs {
    CapturedLogs() {
        logs.setConsoleSink([this](LogLvl, std::string_view line, std::string_view) { text += std::string(line) + "\n"; });
        logs.setConfig({{"enableDebugLogs", true}});
        logs.releaseBootLogs();
        Log::setLogger(&logs);
    }
    ~CapturedLogs() { Log::setLogger(nullptr); }
    // Flushes first so queued lines reach text before the search. The match is a plain substring
    // test, so a tag found anywhere in any line counts.
    bool has(std::string_view tag) {
        logs.flush();
        return text.find(tag) != std::string::npos;
    }
    Logs logs;
    std::string text;
};

// Only the digest is put into the locked node's status; the prompt tests type the plain text, and
// "4321" as the wrong answer.
const std::string kPassword = "1234";
const std::string kPasswordDigest = passwordDigest(kPassword);

// Builds one leaf node: render id and cell mode under widgetConfig, the caller's extras plus label
// and a fixed icon under config, and the component id under status. The label is assigned after
// the extras, so it overrides any "label" passed in config.
json::object widget(std::string_view renderId, std::string_view componentId, std::string_view label,
                    json::object config = {}) {
    config["label"] = label;
    config["icon"] = "bulb";
    return {{"widgetConfig", {{"renderId", renderId}, {"mode", "cell"}}},
            {"config", std::move(config)},
            {"status", {{"componentId", componentId}}}};
}

// Tree: "ambients" holds group "G", which holds the leaves. With withSwitch false, "sw" is left
// out of both G's children and the node map. Reloading that version makes the open switch detail
// lose its node.
json::object document(bool withSwitch = true) {
    json::array children{"pu", "di", "rgb", "wh", "rako", "locked"};
    // Inserted at the front, so "sw" is G's first child when present.
    if (withSwitch) children.insert(children.begin(), "sw");
    // A switch whose status carries the password digest; the gate and detail tests treat it as
    // locked.
    json::object locked = widget("SwitchWidget", "C-locked", "Safe");
    locked["status"].as_object()["password"] = kPasswordDigest;
    json::object nodes{
        {"ambients", {{"config", {{"label", "Home"}}}, {"children", json::array{"G"}}}},
        {"G", {{"config", {{"label", "Living room"}}}, {"children", std::move(children)}}},
        {"pu", widget("PulseWidget", "C-pu", "Bell", {{"autoReleaseTime", 0}})},
        {"di", widget("DimmerWidget", "C-di", "Spots")},
        {"rgb", widget("RgbLightWidget", "C-rgb", "Strip",
                       {{"hasPower", true}, {"minTemperature", 2700}, {"maxTemperature", 6500}})},
        {"wh", widget("WhiteLightWidget", "C-wh", "Desk", {{"minTemperature", 2700}, {"maxTemperature", 6500}})},
        {"rako", widget("RakoRoomWidget", "C-rako", "Lounge")},
        {"locked", std::move(locked)},
    };
    if (withSwitch) nodes["sw"] = widget("SwitchWidget", "C-sw", "Lamp");
    return {{"config", {{"version", "4.13.1"}}}, {"widgetNodes", std::move(nodes)}, {"assets", json::object()}};
}

// 01SEQA has two steps. The first is an HSV colour for 5000 ms. The second is a white {w,t} step
// for 90000 ms, which the editor shows as "01:30". 01SEQB has no steps, and the sequence page
// keeps its play button disabled. The ids exist here but must not reach export files.
json::array twoSequences() {
    return json::array{
        json::object{{"id", "01SEQA"},
                     {"label", "Sunset"},
                     {"loop", true},
                     {"sequence", json::array{json::object{{"id", "01STEPA"}, {"color", {{"h", 20}, {"s", 90}, {"v", 80}}}, {"duration", 5000}},
                                              json::object{{"id", "01STEPB"}, {"color", {{"w", 60}, {"t", 3000}}}, {"duration", 90000}}}}},
        json::object{{"id", "01SEQB"}, {"label", "Empty"}, {"loop", false}, {"sequence", json::array()}},
    };
}

// Simulates a server update by writing a StateRecord into the node's behaviour. The config is only
// attached when one is passed. The timestamp comes from veltra::clock(), so a ScopedVirtualClock
// fixes it and the frame shows "00:00" right after. A failing QVERIFY here returns from this
// helper only; the calling test goes on but is already marked failed.
void serverSends(UserInterface& ui, const char* nodeId, json::value value, json::value config = nullptr) {
    WidgetNode* node = ui.getWidget(nodeId);
    QVERIFY(node && node->behavior());
    StateRecord state;
    state.value = std::move(value);
    if (!config.is_null()) state.config = std::move(config);
    state.timestamp = veltra::clock().nowMs();
    node->behavior()->writeData(state, false, true);
}

// Model side of every test without QML. Members are built in declaration order, so services, ui,
// navigation, detail and passwords exist before grid takes their addresses. They are destroyed in
// reverse order. The body runs after all members exist, so setGrid has a live grid.
struct Rig {
    Rig() {
        ui.setServices(&services);
        ui.setBehaviourFactory(WidgetTypeRegistry::global().behaviourFactory());
        ui.loadDocument(document(), DocumentSource::Cache);
        // The switch gets a server value here, so its frame timestamp counts from now. "di" never
        // gets one and shows the placeholder instead.
        serverSends(ui, "sw", false);
        serverSends(ui, "rgb", json::object{{"switch", true}, {"light", {{"h", 120}, {"s", 50}, {"v", 70}, {"w", 0}, {"t", 0}}}},
                    json::object{{"sequenceList", twoSequences()}});
        grid.setGrid(QStringLiteral("G"));
        // Any writes caused by loading and the initial server values are discarded. Each test then
        // counts only the writes its own steps cause.
        services.writes.clear();
    }
    FakeComponentServices services;
    UserInterface ui;
    NoNavigation navigation;
    DetailController detail{&navigation};
    PasswordGate passwords{&ui};
    GridModel grid{WidgetEnvironment{&ui, &WidgetTypeRegistry::global(), &navigation, &detail, &passwords, {}}};
    // Not bound to a controller by default; only the timestamp test calls setController on it.
    DetailFrameModel frameModel;
};

// The detail panel (with its alert host and password prompt) in a window.
struct PanelWindow {
    // The engine gets the qrc import path, a blank icon provider (the engine takes ownership of
    // it) and three context properties. testAlerts may be null when no account is given. The
    // inline window puts DetailPanel, PasswordPrompt and AlertHost side by side. The base URL
    // places it inside qrc:/Veltra/test/ so relative lookups resolve there.
    explicit PanelWindow(Rig& rig, AccountWidgetState* alerts = nullptr) {
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.addImageProvider(QStringLiteral("assets"), new BlankIcons);
        engine.rootContext()->setContextProperty(QStringLiteral("testGrid"), &rig.grid);
        engine.rootContext()->setContextProperty(QStringLiteral("testGate"), &rig.passwords);
        engine.rootContext()->setContextProperty(QStringLiteral("testAlerts"), alerts);
        component = std::make_unique<QQmlComponent>(&engine);
        component->setData("import QtQuick\nimport Veltra\n"
                           "Window { width: 900; height: 800; visible: true\n"
                           "  property alias panel: panel\n"
                           "  property alias alertHost: alertHost\n"
                           "  DetailPanel { id: panel; grid: testGrid }\n"
                           "  PasswordPrompt { gate: testGate }\n"
                           "  AlertHost { id: alertHost; account: testAlerts }\n"
                           "}\n",
                           QUrl(QStringLiteral("qrc:/Veltra/test/DetailWrapper.qml")));
        // If creation fails, root is null and window stays null. Every test checks window first
        // and prints errorString() as the reason.
        root.reset(component->create());
        window = qobject_cast<QQuickWindow*>(root.get());
    }
    // Both read QML properties on each call. detailItem stays null until the panel has loaded a
    // view, which is why tests poll it with QTRY_VERIFY.
    QObject* panel() const { return root->property("panel").value<QObject*>(); }
    QObject* detailItem() const { return panel()->property("detailItem").value<QObject*>(); }
    QQuickItem* find(const QString& name) const { return findItem(window->contentItem(), name); }
    // Depth-first, pre-order search over visual children by objectName, returning the first match.
    // Invisible items are included, so tests use shown() when visibility matters.
    static QQuickItem* findItem(QQuickItem* item, const QString& name) {
        if (!item) return nullptr;
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findItem(child, name)) return found;
        return nullptr;
    }
    // A visible item of that name (hidden pages keep their items).
    QQuickItem* shown(const QString& name) const {
        QQuickItem* item = find(name);
        return item && item->isVisible() ? item : nullptr;
    }
    // Clicks the item's centre once the popups around it stopped moving (a page that
    // loads changes the popup's height, and so its place).
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton) const {
        QVERIFY(item);
        QPoint centre;
        // Samples the centre every 30 ms, at most 20 times (about 600 ms). It stops once two
        // consecutive samples agree. If the position never settles, the last sample is clicked.
        for (int tries = 0; tries < 20; ++tries) {
            const QPoint now = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
            if (tries > 0 && now == centre) break;
            centre = now;
            QTest::qWait(30);
        }
        // The point is in scene coordinates of the window, with no keyboard modifiers.
        QTest::mouseClick(window, button, {}, centre);
    }

    QQmlEngine engine;
    std::unique_ptr<QQmlComponent> component;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;
};

// Captured lines joined by newlines, used as the failure text whenever a test expects no warnings.
QString warnings() { return g_messages.join(QLatin1Char('\n')); }

}  // namespace

class TestDetailViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Widget types and view models are registered once for all tests. The handler is installed
    // last, so messages from registration are not captured.
    void initTestCase() {
        lighting::registerLightingWidgets(WidgetTypeRegistry::global());
        registerViewModels();
        qInstallMessageHandler(captureMessages);
    }
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }
    // Each test function starts with an empty capture, so a warning fails only the test that
    // caused it.
    void init() { g_messages.clear(); }
    // Runs objects queued with deleteLater now, so they die inside the test that created them and
    // not during the next one.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Each row names a node, the QML view its grid cell must point at, and the class name its view
    // model must report. Both light kinds share one view and one model class.
    void everyDetailLoadsInItsFrame_data() {
        QTest::addColumn<QString>("nodeId");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("viewModelClass");
        QTest::newRow("switch") << "sw" << "details/SwitchDetail.qml" << "veltra::lighting::SwitchViewModel";
        QTest::newRow("pulse") << "pu" << "details/PulseDetail.qml" << "veltra::lighting::PulseViewModel";
        QTest::newRow("dimmer") << "di" << "details/DimmerDetail.qml" << "veltra::lighting::DimmerViewModel";
        QTest::newRow("colour light") << "rgb" << "details/LightDetail.qml" << "veltra::lighting::LightViewModel";
        QTest::newRow("white light") << "wh" << "details/LightDetail.qml" << "veltra::lighting::LightViewModel";
        QTest::newRow("rako room") << "rako" << "details/RakoRoomDetail.qml" << "veltra::lighting::RakoRoomViewModel";
    }
    void everyDetailLoadsInItsFrame() {
        QFETCH(QString, nodeId);
        QFETCH(QString, view);
        QFETCH(QString, viewModelClass);
        Rig rig;
        // Checked on the grid model alone, before any QML exists.
        QCOMPARE(rig.grid.cell(nodeId).value(QStringLiteral("detailView")).toString(), view);
        PanelWindow w(rig);
        QVERIFY2(w.window, qPrintable(w.component->errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        QVERIFY(rig.detail.open(rig.ui.getWidget(nodeId.toStdString())));
        QTRY_VERIFY(w.detailItem());
        auto* viewModel = w.detailItem()->property("viewModel").value<QObject*>();
        QVERIFY(viewModel);
        // The name comes from the meta-object, so it includes the namespace, as the rows spell it.
        QCOMPARE(QString::fromLatin1(viewModel->metaObject()->className()), viewModelClass);
        QQuickItem* title = w.shown(QStringLiteral("detailTitle"));
        QVERIFY(title);
        // The frame's title must match the label the grid cell gives for the same node.
        QCOMPARE(title->property("text").toString(), rig.grid.cell(nodeId).value(QStringLiteral("label")).toString());
        QTest::qWait(50);
        // Forces an actual render of the loaded detail; a null image means the window could not be
        // drawn.
        QVERIFY(!w.window->grabWindow().isNull());
        QVERIFY2(g_messages.isEmpty(), qPrintable(warnings()));

        // The close button closes it through the controller.
        w.click(w.shown(QStringLiteral("detailClose")));
        // The click goes through QML, so the controller's state is polled rather than read at
        // once.
        QTRY_VERIFY(!rig.detail.isOpen());
        QVERIFY2(g_messages.isEmpty(), qPrintable(warnings()));
    }

    // Every tab and sub-tab of both light kinds loads its page.
    void lightDetailPagesLoad_data() {
        // The colour light has "color" and "white" tabs, the white light only "white".
        QTest::addColumn<QString>("nodeId");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("colour light") << "rgb" << QStringList{"color", "white"};
        QTest::newRow("white light") << "wh" << QStringList{"white"};
    }
    void lightDetailPagesLoad() {
        QFETCH(QString, nodeId);
        QFETCH(QStringList, tabs);
        Rig rig;
        PanelWindow w(rig);
        QVERIFY2(w.window, qPrintable(w.component->errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        QVERIFY(rig.detail.open(rig.ui.getWidget(nodeId.toStdString())));
        QTRY_VERIFY(w.detailItem());
        auto* light = w.detailItem()->property("viewModel").value<lighting::LightViewModel*>();
        QVERIFY(light);
        QCOMPARE(light->tabs(), tabs);
        for (const QString& tab : tabs) {
            // With a single tab no tab button is clicked; the detail already starts on it.
            if (tabs.size() > 1) w.click(w.shown(QStringLiteral("tab:") + tab));
            QTRY_COMPARE(w.detailItem()->property("tab").toString(), tab);
            for (const QString& sub : light->subTabs(tab)) {
                w.click(w.shown(QStringLiteral("subTab:") + sub));
                QTRY_COMPARE(w.detailItem()->property("subTab").toString(), sub);
                QTest::qWait(20);
                // The sub-tab name leads the failure text, so a warning points at the page that
                // raised it.
                QVERIFY2(g_messages.isEmpty(), qPrintable(sub + QLatin1Char('\n') + warnings()));
            }
        }
        // The tabs chosen last are the node's remembered ones.
        const json::object& data = rig.ui.getWidget(nodeId.toStdString())->data();
        QCOMPARE(QString::fromUtf8(data.at("activeDetailTab").as_string().c_str()), tabs.last());
        QVERIFY(rig.services.writes.empty());
    }

    // The colour light's sequence page: gradients, play writes sequenceRunning, an empty
    // sequence cannot play.
    void sequencePagePlaysSequences() {
        Rig rig;
        PanelWindow w(rig);
        QVERIFY2(w.window, qPrintable(w.component->errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        QVERIFY(rig.detail.open(rig.ui.getWidget("rgb")));
        QTRY_VERIFY(w.detailItem());
        w.click(w.shown(QStringLiteral("subTab:seq")));
        QTRY_COMPARE(w.detailItem()->property("subTab").toString(), QStringLiteral("seq"));
        // find() only proves the page has loaded. The empty-list notice must still be hidden
        // because two sequences exist.
        QTRY_VERIFY(w.find(QStringLiteral("sequenceEmpty")));
        QVERIFY2(!w.shown(QStringLiteral("sequenceEmpty")), "the list is empty");
        QVERIFY2(w.find(QStringLiteral("sequencePlay:01SEQA")), "no play button");
        QTRY_VERIFY(w.shown(QStringLiteral("sequencePlay:01SEQA")));
        // 01SEQB has no steps, so its play button is present but disabled.
        QVERIFY(!w.shown(QStringLiteral("sequencePlay:01SEQB"))->isEnabled());
        w.click(w.shown(QStringLiteral("sequencePlay:01SEQA")));
        QTRY_COMPARE(rig.services.writes.size(), size_t(1));
        // Playing sends exactly one write whose value sets sequenceRunning to the sequence id.
        QCOMPARE(rig.services.writes[0].fields.at("value").at("sequenceRunning"), json::value("01SEQA"));
        QVERIFY2(g_messages.isEmpty(), qPrintable(warnings()));
    }

    // Press and release are sent separately, not as one click, so the hold shows as two writes.
    // The first is true on press and the second false on release. The node's config sets
    // autoReleaseTime to 0.
    void pulseDetailHoldsTheButton() {
        Rig rig;
        PanelWindow w(rig);
        QVERIFY2(w.window, qPrintable(w.component->errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        QVERIFY(rig.detail.open(rig.ui.getWidget("pu")));
        QTRY_VERIFY(w.shown(QStringLiteral("pulseButton")));
        QQuickItem* button = w.shown(QStringLiteral("pulseButton"));
        const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QTest::mousePress(w.window, Qt::LeftButton, {}, centre);
        QTRY_COMPARE(rig.services.writes.size(), size_t(1));
        QCOMPARE(rig.services.writes[0].fields.at("value"), json::value(true));
        QTest::mouseRelease(w.window, Qt::LeftButton, {}, centre);
        QTRY_COMPARE(rig.services.writes.size(), size_t(2));
        QCOMPARE(rig.services.writes[1].fields.at("value"), json::value(false));
    }

    // Rows: scene -1 (none) and 0 (off) leave Store disabled, scene 2 enables it, and a read-only
    // node disables it even with a scene.
    void rakoStoreFollowsTheScene_data() {
        QTest::addColumn<int>("scene");
        QTest::addColumn<bool>("readonly");
        QTest::addColumn<bool>("storeEnabled");
        QTest::newRow("no scene") << -1 << false << false;
        QTest::newRow("off") << 0 << false << false;
        QTest::newRow("a scene") << 2 << false << true;
        QTest::newRow("a scene, read-only") << 2 << true << false;
    }
    void rakoStoreFollowsTheScene() {
        QFETCH(int, scene);
        QFETCH(bool, readonly);
        QFETCH(bool, storeEnabled);
        Rig rig;
        // The whole document is reloaded with readonly set on the rako config and the grid is
        // selected again. The scene data is sent afterwards, to the reloaded node.
        if (readonly) {
            json::object doc = document();
            doc["widgetNodes"].as_object()["rako"].as_object()["config"].as_object()["readonly"] = true;
            rig.ui.loadDocument(doc, DocumentSource::Cache);
            rig.grid.setGrid(QStringLiteral("G"));
        }
        // The scene list has id 1 "Relax" and id 2 "Dinner". The current scene and level come from
        // the row.
        serverSends(rig.ui, "rako", json::object{{"scene", scene}, {"level", 40}},
                    json::object{{"scenes", json::array{json::object{{"id", 1}, {"name", "Relax"}},
                                                        json::object{{"id", 2}, {"name", "Dinner"}}}}});
        // Cleared again so only the scene click below can produce a write.
        rig.services.writes.clear();
        PanelWindow w(rig);
        QVERIFY2(w.window, qPrintable(w.component->errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        QVERIFY(rig.detail.open(rig.ui.getWidget("rako")));
        QTRY_VERIFY(w.shown(QStringLiteral("rakoStore")));
        QCOMPARE(w.shown(QStringLiteral("rakoStore"))->isEnabled(), storeEnabled);
        QVERIFY(!w.shown(QStringLiteral("rakoNoScenes")));
        // "Off" is listed last; the active entry is highlighted.
        QQuickItem* off = w.shown(QStringLiteral("rakoScene:0"));
        QVERIFY(off);
        // Off is the entry with id 0. A larger y than scene 2 shows it is laid out below. It is
        // polled because the list may still be laying out.
        QTRY_VERIFY(off->y() > w.shown(QStringLiteral("rakoScene:2"))->y());
        QCOMPARE(off->property("highlighted").toBool(), scene == 0);
        QCOMPARE(w.shown(QStringLiteral("rakoScene:2"))->property("highlighted").toBool(), scene == 2);

        w.click(w.shown(QStringLiteral("rakoScene:1")));
        if (readonly) {
            QTest::qWait(50);
            QVERIFY(rig.services.writes.empty());
        } else {
            QTRY_COMPARE(rig.services.writes.size(), size_t(1));
            const json::object& command = rig.services.writes[0].fields.at("command").as_object();
            QCOMPARE(command.at("cmd"), json::value("runScene"));
            // The params arrive as a JSON string; parsing both sides makes key order and spacing
            // irrelevant.
            QCOMPARE(json::parse(command.at("params").as_string()), json::parse(R"({"id":1})"));
        }
        QVERIFY2(g_messages.isEmpty(), qPrintable(warnings()));
    }

    // The Rig never sends the rako node any config, so it has no scene list. The notice shows, the
    // Off entry is still listed, and Store stays disabled.
    void rakoWithoutScenesSaysSo() {
        Rig rig;
        PanelWindow w(rig);
        QVERIFY2(w.window, qPrintable(w.component->errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        QVERIFY(rig.detail.open(rig.ui.getWidget("rako")));
        QTRY_VERIFY(w.shown(QStringLiteral("rakoNoScenes")));
        QVERIFY(w.shown(QStringLiteral("rakoScene:0")));
        QVERIFY(!w.shown(QStringLiteral("rakoStore"))->isEnabled());
    }

    // The exchange file of two sequences: a list of {label, loop, sequence}, steps of
    // {color, duration}, no ids anywhere, indented by 4 spaces.
    void sequenceExportHasNoIds() {
        Rig rig;
        auto* node = rig.ui.getWidget("rgb");
        // A view model built directly over the node's behaviour and config, with no QML involved.
        lighting::LightViewModel light(behaviorAs<lighting::LightBehavior>(node->behavior().get()), node->config());
        QTemporaryDir dir;
        const QUrl file = QUrl::fromLocalFile(dir.filePath(QStringLiteral("out.json")));
        SequenceFiles files;
        QVERIFY(files.exportTo(&light, file));
        QFile in(file.toLocalFile());
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray text = in.readAll();
        // An array element on a new line after four spaces shows the 4-space indentation.
        QVERIFY(text.contains("\n    {"));
        const json::value parsed = json::parse(std::string_view(text.constData(), size_t(text.size())));
        QVERIFY(parsed.is_array());
        QCOMPARE(parsed.as_array().size(), size_t(2));
        for (const json::value& entry : parsed.as_array()) {
            const json::object& seq = entry.as_object();
            // Exactly three keys per entry means label, loop and sequence only; the sequence id is
            // dropped.
            QCOMPARE(seq.size(), size_t(3));
            QVERIFY(seq.contains("label") && seq.contains("loop") && seq.contains("sequence"));
            for (const json::value& step : seq.at("sequence").as_array()) {
                QVERIFY(!step.as_object().contains("id"));
                QVERIFY(step.as_object().contains("color") && step.as_object().contains("duration"));
            }
        }
        QCOMPARE(parsed.at(0).at("label"), json::value("Sunset"));
        QCOMPARE(parsed.at(0).at("sequence").at(1).at("color"), json::parse(R"({"w":60,"t":3000})"));
        // Only the prefix is checked. "Strip/Hall" must appear as "Strip-Hall", with the slash
        // turned into a hyphen.
        QVERIFY(files.suggestedName(&light, QStringLiteral("Strip/Hall")).startsWith(QStringLiteral("color-sequence-Strip-Hall")));
    }

    // An added value of -1 means failure. "no file" uses a null QByteArray, so nothing is written
    // and the path does not exist. The good row has a first step without colour and a second step
    // without duration.
    void sequenceImport_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("added");
        QTest::newRow("not JSON") << QByteArray("[{\"label\": ") << -1;
        QTest::newRow("not a list") << QByteArray(R"({"label":"One","sequence":[]})") << -1;
        QTest::newRow("no file") << QByteArray() << -1;
        QTest::newRow("one without ids") << QByteArray(R"([{"label":"Party","loop":true,"sequence":[{"duration":1000},{"color":{"h":10,"s":20,"v":30}}]}])") << 1;
    }
    void sequenceImport() {
        QFETCH(QByteArray, content);
        QFETCH(int, added);
        // Declared before the Rig so the failure tag logged during import is captured.
        CapturedLogs logs;
        Rig rig;
        auto* node = rig.ui.getWidget("rgb");
        auto* behavior = behaviorAs<lighting::LightBehavior>(node->behavior().get());
        lighting::LightViewModel light(behavior, node->config());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.json"));
        // Only a null array skips writing; an empty but non-null array would still create an empty
        // file.
        if (!content.isNull()) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        SequenceFiles files;
        QCOMPARE(files.importFrom(&light, QUrl::fromLocalFile(path)), added);
        if (added < 0) {
            // A failed import leaves the two original sequences, writes nothing and logs the
            // failure tag.
            QCOMPARE(behavior->sequences().size(), size_t(2));
            QVERIFY(rig.services.writes.empty());
            QVERIFY(logs.has("widget:light:sequence:import:failed"));
            return;
        }
        QCOMPARE(behavior->sequences().size(), size_t(3));
        const auto& imported = behavior->sequences().back();
        QCOMPARE(imported.label, std::string("Party"));
        // Imported entries carry no ids, so fresh ones are made for the sequence and for each
        // step, and they are distinct.
        QVERIFY(!imported.id.empty());
        QCOMPARE(imported.steps.size(), size_t(2));
        QVERIFY(!imported.steps[0].id.empty() && imported.steps[0].id != imported.steps[1].id);
        // The second step had no duration in the file and comes in as 0.
        QCOMPARE(imported.steps[1].duration, std::int64_t(0));
        // The whole list goes to the server as the configuration, once.
        QCOMPARE(rig.services.writes.size(), size_t(1));
        // One write carries the full list of three as config.sequenceList, not only the new entry.
        QCOMPARE(rig.services.writes[0].fields.at("config").at("sequenceList").as_array().size(), size_t(3));
    }

    // The editor's working copy: steps added, moved, duplicated and removed; Save
    // replaces the sequence with one write of the list.
    void sequenceEditorEditsSteps() {
        Rig rig;
        auto* node = rig.ui.getWidget("rgb");
        auto* behavior = behaviorAs<lighting::LightBehavior>(node->behavior().get());
        lighting::LightViewModel light(behavior, node->config());
        SequenceEditorModel editor;
        // The editor works on a copy of 01SEQA's map. Changes only reach the behaviour through
        // updateSequence below.
        editor.load(light.sequences().at(0).toMap());
        QCOMPARE(editor.sequenceId(), QStringLiteral("01SEQA"));
        QCOMPARE(editor.count(), 2);
        QCOMPARE(editor.steps().at(1).toMap().value(QStringLiteral("durationText")).toString(), QStringLiteral("01:30"));
        // 90000 ms splits into 0 h, 1 min and 30 s, matching the "01:30" text above.
        QCOMPARE(light.durationParts(90000), (QVariantMap{{"hours", 0}, {"minutes", 1}, {"seconds", 30}}));

        // Steps go [A,B] → [A,B,C] here. A new step defaults to 5000 ms. Since h, s and v are
        // given, only that colour group is kept and w is dropped.
        editor.addStep(QVariantMap{{"h", 200}, {"s", 100}, {"v", 100}, {"w", 5}});
        QCOMPARE(editor.count(), 3);
        const QVariantMap added = editor.steps().at(2).toMap();
        QCOMPARE(added.value(QStringLiteral("duration")).toLongLong(), 5000);
        // A colour step keeps only its own group.
        QVERIFY(!added.value(QStringLiteral("record")).toMap().contains(QStringLiteral("w")));
        // Moving C by -2 from index 2 gives [C,A,B]. Moving index 0 by -1 would leave the list, so
        // it fails and nothing changes.
        QVERIFY(editor.moveStep(2, -2));
        QCOMPARE(editor.steps().at(0).toMap().value(QStringLiteral("id")), added.value(QStringLiteral("id")));
        QVERIFY(!editor.moveStep(0, -1));
        // Duplicating gives [C,C',A,B], and the copy C' gets a new id. Removing index 3 gives
        // [C,C',A], and index 7 is out of range and refused.
        QVERIFY(editor.duplicateStep(0));
        QVERIFY(editor.steps().at(1).toMap().value(QStringLiteral("id")) != added.value(QStringLiteral("id")));
        QVERIFY(editor.removeStep(3));
        QVERIFY(!editor.removeStep(7));
        editor.setLabel(QStringLiteral("Dawn"));
        editor.setLoop(false);

        // Replaces 01SEQA in place with one write. The list still holds two sequences, the first
        // now "Dawn", no loop, three steps, and the colour of C exactly.
        QVERIFY(light.updateSequence(editor.sequenceId(), editor.record()));
        QCOMPARE(rig.services.writes.size(), size_t(1));
        const auto& seq = behavior->sequences().front();
        QCOMPARE(seq.label, std::string("Dawn"));
        QCOMPARE(seq.loop, false);
        QCOMPARE(seq.steps.size(), size_t(3));
        QCOMPARE(seq.steps[0].color, json::parse(R"({"h":200,"s":100,"v":100})").as_object());
        QCOMPARE(behavior->sequences().size(), size_t(2));
    }

    void passwordPromptWrongThenRight() {
        Rig rig;
        PanelWindow w(rig);
        QVERIFY2(w.window, qPrintable(w.component->errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        int ran = 0;
        // The callback only counts runs. request returns true and opens the prompt for the locked
        // node.
        QVERIFY(rig.passwords.request(rig.ui.getWidget("locked"), [&] { ++ran; }));
        QTRY_VERIFY(w.shown(QStringLiteral("passwordField")));
        QCOMPARE(w.shown(QStringLiteral("passwordTitle"))->property("text").toString(), QStringLiteral("Password for: Safe"));

        QQuickItem* field = w.shown(QStringLiteral("passwordField"));
        field->forceActiveFocus();
        // Typed key by key into the focused field, then confirmed with OK.
        for (char c : std::string("4321")) QTest::keyClick(w.window, c);
        w.click(w.shown(QStringLiteral("passwordOk")));
        QTRY_VERIFY(w.shown(QStringLiteral("passwordError")));
        QCOMPARE(w.shown(QStringLiteral("passwordError"))->property("text").toString(), QStringLiteral("Invalid password!"));
        // A wrong answer shows the error and keeps the gate open; the callback has not run.
        QVERIFY(rig.passwords.isOpen());
        QCOMPARE(ran, 0);

        // The right answer is set directly on the field and confirmed with Return instead of OK.
        field->setProperty("text", QString::fromStdString(kPassword));
        field->forceActiveFocus();
        QTest::keyClick(w.window, Qt::Key_Return);
        QTRY_VERIFY(!w.shown(QStringLiteral("passwordField")));
        QCOMPARE(ran, 1);
        // After the right answer, the prompt closes, the callback runs once, the node no longer
        // reports a password and the field is emptied.
        QVERIFY(!rig.ui.getWidget("locked")->hasPassword());
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY2(g_messages.isEmpty(), qPrintable(warnings()));
    }

    void passwordPromptCancelRunsNothing() {
        Rig rig;
        PanelWindow w(rig);
        QVERIFY2(w.window, qPrintable(w.component->errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        int ran = 0;
        QVERIFY(rig.passwords.request(rig.ui.getWidget("locked"), [&] { ++ran; }));
        QTRY_VERIFY(w.shown(QStringLiteral("passwordCancel")));
        // Cancelling closes the prompt and the gate, runs nothing and leaves the node's password
        // in place.
        w.click(w.shown(QStringLiteral("passwordCancel")));
        QTRY_VERIFY(!w.shown(QStringLiteral("passwordField")));
        QVERIFY(!rig.passwords.isOpen());
        QCOMPARE(ran, 0);
        QVERIFY(rig.ui.getWidget("locked")->hasPassword());
        // Nor does the detail of the locked node open.
        QVERIFY(!rig.detail.open(rig.ui.getWidget("locked")));
    }

    void detailClosesWhenItsNodeDisappears() {
        // Declared before the Rig so the vanish tag logged by the controller is captured.
        CapturedLogs logs;
        Rig rig;
        PanelWindow w(rig);
        QVERIFY2(w.window, qPrintable(w.component->errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        QVERIFY(rig.detail.open(rig.ui.getWidget("sw")));
        QTRY_VERIFY(w.detailItem());
        // The reload drops "sw". The controller closes at once, which is checked without polling.
        // The QML side follows once deferred deletions run.
        rig.ui.loadDocument(document(false), DocumentSource::Cache);
        QVERIFY(!rig.detail.isOpen());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!w.shown(QStringLiteral("detailTitle")));
        // The page's cells follow the new tree.
        QVERIFY(rig.grid.cell(QStringLiteral("sw")).isEmpty());
        QVERIFY(!rig.grid.cell(QStringLiteral("di")).isEmpty());
        // The panel closes and the grid cells match the new tree: "sw" is gone and "di" is still
        // there.
        QVERIFY(logs.has("widget:detail:vanished"));
        QTest::qWait(50);
        QVERIFY2(g_messages.isEmpty(), qPrintable(warnings()));
    }

    void actionMenuTogglesOnlyWithEntries() {
        Rig rig;
        PanelWindow w(rig);
        QVERIFY2(w.window, qPrintable(w.component->errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        QVERIFY(rig.detail.open(rig.ui.getWidget("sw")));
        QTRY_VERIFY(w.shown(QStringLiteral("detailMenuButton")));

        // The same button opens and then closes the menu.
        w.click(w.shown(QStringLiteral("detailMenuButton")));
        QTRY_VERIFY(w.shown(QStringLiteral("detailActionMenu")));
        // The switch's own list, as the desktop shows it: no hardware buttons, no history
        // without the server feature, and no entry of a feature this client lacks yet.
        QVERIFY(!w.find(QStringLiteral("action:ActivityAction")));
        QVERIFY(w.shown(QStringLiteral("action:WidgetLabelAction")));
        QVERIFY(!w.find(QStringLiteral("action:WidgetPhysicalButtonListAction")));
        QVERIFY(!w.find(QStringLiteral("action:WidgetHistoryAction")));
        w.click(w.shown(QStringLiteral("detailMenuButton")));
        QTRY_VERIFY(!w.shown(QStringLiteral("detailActionMenu")));

        // A right click on the label opens it too; choosing an entry closes it.
        w.click(w.shown(QStringLiteral("detailTitle")), Qt::RightButton);
        QTRY_VERIFY(w.shown(QStringLiteral("detailActionMenu")));
        // The frame model is found as a child of the panel. Each chosen entry is reported with its
        // action name as the first argument.
        QSignalSpy triggered(w.panel()->findChild<DetailFrameModel*>(), &DetailFrameModel::actionTriggered);
        w.click(w.shown(QStringLiteral("action:FavoriteAction")));
        QTRY_VERIFY(!w.shown(QStringLiteral("detailActionMenu")));
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(triggered[0][0].toString(), QStringLiteral("FavoriteAction"));

        // Without entries there is no menu to open.
        rig.detail.setDetailActions({});
        QTRY_VERIFY(!w.shown(QStringLiteral("detailMenuButton")));
        w.click(w.shown(QStringLiteral("detailTitle")), Qt::RightButton);
        QTest::qWait(50);
        QVERIFY(!rig.detail.actionsShown());
        QVERIFY2(g_messages.isEmpty(), qPrintable(warnings()));
    }

    void disconnectedDetailTakesNoInput() {
        Rig rig;
        // Set before the window exists, so the detail opens already disconnected. The pulse click
        // writes nothing and the menu button is disabled.
        rig.grid.setConnected(false);
        PanelWindow w(rig);
        QVERIFY2(w.window, qPrintable(w.component->errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        QVERIFY(rig.detail.open(rig.ui.getWidget("pu")));
        QTRY_VERIFY(w.shown(QStringLiteral("pulseButton")));
        w.click(w.shown(QStringLiteral("pulseButton")));
        QTest::qWait(50);
        QVERIFY(rig.services.writes.empty());
        QVERIFY(!w.shown(QStringLiteral("detailMenuButton"))->isEnabled());
    }

    // The age of the last server value, while the user setting asks for it.
    void timestampCountsFromTheServerValue() {
        // The clock is virtual for this scope, so advance() moves time exactly and Rig's
        // serverSends stamps the switch at the start.
        ScopedVirtualClock time;
        Rig rig;
        rig.frameModel.setController(&rig.detail);
        QVERIFY(rig.detail.open(rig.ui.getWidget("sw")));
        // Empty until the timestamp setting is on, even with the detail open.
        QCOMPARE(rig.frameModel.timestampText(), QString());
        rig.frameModel.setTimestampShown(true);
        QCOMPARE(rig.frameModel.timestampText(), QStringLiteral("00:00"));
        // 65000 ms reads "01:05". Adding 3600000 ms makes 3665 s, which reads "01:01:05"; hours
        // appear only once they are non-zero.
        time.clock.advance(65'000);
        QCOMPARE(rig.frameModel.timestampText(), QStringLiteral("01:05"));
        time.clock.advance(3'600'000);
        QCOMPARE(rig.frameModel.timestampText(), QStringLiteral("01:01:05"));
        rig.detail.close();
        // "di" never got a server value, so the placeholder shows. With no detail open the text is
        // empty.
        QVERIFY(rig.detail.open(rig.ui.getWidget("di")));
        QCOMPARE(rig.frameModel.timestampText(), QStringLiteral("-- : -- : --"));
        rig.detail.close();
        QCOMPARE(rig.frameModel.timestampText(), QString());
    }

    // Rows: a full-screen alert, a side popup, and do-not-disturb, which suppresses the alert.
    void alertShowsTheNodesDetail_data() {
        QTest::addColumn<bool>("popup");
        QTest::addColumn<bool>("doNotDisturb");
        QTest::newRow("full screen") << false << false;
        QTest::newRow("side popup") << true << false;
        QTest::newRow("do not disturb") << false << true;
    }
    void alertShowsTheNodesDetail() {
        QFETCH(bool, popup);
        QFETCH(bool, doNotDisturb);
        Rig rig;
        AccountWidgetState account;
        // The first gate returns the row's doNotDisturb, captured by value. setAlert then returns
        // false and nothing shows.
        account.setUserInterface(&rig.ui, WidgetAlertGates{[=] { return doNotDisturb; }, {}, {}});
        PanelWindow w(rig, &account);
        QVERIFY2(w.window, qPrintable(w.component->errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        auto* host = w.root->property("alertHost").value<QObject*>();
        WidgetAlert alert;
        alert.widgetId = "pu";
        alert.popup = popup;
        alert.title = "Front door";
        QCOMPARE(account.alerts()->setAlert(alert), !doNotDisturb);
        if (doNotDisturb) {
            QTest::qWait(50);
            QVERIFY(!host->property("visible").toBool());
            QVERIFY(!account.alertActive());
            return;
        }
        // The alert host loads its own detail. The page's controller stays closed, and the title
        // shows the alert's title, not the node label.
        QTRY_VERIFY(host->property("detailItem").value<QObject*>());
        QVERIFY(host->property("visible").toBool());
        // The page's own detail stays closed: the alert has its own.
        QVERIFY(!rig.detail.isOpen());
        QQuickItem* hostItem = host->property("contentItem").value<QQuickItem*>();
        QQuickItem* title = PanelWindow::findItem(hostItem, QStringLiteral("detailTitle"));
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Front door"));
        const double width = host->property("width").toDouble();
        // A popup is narrower than the window; a full-screen alert is not.
        QCOMPARE(width < w.window->width(), popup);

        // Closing the host's detail ends the alert and hides the host.
        w.click(PanelWindow::findItem(hostItem, QStringLiteral("detailClose")));
        QTRY_VERIFY(!account.alerts()->isActive());
        QTRY_VERIFY(!host->property("visible").toBool());
        QVERIFY(!account.alerts()->isActive());
        QVERIFY2(g_messages.isEmpty(), qPrintable(warnings()));
    }

    // A newer alert replaces the shown one; the doorbell's dismissal clears it.
    void newAlertReplacesTheOld() {
        Rig rig;
        AccountWidgetState account;
        account.setUserInterface(&rig.ui, {});
        // The alert has its own DetailController, separate from the page's, which this reads
        // directly.
        auto* detail = qobject_cast<DetailController*>(account.alertDetail());
        QVERIFY(account.alerts()->setAlert(WidgetAlert{"pu", false, false, {}, false}));
        QCOMPARE(detail->qmlNodeId(), QStringLiteral("pu"));
        // A second alert moves that detail to the new node without any clearing first.
        QVERIFY(account.alerts()->setAlert(WidgetAlert{"di", false, false, {}, false}));
        QCOMPARE(detail->qmlNodeId(), QStringLiteral("di"));
        QVERIFY(account.alertActive());
        // Clearing closes the alert's detail and ends the alert.
        account.alerts()->clearAlert();
        QVERIFY(!detail->isOpen());
        QVERIFY(!account.alertActive());
        // A locked node shows no detail, so its alert ends at once.
        QVERIFY(account.alerts()->setAlert(WidgetAlert{"locked", false, false, {}, false}));
        QVERIFY(!account.alertActive());
        QVERIFY(!account.alerts()->isActive());
    }
};

// Creates the application object and runs every private slot as a test. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestDetailViews)
#include "test_detail_views.moc"
