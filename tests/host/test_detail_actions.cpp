// The detail action menu's own entries and the views that stand in for failed views:
// the menu offers only the entries this client carries out, as the account, the node and
// the desktop allow; "Rename" keeps the user's label per widget language and the detail
// shows it; "Favorites" changes the favourites only when the detail closes; the
// background colour is kept per widget; a cell view that fails to load is replaced by
// the error frame and logged at ERROR level; a failed entry view gives way to the
// failure page.
#include "core/log/Log.h"
#include "core/log/Logs.h"
#include "host/HostRuntime.h"
#include "host/viewmodels/DetailFrameModel.h"
#include "host/viewmodels/RegisterViewModels.h"
#include "host/viewmodels/ViewFailureReporter.h"
#include "model/tree/UserInterface.h"
#include "widgets/framework/DetailController.h"
#include "widgets/framework/WidgetPreferences.h"
#include "widgets/framework/WidgetTypeRegistry.h"
#include "widgets/lighting/LightingTypes.h"
#include "widgets/support/FakeComponentServices.h"
#include "tests/host/support/ViewFixtures.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace veltra;
using veltra::test::BlankIcons;
using veltra::test::FakeComponentServices;
using veltra::test::NoNavigation;

namespace {

// Every message above info level that Qt reported during the current test; cleared in init.
QStringList g_messages;

// Debug and info messages are ignored. Anything else, QML warnings included, counts against the
// tests that require no messages.
void captureMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) g_messages << message;
}

// Joined into one text for QVERIFY2's failure output.
QString warnings() { return g_messages.join(QLatin1Char('\n')); }

// Routes the program's logger into two strings for one test: every line goes to text, and ERROR
// lines also go to errors. The destructor uninstalls the logger, so a later test's CapturedLogs
// starts from its own Logs.
struct CapturedLogs {
    CapturedLogs() {
        logs.setConsoleSink([this](LogLvl level, std::string_view line, std::string_view) {
            if (level == LogLvl::ERROR) errors += std::string(line) + "\n";
            text += std::string(line) + "\n";
        });
        logs.setConfig({{"enableDebugLogs", true}});
        logs.releaseBootLogs();
        Log::setLogger(&logs);
    }
    ~CapturedLogs() { Log::setLogger(nullptr); }
    // Flushes first so that lines still held by Logs reach the sink before the search. Only ERROR
    // lines are searched.
    bool hasError(std::string_view part) {
        logs.flush();
        return errors.find(part) != std::string::npos;
    }
    // Declared first: the logger still writes to them while it goes.
    std::string text;
    std::string errors;
    Logs logs;
};

// Builds a widget node in the document's shape: render id and cell mode, a label, and the
// component id it is bound to.
json::object widget(std::string_view renderId, std::string_view componentId, std::string_view label) {
    return {{"widgetConfig", {{"renderId", renderId}, {"mode", "cell"}}},
            {"config", {{"label", label}}},
            {"status", {{"componentId", componentId}}}};
}

// A small tree: the root "ambients" holds a grid G (a lamp, sw, and a shape) and a map M holding
// another lamp, msw. The menu rows rely on this: msw sits inside a map, and shape is a
// SimpleShapeWidget.
json::object document() {
    return {{"config", {{"version", "4.13.1"}}},
            {"widgetNodes",
             {{"ambients", {{"config", {{"label", "Home"}}}, {"children", json::array{"G", "M"}}}},
              {"G", {{"config", {{"label", "Living room"}}}, {"children", json::array{"sw", "shape"}}}},
              {"M", {{"config", {{"label", "Plan"}}}, {"gridConfig", {{"type", "map"}}}, {"children", json::array{"msw"}}}},
              {"sw", widget("SwitchWidget", "C-sw", "Lamp")},
              {"shape", widget("SimpleShapeWidget", "", "Shape")},
              {"msw", widget("SwitchWidget", "C-msw", "Map lamp")}}},
            {"assets", json::object()}};
}

