// Reading interface documents: roots, nesting, orphans, defaults, the version gate,
// the export and bad input.
#include "core/Config.h"
#include "core/log/Logs.h"
#include "model/ui/DocumentParser.h"
#include "model/ui/InterfaceDocument.h"
#include "model/ui/NodeLinkList.h"
#include "model/ui/NodeRecords.h"
#include "model/ui/UiErrors.h"

#include <QFile>
#include <QTest>

using namespace veltra;

namespace {

// Returns a null value when the fixture file cannot be opened, so a caller should check
// is_object() before indexing into it, as functionsDevicesLightingNest does.
json::value readSample(const char* name) {
    QFile f(QStringLiteral(VELTRA_SIM_DATA_DIR "/interfaces/%1.json").arg(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    return json::parse(f.readAll().toStdString());
}

// Searches the parsed (id, record) pairs one by one. The returned pointer points into trees and is
// valid only while trees lives. A null result is how tests assert that an id is not a root, as
// with devices and lighting.
const json::object* findTree(const ParsedTrees& trees, std::string_view id) {
    for (const auto& [k, v] : trees)
        if (k == id) return &v;
    return nullptr;
}

// Lists the ids of the record's children in their stored order. It reads "children" with at(), so
// it relies on every parsed record carrying a children array, even an empty one like B's in the
// cycle test.
std::vector<std::string> childIds(const json::object& record) {
    std::vector<std::string> ids;
    for (const auto& c : record.at("children").as_array()) ids.emplace_back(c.as_object().at("id").as_string());
    return ids;
}

// Returns the first child whose id matches, or null. Tests use it to walk one level down a tree,
// for example functions, then devices, then lighting.
const json::object* childById(const json::object& record, std::string_view id) {
    for (const auto& c : record.at("children").as_array())
        if (c.as_object().at("id").as_string() == id) return &c.as_object();
    return nullptr;
}

// Builds the smallest document that load accepts: a config with a version, the given widgetNodes,
// and an assets object with an empty map. The no widgetNodes and no assets rows show what happens
// when a part is absent.
json::object doc(json::object nodes, json::value config = json::object{{"version", "4.13.1"}}) {
    return {{"config", std::move(config)}, {"widgetNodes", std::move(nodes)}, {"assets", json::object{{"map", json::object()}}}};
}

// For one test's scope, installs a Logs instance as the global logger and copies each console line
// into text, with debug logs enabled. The destructor clears the global logger, because otherwise
// it would point at this object after it is destroyed.
struct CapturedLogs {
    CapturedLogs() {
        logs.setConsoleSink([this](LogLvl, std::string_view line, std::string_view) { text += std::string(line) + "\n"; });
        logs.setConfig({{"enableDebugLogs", true}});
        logs.releaseBootLogs();
        Log::setLogger(&logs);
    }
    ~CapturedLogs() { Log::setLogger(nullptr); }
    // Flushes first so that buffered lines reach the sink before searching. The check is a plain
    // substring match on a log tag.
    bool has(std::string_view tag) {
        logs.flush();
        return text.find(tag) != std::string::npos;
    }
    Logs logs;
    std::string text;
};

}  // namespace

class TestUiDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The config's roots record has 33 entries, and parsing creates each of them even when the
    // document gives no node for it. A document root keeps its own children, but its built-in
    // label wins: here "My place" becomes "Home".
    void everyRootExistsWithBuiltInMembers() {
        const auto roots = CONFIG.record("roots");
        QCOMPARE(roots.size(), std::size_t(33));
        ParsedTrees trees = DocumentParser::parseVoskWidgetNodes(
            {{"ambients", {{"config", {{"label", "My place"}}}, {"children", json::array{"A"}}}},
             {"A", {{"config", {{"label", "Kitchen"}}}}}});
        // Built-in label wins, children are the document's.
        const json::object* ambients = findTree(trees, "ambients");
        QVERIFY(ambients);
        QCOMPARE(ambients->at("config").at("label").as_string(), "Home");
        QCOMPARE(childIds(*ambients), std::vector<std::string>{"A"});
        for (std::string_view id : {"favorites", "functions", "schedule", "activities", "orphans", "custom-footer"})
            QVERIFY2(findTree(trees, id), std::string(id).c_str());
        QCOMPARE(findTree(trees, "scenarios")->at("config").at("label").as_string(), "Scenarios");
        QCOMPARE(findTree(trees, "scenarios")->at("config").at("icons").at("DEFAULT").at("id").as_string(),
                 "function-icon:scenarios");
        QCOMPARE(findTree(trees, "notifications")->at("status").at("componentId").as_string(), "notifications");
    }

    // In the house-classic sample, devices and lighting are not roots. They are nested as
    // functions, then devices, then lighting, and lighting keeps its children and its cell mode.
    void functionsDevicesLightingNest() {
        json::value sample = readSample("house-classic");
        QVERIFY(sample.is_object());
        ParsedTrees trees = DocumentParser::parseVoskWidgetNodes(sample.at("widgetNodes").as_object());
        QVERIFY(!findTree(trees, "devices"));
        QVERIFY(!findTree(trees, "lighting"));
        const json::object* functions = findTree(trees, "functions");
        QVERIFY(functions);
        const json::object* devices = childById(*functions, "devices");
        QVERIFY(devices);
        QCOMPARE(devices->at("config").at("label").as_string(), "Devices");
        const json::object* lighting = childById(*devices, "lighting");
        QVERIFY(lighting);
        QVERIFY(!lighting->at("children").as_array().empty());
        QCOMPARE(lighting->at("widgetConfig").at("mode").as_string(), "cell");
        // Roots keep the order of the built-in list; orphans come last.
        QCOMPARE(trees.front().first, std::string("favorites"));
        QCOMPARE(trees.back().first, std::string("orphans"));
    }

    // Nodes that no root reaches go under orphans in the document's own order: Z, Y, B. R and S
    // hang under ambients. The missing GONE is skipped with a log line rather than failing the
    // parse.
    void orphansInSourceOrderAndMissingChildSkipped() {
        CapturedLogs logs;
        ParsedTrees trees = DocumentParser::parseVoskWidgetNodes(
            {{"Z", {{"config", {{"label", "z"}}}}},
             {"ambients", {{"children", json::array{"R", "GONE", "S"}}}},
             {"R", json::object()},
             {"Y", json::object()},
             {"S", json::object()},
             {"B", json::object()}});
        QCOMPARE(childIds(*findTree(trees, "orphans")), (std::vector<std::string>{"Z", "Y", "B"}));
        QCOMPARE(childIds(*findTree(trees, "ambients")), (std::vector<std::string>{"R", "S"}));
        QVERIFY(logs.has("user:interface:parse:children:missing"));
    }

    // Each node is placed only once. Ambients takes A, and A takes C. A's own A and its ambients
    // are dropped as duplicates. B's C is dropped because C already sits under A, and C's A is
    // dropped too. The result is ambients [A, B], A [C], B [].
    void cyclesAndSharedChildrenTerminate() {
        CapturedLogs logs;
        ParsedTrees trees = DocumentParser::parseVoskWidgetNodes(
            {{"ambients", {{"children", json::array{"A", "B"}}}},
             {"A", {{"children", json::array{"C", "A", "ambients"}}}},
             {"B", {{"children", json::array{"C"}}}},
             {"C", {{"children", json::array{"A"}}}}});
        const json::object* ambients = findTree(trees, "ambients");
        QCOMPARE(childIds(*ambients), (std::vector<std::string>{"A", "B"}));
        QCOMPARE(childIds(*childById(*ambients, "A")), std::vector<std::string>{"C"});
        QVERIFY(childIds(*childById(*ambients, "B")).empty());
        QVERIFY(logs.has("user:interface:parse:children:duplicate"));
    }

    // A registered type's defaults, such as readonly false and mode classic for SwitchWidget, are
    // merged into config only when the node has a config object. defaultIconStatus DEFAULT is set
    // either way. An unregistered renderId leaves widgetType empty and keeps config and
    // widgetConfig as authored.
    void typeDefaultsOnlyWithConfig() {
        NodeRecords without = fillNodeRecords({{"widgetConfig", {{"renderId", "SwitchWidget"}}}});
        QVERIFY(!without.config->contains("readonly"));
        QCOMPARE(without.config->at("defaultIconStatus").as_string(), "DEFAULT");
        NodeRecords with = fillNodeRecords({{"widgetConfig", {{"renderId", "SwitchWidget"}}}, {"config", json::object()}});
        QCOMPARE(with.config->at("readonly"), json::value(false));
        QCOMPARE(with.config->at("mode").as_string(), "classic");
        NodeRecords unknown = fillNodeRecords({{"widgetConfig", {{"renderId", "FancyWidget"}}}, {"config", {{"x", 1}}}});
        QVERIFY(!unknown.widgetType);
        QCOMPARE(unknown.config->at("x"), json::value(1));
        QCOMPARE(unknown.widgetConfig->at("renderId").as_string(), "FancyWidget");
    }

    // Style strings are parsed into JSON objects. When a style fails to parse, the widget falls
    // back to DefaultWidget with a null mode and a log line. For grids, a columns value of "3"
    // gives 1 in gridConfig, while authoredColumns keeps 3, and a bad cellStyle is logged.
    void styleTexts() {
        CapturedLogs logs;
        NodeRecords good = fillNodeRecords({{"widgetConfig", {{"renderId", "DimmerWidget"}, {"style", R"({"color":"red"})"}}}});
        QCOMPARE(good.widgetConfig->at("style").at("color").as_string(), "red");
        NodeRecords bad = fillNodeRecords({{"widgetConfig", {{"renderId", "DimmerWidget"}, {"mode", "cell"}, {"style", "{nope"}}}});
        QCOMPARE(bad.widgetConfig->at("renderId").as_string(), "DefaultWidget");
        QVERIFY(bad.widgetConfig->at("mode").is_null());
        QVERIFY(logs.has("node:config:style"));
        NodeRecords grid = fillNodeRecords({{"gridConfig", {{"columns", "3"}, {"cellStyle", "[1"}}}});
        QCOMPARE(grid.gridConfig->at("columns"), json::value(1));
        QCOMPARE(grid.authoredColumns.value_or(0), 3);
        QVERIFY(logs.has("node:config:grid:cell:style"));
    }

    // The registry holds 85 types. A type may have an empty detailRenderId or no behaviour, and
    // find returns null for a renderId that is not registered, here ActivityListWidget.
    void registryDetailIds() {
        QCOMPARE(WidgetTypes::all().size(), std::size_t(85));
        QCOMPARE(WidgetTypes::find("SwitchWidget")->detailRenderId, std::string("SwitchDetail"));
        QCOMPARE(WidgetTypes::find("DefaultPlaceholderWidget")->detailRenderId, std::string("DefaultPlaceholderDetail"));
        QVERIFY(WidgetTypes::find("SystemNotificationWidget")->detailRenderId.empty());
        QVERIFY(!WidgetTypes::find("LinkedGridWidget")->hasBehaviour);
        QVERIFY(!WidgetTypes::find("ActivityListWidget"));
    }

    // Versions from 3.0.0 up are accepted. A missing version or a null config is rejected.
    // 3.0.0-beta is rejected because a pre-release orders below its release.
    void versionGate_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("2.9.9") << R"({"version":"2.9.9"})" << false;
        QTest::newRow("missing") << R"({})" << false;
        QTest::newRow("no config") << "null" << false;
        QTest::newRow("3.0.0") << R"({"version":"3.0.0"})" << true;
        QTest::newRow("4.13.1") << R"({"version":"4.13.1"})" << true;
        QTest::newRow("pre-release below") << R"({"version":"3.0.0-beta"})" << false;
    }
    // The QVERIFY(accepted) after load runs only when load did not throw. A rejection must carry
    // the server wording and the required version 3.0.0 in its data.
    void versionGate() {
        QFETCH(QString, config);
        QFETCH(bool, accepted);
        InterfaceDocument d;
        json::object document = doc({{"ambients", json::object()}}, json::parse(config.toStdString()));
        try {
            d.load(document, DocumentSource::Server);
            QVERIFY(accepted);
        } catch (const InvalidUserInterfaceVersionError& e) {
            QVERIFY(!accepted);
            QCOMPARE(e.message(), std::string("Outdated server user interface!"));
            QCOMPARE(e.data().at("required").as_string(), "3.0.0");
        }
    }