// One loaded UserInterface with fake services and the global behaviour factory, a DetailController
// with no navigation, and a DetailFrameModel attached to that controller. Saves land in saved by
// key, so a test can read what would be stored, for example saved["widgetLabels"].
struct Rig {
    Rig() {
        ui.setServices(&services);
        ui.setBehaviourFactory(WidgetTypeRegistry::global().behaviourFactory());
        ui.setSaveStorage([this](const std::string& key, const json::value& value) { saved[key] = value; });
        // The services, behaviour factory and save hook are all set before the document loads.
        ui.loadDocument(document(), DocumentSource::Cache);
        frameModel.setController(&detail);
    }
    // The render ids of the entries the frame model currently offers, in the model's order.
    QStringList menu() const {
        QStringList ids;
        for (const QVariant& entry : frameModel.actions()) ids << entry.toMap().value(QStringLiteral("renderId")).toString();
        return ids;
    }
    // Also returns false when the entry is not offered at all.
    bool checked(const QString& renderId) const {
        for (const QVariant& entry : frameModel.actions())
            if (entry.toMap().value(QStringLiteral("renderId")).toString() == renderId)
                return entry.toMap().value(QStringLiteral("checked")).toBool();
        return false;
    }
    // Members are built in declaration order, and detail takes the address of navigation, which is
    // declared above it.
    FakeComponentServices services;
    UserInterface ui;
    NoNavigation navigation;
    DetailController detail{&navigation};
    DetailFrameModel frameModel;
    // The last value written for each storage key.
    json::object saved;
};

// Depth-first search by objectName; returns the first match in child order, or null.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

}  // namespace