    // Each row pairs a bad input with the expected error name and message, and the message names
    // the source: server, cache or demo. The version rows use 1.0.0, below the 3.0.0 minimum.
    void failuresKeepPreviousConfig_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        const auto server = int(DocumentSource::Server), cache = int(DocumentSource::Cache), demo = int(DocumentSource::Demo);
        QTest::newRow("no document") << server << "null" << "UserInterfaceEmptyError" << "Missing user interface!";
        QTest::newRow("no widgetNodes") << server << R"({"assets":{},"config":{"version":"4.0.0"}})"
                                        << "UserInterfaceEmptyError" << "Missing user interface content!";
        QTest::newRow("widgetNodes not object") << cache << R"({"widgetNodes":[1],"config":{"version":"4.0.0"}})"
                                                << "UserInterfaceEmptyError" << "Missing user interface content!";
        QTest::newRow("no assets") << server << R"({"widgetNodes":{"a":{}},"config":{"version":"4.0.0"}})"
                                   << "UserInterfaceEmptyError" << "Missing user interface content!";
        QTest::newRow("old cache") << cache << R"({"widgetNodes":{"a":{}},"config":{"version":"1.0.0"}})"
                                   << "InvalidUserInterfaceVersionError" << "Outdated cache user interface!";
        QTest::newRow("old demo") << demo << R"({"widgetNodes":{"a":{}},"config":{"version":"1.0.0"}})"
                                  << "InvalidUserInterfaceVersionError" << "Outdated demo user interface!";
    }
    // A valid document named "first" is loaded first. The later failing load must leave that
    // config in place, so a rejected document never replaces the one already held.
    void failuresKeepPreviousConfig() {
        QFETCH(int, source);
        QFETCH(QString, document);
        QFETCH(QString, error);
        QFETCH(QString, message);
        InterfaceDocument d;
        d.load(doc({{"ambients", json::object()}}, json::object{{"version", "4.13.1"}, {"name", "first"}}),
               DocumentSource::Server);
        try {
            d.load(json::parse(document.toStdString()), DocumentSource(source));
            QFAIL("accepted");
        } catch (const BasicError& e) {
            QCOMPARE(QString::fromStdString(e.name()), error);
            QCOMPARE(QString::fromStdString(e.message()), message);
        }
        QCOMPARE(d.config().at("name").as_string(), "first");
    }

    // toJSON must return the widgetNodes exactly as received. Comparing the serialized text as
    // well as the values also checks that key order is kept. The house-map sample selects the map
    // style.
    void exportReturnsWhatWasReceived() {
        json::value sample = readSample("house-map");
        InterfaceDocument d;
        d.load(sample, DocumentSource::Server);
        QCOMPARE(d.style(), std::string("map"));
        QCOMPARE(d.toJSON().at("widgetNodes"), sample.at("widgetNodes"));
        QCOMPARE(json::serialize(d.toJSON().at("widgetNodes")), json::serialize(sample.at("widgetNodes")));
        QCOMPARE(d.config().at("deviceType").as_string(), "generic-device");
    }

    // A demo path that does not exist raises MissingUserInterfaceError with the demo-specific
    // message.
    void demoFileErrors() {
        try {
            InterfaceDocument::readDemoFile(QStringLiteral("/nonexistent/demo.json"));
            QFAIL("read");
        } catch (const MissingUserInterfaceError& e) {
            QCOMPARE(e.message(), std::string("Missing demo project json!"));
        }
    }

    // fromWire moves componentId and the data text into behavior.component, with data parsed into
    // JSON. An entry without data gets no data key. toWire reverses this and re-serializes data as
    // text. The Timer entry round-trips unchanged, null input gives an empty list, and data that
    // cannot be parsed throws UserInterfaceError.
    void nodeLinkLists() {
        json::array wire{json::object{{"id", "1"}, {"type", "Virtual"}, {"linkedNodeId", "N"}, {"componentId", "C"},
                                      {"data", R"({"value":1})"}},
                         json::object{{"id", "2"}, {"type", "Timer"}, {"duration", 500}},
                         json::object{{"id", "3"}, {"type", "Virtual"}, {"componentId", "C"}}};
        json::array records = NodeLinkList::fromWire(wire);
        QCOMPARE(records[0].at("behavior").at("component").at("data").at("value"), json::value(1));
        QVERIFY(!records[0].as_object().contains("componentId"));
        QVERIFY(!records[2].at("behavior").at("component").as_object().contains("data"));
        json::array back = NodeLinkList::toWire(records);
        QCOMPARE(back[0].at("data").as_string(), R"({"value":1})");
        QVERIFY(!back[2].as_object().contains("data"));
        QCOMPARE(back[1], wire[1]);
        QVERIFY(NodeLinkList::fromWire(nullptr).empty());
        QVERIFY_THROWS_EXCEPTION(UserInterfaceError,
                                 NodeLinkList::fromWire(json::array{json::object{{"data", "{bad"}}}));
    }
};

// Runs the tests without a GUI application. The moc include that follows is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestUiDocument)
#include "test_ui_document.moc"