class TestDetailActions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once for the whole suite: it registers the lighting widget types in the global registry
    // and the view models, and installs the message handler that stays until cleanupTestCase.
    void initTestCase() {
        lighting::registerLightingWidgets(WidgetTypeRegistry::global());
        registerViewModels();
        qInstallMessageHandler(captureMessages);
    }
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }
    void init() { g_messages.clear(); }
    // Runs deferred deletes so that objects queued with deleteLater by one test are gone before
    // the next one starts.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Each row gives a node id, the two context flags, and the entries expected, in order.
    void menuEntriesFollowTheRules_data() {
        QTest::addColumn<QString>("nodeId");
        QTest::addColumn<bool>("hideAppHome");
        QTest::addColumn<bool>("editDefaultGrid");
        QTest::addColumn<QStringList>("expected");
        const QString label = QStringLiteral("WidgetLabelAction"), favorite = QStringLiteral("FavoriteAction"),
                      background = QStringLiteral("WidgetBackgroundAction"),
                      defaultGrid = QStringLiteral("WidgetDefaultGridAction");
        QTest::newRow("grid widget") << "sw" << false << false << QStringList{label, favorite, background};
        // hideAppHome drops the favourites entry.
        QTest::newRow("no home page: no favourites") << "sw" << true << false << QStringList{label, background};
        QTest::newRow("inside a map: no background") << "msw" << false << false << QStringList{label, favorite};
        QTest::newRow("full-render widget: no background") << "shape" << false << false << QStringList{label, favorite};
        // The default-grid entry is offered for the grid only while editDefaultGrid is on.
        QTest::newRow("default grid editable") << "G" << false << true << QStringList{label, favorite, background, defaultGrid};
        QTest::newRow("default grid not editable") << "G" << false << false << QStringList{label, favorite, background};
    }
    // The detail's list holds every kind of entry; what shows is what this client
    // carries out, as the rules allow. Later features and hardware buttons never show.
    void menuEntriesFollowTheRules() {
        QFETCH(QString, nodeId);
        QFETCH(bool, hideAppHome);
        QFETCH(bool, editDefaultGrid);
        QFETCH(QStringList, expected);
        Rig rig;
        DetailActionContext context;
        context.hideAppHome = hideAppHome;
        context.editDefaultGrid = editDefaultGrid;
        // Both history flags are set, so the history entry's absence from every expected list
        // cannot come from the context.
        context.componentHistoryFeature = context.componentSupportsHistory = true;
        rig.detail.setActionContext(context);
        QVERIFY(rig.detail.open(rig.ui.getWidget(nodeId.toStdString())));
        // The full list that the detail provides; menu() must return the allowed subset in this
        // same order.
        rig.frameModel.setDetailActions(QVariantList{
            QVariantMap{{"renderId", "WidgetLabelAction"}}, QVariantMap{{"renderId", "FavoriteAction"}},
            QVariantMap{{"renderId", "WidgetBackgroundAction"}}, QVariantMap{{"renderId", "WidgetDefaultGridAction"}},
            QVariantMap{{"renderId", "WidgetScheduleEventsAction"}}, QVariantMap{{"renderId", "WidgetStateTimerAction"}},
            QVariantMap{{"renderId", "ActivityAction"}}, QVariantMap{{"renderId", "WidgetNotificationAction"}},
            QVariantMap{{"renderId", "WidgetHistoryAction"}}, QVariantMap{{"renderId", "WidgetPhysicalButtonAction"}},
            QVariantMap{{"renderId", "WidgetPhysicalButtonListAction"}}});
        QCOMPARE(rig.menu(), expected);
    }

    // The node that already is the start page keeps the entry (to clear it) even where
    // editing the default page would not offer it otherwise; choosing it toggles.
    void defaultViewTogglesTheStartPage() {
        Rig rig;
        DetailActionContext context;
        context.editDefaultGrid = true;
        rig.detail.setActionContext(context);
        QVERIFY(rig.detail.open(rig.ui.getWidget("G")));
        rig.frameModel.setDetailActions(QVariantList{QVariantMap{{"renderId", "WidgetDefaultGridAction"}}});
        // Not checked at first, because G is not yet the start page.
        QVERIFY(!rig.checked(QStringLiteral("WidgetDefaultGridAction")));
        rig.frameModel.triggerAction(QStringLiteral("WidgetDefaultGridAction"));
        QCOMPARE(rig.ui.defaultGridId(), std::string("G"));
        // The choice is saved under widgetDefaultGridId.
        QCOMPARE(rig.saved.at("widgetDefaultGridId"), json::value("G"));
        QVERIFY(rig.checked(QStringLiteral("WidgetDefaultGridAction")));
        rig.frameModel.triggerAction(QStringLiteral("WidgetDefaultGridAction"));
        // Choosing it a second time clears it: the saved id becomes an empty string, and G is no
        // longer the default grid.
        QCOMPARE(rig.saved.at("widgetDefaultGridId"), json::value(""));
        QVERIFY(rig.ui.defaultGridId() != "G");
    }

    // The label belongs to the widget language it was given in; the node's own label
    // shows in other languages and again once the user's label is emptied.
    void renameKeepsTheLabelPerLanguage() {
        Rig rig;
        rig.ui.setWidgetLanguage("de-DE");
        QVERIFY(rig.detail.open(rig.ui.getWidget("sw")));
        // Choosing the label entry does not rename anything; it asks the view for an editor and
        // passes the entry's render id.
        QSignalSpy editor(&rig.frameModel, &DetailFrameModel::editorRequested);
        rig.frameModel.triggerAction(QStringLiteral("WidgetLabelAction"));
        QCOMPARE(editor.size(), 1);
        QCOMPARE(editor[0][0].toString(), QStringLiteral("WidgetLabelAction"));

        QSignalSpy changed(&rig.frameModel, &DetailFrameModel::changed);
        // Surrounding spaces are trimmed, so "  Leselampe " is stored and shown as "Leselampe".
        rig.frameModel.rename(QStringLiteral("  Leselampe "));
        QVERIFY(!changed.isEmpty());
        QCOMPARE(rig.frameModel.label(), QStringLiteral("Leselampe"));
        QCOMPARE(rig.frameModel.ownLabel(), QStringLiteral("Leselampe"));
        // Saved labels are keyed by node id and then by widget language.
        QCOMPARE(rig.saved.at("widgetLabels"), json::parse(R"({"sw":{"de-DE":"Leselampe"}})"));

        rig.ui.setWidgetLanguage("fr-FR");
        // In fr-FR the node's own label, Lamp, shows, since only de-DE has a user label so far.
        QCOMPARE(rig.ui.getWidget("sw")->label(), std::string("Lamp"));
        rig.frameModel.rename(QStringLiteral("Liseuse"));
        QCOMPARE(rig.saved.at("widgetLabels"), json::parse(R"({"sw":{"de-DE":"Leselampe","fr-FR":"Liseuse"}})"));
        // Another spelling of the same language replaces the entry instead of adding one.
        rig.ui.setWidgetLanguage("de-AT");
        // Under de-AT the de-DE label still shows, matched on the language part.
        QCOMPARE(rig.frameModel.ownLabel(), QStringLiteral("Leselampe"));
        rig.frameModel.rename(QStringLiteral("Lampe"));
        // The de-DE entry is gone and de-AT holds the new label; the fr-FR entry is untouched.
        QCOMPARE(rig.saved.at("widgetLabels"), json::parse(R"({"sw":{"fr-FR":"Liseuse","de-AT":"Lampe"}})"));
        // An empty rename removes the entry for the language in force. Doing it under de-AT and
        // then under fr-FR empties the whole map.
        rig.frameModel.rename(QString());
        rig.ui.setWidgetLanguage("fr-FR");
        rig.frameModel.rename(QString());
        QCOMPARE(rig.saved.at("widgetLabels"), json::value(json::object{}));
        // With no user label left, label() falls back to the node's own label.
        QCOMPARE(rig.frameModel.label(), QStringLiteral("Lamp"));
    }

    // The detail's header shows the user's label.
    void renamedLabelShowsInTheDetailHeader() {
        Rig rig;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        // BlankIcons answers the "assets" image requests, so the frame's images resolve without
        // real assets. The engine takes ownership of the provider.
        engine.addImageProvider(QStringLiteral("assets"), new BlankIcons);
        engine.rootContext()->setContextProperty(QStringLiteral("testFrame"), &rig.frameModel);
        QQmlComponent component(&engine);
        // A wrapper window around DetailFrame, bound to the rig's frame model through the
        // testFrame context property.
        component.setData("import QtQuick\nimport Veltra\n"
                          "Window { width: 500; height: 600; visible: true\n"
                          "  DetailFrame { anchors.fill: parent; model: testFrame }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/Veltra/test/FrameWrapper.qml")));
        std::unique_ptr<QObject> root(component.create());
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        QVERIFY2(window, qPrintable(component.errorString()));
        // The detail is opened after the window exists, so the header must follow the model's
        // change instead of an initial value.
        QVERIFY(rig.detail.open(rig.ui.getWidget("sw")));
        QQuickItem* title = findItem(window->contentItem(), QStringLiteral("detailTitle"));
        QVERIFY(title);
        QTRY_COMPARE(title->property("text").toString(), QStringLiteral("Lamp"));

        rig.frameModel.triggerAction(QStringLiteral("WidgetLabelAction"));
        QQuickItem* field = findItem(window->contentItem(), QStringLiteral("renameField"));
        // The rename field shows in response to triggerAction; QTRY allows for the view reacting
        // through its bindings.
        QTRY_VERIFY(field && field->isVisible());
        field->setProperty("text", QStringLiteral("Reading lamp"));
        // Sets the field's text directly and then calls the editor's saveLabel method.
        QMetaObject::invokeMethod(findItem(window->contentItem(), QStringLiteral("detailActionEditor")), "saveLabel");
        QTRY_COMPARE(title->property("text").toString(), QStringLiteral("Reading lamp"));
        // The editor's field is hidden again once the label is saved.
        QVERIFY(!field->isVisible());
        QVERIFY2(g_messages.isEmpty(), qPrintable(warnings()));
    }

    // Choosing "Favorites" marks the entry at once but changes the favourites only when
    // the detail closes; choosing it twice changes nothing.
    void favoriteToggledOnClose_data() {
        // How many times Favorites is chosen, and whether the node is a favourite after the detail
        // closes.
        QTest::addColumn<int>("choices");
        QTest::addColumn<bool>("favoriteAfter");
        QTest::newRow("once") << 1 << true;
        QTest::newRow("twice") << 2 << false;
    }
    void favoriteToggledOnClose() {
        QFETCH(int, choices);
        QFETCH(bool, favoriteAfter);
        Rig rig;
        WidgetNode* lamp = rig.ui.getWidget("sw");
        QVERIFY(rig.detail.open(lamp));
        for (int i = 0; i < choices; ++i) rig.frameModel.triggerAction(QStringLiteral("FavoriteAction"));
        QCOMPARE(rig.checked(QStringLiteral("FavoriteAction")), favoriteAfter);
        // Until close, neither the tree nor the storage has changed.
        QVERIFY(!rig.ui.isFavoriteWidgetNode(lamp));
        QVERIFY(!rig.saved.contains("userFavorites"));
        QVERIFY(rig.detail.close());
        QCOMPARE(rig.ui.isFavoriteWidgetNode(lamp), favoriteAfter);
        QCOMPARE(rig.saved.contains("userFavorites"), favoriteAfter);
        // The stored favourites are compared against a string value that holds the JSON list text.
        if (favoriteAfter) QCOMPARE(rig.saved.at("userFavorites"), json::value(R"(["sw"])"));

        // And back out, the same way.
        if (!favoriteAfter) return;
        // After reopening, the entry shows as checked because the node is now a favourite; one
        // more choice followed by close removes it.
        QVERIFY(rig.detail.open(lamp));
        QVERIFY(rig.checked(QStringLiteral("FavoriteAction")));
        rig.frameModel.triggerAction(QStringLiteral("FavoriteAction"));
        QVERIFY(rig.ui.isFavoriteWidgetNode(lamp));
        QVERIFY(rig.detail.close());
        QVERIFY(!rig.ui.isFavoriteWidgetNode(lamp));
    }

    // A favourite chosen in a detail whose frame went away (a page change) still lands.
    void favoriteLandsWithoutTheFrame() {
        Rig rig;
        // A second frame model on the same controller is destroyed before close, yet the favourite
        // still lands, so the pending choice outlives the frame.
        auto frame = std::make_unique<DetailFrameModel>();
        frame->setController(&rig.detail);
        QVERIFY(rig.detail.open(rig.ui.getWidget("sw")));
        frame->triggerAction(QStringLiteral("FavoriteAction"));
        frame.reset();
        QVERIFY(rig.detail.close());
        QVERIFY(rig.ui.isFavoriteWidgetNode(rig.ui.getWidget("sw")));
    }

    void backgroundColourKeptPerWidget() {
        Rig rig;
        QVERIFY(rig.detail.open(rig.ui.getWidget("sw")));
        rig.frameModel.setBackgroundColor(QStringLiteral("#2980B9"));
        // The colour is normalised to lower case, so #2980B9 becomes #2980b9.
        QCOMPARE(rig.frameModel.backgroundColor(), QStringLiteral("#2980b9"));
        QCOMPARE(widgetBackgroundColor(rig.ui, "sw"), std::string("#2980b9"));
        // Other nodes are unaffected: G has no colour and yields an empty string.
        QCOMPARE(widgetBackgroundColor(rig.ui, "G"), std::string());
        // Saved under backgrounds with the key "widget-" followed by the node id.
        QCOMPARE(rig.saved.at("backgrounds"), json::parse(R"({"widget-sw":{"color":"#2980b9"}})"));
        // Not a colour: the choice is removed, and an empty entry goes.
        rig.frameModel.setBackgroundColor(QStringLiteral("javascript:alert(1)"));
        QCOMPARE(rig.frameModel.backgroundColor(), QString());
        QCOMPARE(rig.saved.at("backgrounds"), json::value(json::object{}));
    }

    // The exact QML the cell frame uses when its view fails to load: the error frame with
    // the widget's label, and one ERROR entry with the error text and the view.
    void errorFrameStandsInForAFailedCellView() {
        CapturedLogs logs;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A cell view written to a temporary file; NoSuchType is not a known type, so loading the
        // file fails.
        const QString broken = dir.filePath(QStringLiteral("BrokenCell.qml"));
        {
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("import QtQuick\nItem { property int x: NoSuchType { } }\n");
        }
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        // Hooks the reporter into this engine before any component is created.
        ViewFailureReporter::watch(engine);
        QQmlComponent component(&engine);
        // The wrapper copies only what the cell frame needs. The first Loader loads the cell view,
        // and the second becomes active when the first reaches Loader.Error, drawing
        // CellErrorFrame over it. cellComponent is null, so errorText is empty here and the test
        // looks for the error text in the log instead.
        component.setData(
            "import QtQuick\nimport Veltra\n"
            "Window { id: win; width: 300; height: 300; visible: true\n"
            "  property string cellView\n"
            "  Item { id: frame; width: 160; height: 120\n"
            "    property string label: \"Lamp\"\n"
            "    property string mode: \"cell\"\n"
            "    property string cellView: win.cellView\n"
            "    property Component cellComponent: null\n"
            "    Loader { id: cellLoader; anchors.fill: parent; source: frame.cellView }\n"
            // What WidgetFrame adds:
            "    Loader {\n"
            "        anchors.fill: parent\n"
            "        active: cellLoader.status === Loader.Error\n"
            "        sourceComponent: CellErrorFrame {\n"
            "            objectName: \"cellErrorFrame\"\n"
            "            label: frame.label\n"
            "            mode: frame.mode\n"
            "            view: frame.cellView\n"
            "            errorText: frame.cellComponent ? frame.cellComponent.errorString() : \"\"\n"
            "        }\n"
            "    }\n"
            "  }\n"
            "}\n",
            QUrl(QStringLiteral("qrc:/Veltra/test/CellWrapper.qml")));
        // The broken file's URL is passed as an initial property, so the load starts as soon as
        // the window is created.
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("cellView"), QUrl::fromLocalFile(broken).toString()}}));
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        QVERIFY2(window, qPrintable(component.errorString()));
        QQuickItem* errorFrame = nullptr;
        // QTRY because the loader's error status arrives after creation; the assignment keeps the
        // frame that was found, and a failure prints the captured warnings.
        QTRY_VERIFY2((errorFrame = findItem(window->contentItem(), QStringLiteral("cellErrorFrame"))), qPrintable(warnings()));
        QCOMPARE(findItem(errorFrame, QStringLiteral("cellErrorLabel"))->property("text").toString(), QStringLiteral("Lamp"));
        QVERIFY(findItem(errorFrame, QStringLiteral("bugReport")));
        // The ERROR entry must carry the tag widget:view:error, the file name, and the name of the
        // missing type.
        QVERIFY(logs.hasError("widget:view:error"));
        QVERIFY2(logs.hasError("BrokenCell.qml"), logs.errors.c_str());
        QVERIFY2(logs.hasError("NoSuchType"), logs.errors.c_str());
    }

    // A window whose entry view fails shows the failure page with Qt's errors instead.
    void failedEntryViewShowsTheFailurePage() {
        CapturedLogs logs;
        QTemporaryDir dir;
        const QString broken = dir.filePath(QStringLiteral("index.qml"));
        {
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file holds two errors, an undefined name and an unknown type, Missing; the test
            // looks for Missing in the page and in the log.
            file.write("import QtQuick\nRectangle { color: undefinedColour; Missing { } }\n");
        }
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        // The view uses this test's engine. setSource loads a local file synchronously, so the
        // status is already Error on the next line.
        QQuickView view(&engine, nullptr);
        view.setSource(QUrl::fromLocalFile(broken));
        QCOMPARE(view.status(), QQuickView::Error);
        // showFailurePage switches the view's source to failurePageUrl and hands Qt's errors to
        // the page's errorText and stack properties.
        HostRuntime::showFailurePage(view);
        QCOMPARE(view.source(), HostRuntime::failurePageUrl());
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(warnings()));
        QQuickItem* page = view.rootObject();
        QVERIFY(page);
        QVERIFY(page->property("errorText").toString().contains(QStringLiteral("Missing")));
        // The stack holds file and line, for example index.qml:2 for the Missing element on the
        // file's second line.
        QVERIFY(page->property("stack").toString().contains(QStringLiteral("index.qml:2")));
        QVERIFY(findItem(page, QStringLiteral("bugReport")));
        QVERIFY(logs.hasError("app:view:error"));
        QVERIFY(logs.hasError("Missing"));
        // The page failing too would not loop.
        HostRuntime::showFailurePage(view);
        // A second call while the page is already shown keeps the same source.
        QCOMPARE(view.source(), HostRuntime::failurePageUrl());
    }

    // The "Bug report" button hands the packed log to the save dialog's answer.
    void bugReportSavesTheLogs() {
        CapturedLogs logs;
        // Logs one line so that the packed log is not empty.
        Log::info("test:marker");
        ViewFailureReporter reporter;
        // The reporter packs its log from this Logs instance.
        reporter.setLogs(&logs.logs);
        QSignalSpy asked(&reporter, &ViewFailureReporter::logSaveRequested);
        // downloadLogs does not write a file itself; it asks for a save target through
        // logSaveRequested. QTRY allows the request to arrive later.
        reporter.downloadLogs();
        QTRY_COMPARE(asked.size(), 1);
        QVERIFY(reporter.logFileUrl().isValid());
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("logs.gz"));
        // saveLogFile writes the packed log to the chosen path; a non-empty file shows that
        // something was written.
        QVERIFY(reporter.saveLogFile(QUrl::fromLocalFile(target)));
        QVERIFY(QFileInfo(target).size() > 0);
    }
};

// QTEST_MAIN creates a GUI application, which the windows and views in these tests need.
QTEST_MAIN(TestDetailActions)
#include "test_detail_actions.moc"
