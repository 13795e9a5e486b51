// The two demo projects as the program ships them: found through the application asset
// map, read without a warning, past the version gate, every widget family present with
// its state, every picture resolvable, floor plans behind the map pages, and function
// lists that link to real nodes.
#include "assets/manifest/ModelAssets.h"
#include "assets/themes/DemoCodes.h"
#include "assets/themes/Themes.h"
#include "core/LoginCode.h"
#include "core/log/Logs.h"
#include "model/tree/UserInterface.h"
#include "model/ui/InterfaceDocument.h"
#include "model/ui/WidgetTypes.h"

#include <QFile>
#include <QSvgRenderer>
#include <QTest>
#include <QUrl>

#include <set>

using namespace veltra;

namespace {

// Render ids that never come from a document: the client makes these nodes itself.
const std::set<std::string> kClientOnlyTypes{"DefaultPlaceholderWidget", "DefaultWidget", "SystemNotificationWidget",
                                             "GridScenarioGroupWidget", "GridScenarioWidget"};

// Returns a string member as std::string, and an empty string for anything else, null included.
// This lets callers pass nullptr for a member that is absent.
std::string str(const json::value& v) { return v.is_string() ? std::string(asView(v.get_string())) : std::string(); }

// Returns a nested object, or a shared empty static object when the member is missing or not an
// object. Chains such as obj(obj(doc, "assets"), "map") therefore never throw, and the returned
// reference stays valid.
const json::object& obj(const json::object& o, std::string_view key) {
    static const json::object none;
    const json::value* v = o.if_contains(key);
    return v && v->is_object() ? v->get_object() : none;
}

// The key is resolved through assetPath and resourceFile. If the file cannot be opened the result
// is null, so callers check is_object before using it.
json::value readPackaged(ModelAssets& assets, const std::string& key) {
    QFile file(ModelAssets::resourceFile(assets.assetPath(key)));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    return json::parse(file.readAll().toStdString());
}

// Every icon entry of a node: state icons, the grid title picture, the grid's picture.
std::vector<std::string> iconIds(const json::object& record) {
    // Ids come from up to four places: the config "icons" entries that are objects, and
    // gridTitleIcon and iconAsset in both "config" and "gridConfig".
    std::vector<std::string> ids;
    for (const auto& [key, entry] : obj(obj(record, "config"), "icons"))
        if (entry.is_object()) ids.push_back(str(entry.get_object().contains("id") ? entry.get_object().at("id") : nullptr));
    for (const json::object* holder : {&obj(record, "config"), &obj(record, "gridConfig")})
        for (std::string_view member : {"gridTitleIcon", "iconAsset"})
            if (const json::object& entry = obj(*holder, member); entry.contains("id")) ids.push_back(str(entry.at("id")));
    return ids;
}

// Collects warning lines for as long as it lives. It points the global logger at its own Logs, and
// the destructor detaches it again.
struct WarningLogs {
    WarningLogs() {
        // Only lines at WARNING level or above are kept. The third argument of the sink is
        // ignored.
        logs.setConsoleSink([this](LogLvl level, std::string_view line, std::string_view) {
            if (level >= LogLvl::WARNING) text += std::string(line) + "\n";
        });
        logs.releaseBootLogs();
        Log::setLogger(&logs);
    }
    // Unhooks the global logger so it is never left pointing at a destroyed Logs.
    ~WarningLogs() { Log::setLogger(nullptr); }
    // Flushes first, so that lines the Logs still holds reach the sink before the text is
    // returned.
    std::string collected() {
        logs.flush();
        return text;
    }
    Logs logs;
    std::string text;
};

}  // namespace

class TestDemoDocuments : public QObject {
    Q_OBJECT

private:
    // One asset manager, set up once in initTestCase and shared by every test of the class.
    ModelAssets m_assets;

    // The key is "demo-project-" plus the style, for example "demo-project-map". The result is
    // null when the document cannot be read.
    json::value document(const QString& style) {
        return readPackaged(m_assets, "demo-project-" + style.toStdString());
    }

private Q_SLOTS:
    void initTestCase() {
        m_assets.init();
        // Later tests call hasAsset and fetchSvgAsset, so the bundle must already be loaded before
        // any of them runs.
        QVERIFY(m_assets.fetchSvgBundle() > 100);
    }

    // Every per-style _data slot delegates here, so each such test runs once for "classic" and
    // once for "map".
    void styles_data() {
        QTest::addColumn<QString>("style");
        QTest::newRow("classic") << QStringLiteral("classic");
        QTest::newRow("map") << QStringLiteral("map");
    }

    // The packaged document reads into a live tree without one warning, and every bound
    // node starts from the state its document gives it.
    void readsIntoATreeWithoutWarnings_data() { styles_data(); }
    void readsIntoATreeWithoutWarnings() {
        QFETCH(QString, style);
        json::value doc = document(style);
        QVERIFY2(doc.is_object(), "the packaged demo document is missing");
        const json::object& config = obj(doc.get_object(), "config");
        // The document's own style must match the row, and its version must be the fixed expected
        // text.
        QCOMPARE(str(config.at("style")), style.toStdString());
        QCOMPARE(str(config.at("version")), std::string("4.13.1"));
        // The version gate runs before WarningLogs is installed, so only warnings raised while
        // loading are collected below.
        InterfaceDocument::checkVersion(config, DocumentSource::Demo);

        WarningLogs warnings;
        UserInterface ui;
        ui.setDemo(true);
        QVERIFY(ui.loadDocument(std::move(doc), DocumentSource::Demo));
        // collected() is called a second time only for the failure message. It flushes again and
        // returns the same accumulated text.
        QVERIFY2(warnings.collected().empty(), warnings.collected().c_str());
        QCOMPARE(ui.document().style(), style.toStdString());
        QVERIFY(ui.tree("ambients") && !ui.tree("ambients")->children().empty());
        QCOMPARE(ui.defaultGridId(), str(config.at("defaultGrid")));

        const std::vector<Behaviour*> behaviours = ui.getWidgetBehaviors();
        // More than 60 behaviours guards against a tree that loaded only partly.
        QVERIFY(behaviours.size() > 60);
        QStringList withoutState;
        for (Behaviour* b : behaviours) {
            // The built-in notification node is the program's own, not the document's.
            if (b->componentId() != "notifications" && b->syncStatus() != SyncStatus::SYNCED)
                withoutState << QString::fromStdString(b->componentId());
        }
        QVERIFY2(withoutState.isEmpty(), qPrintable(withoutState.join(", ")));
        // The functions tree holds the device lists, as a server's document does.
        WidgetNode* functions = ui.tree("functions");
        QVERIFY(functions);
        // "lighting" is a node of the document, but it must not become a root tree of its own.
        QVERIFY(ui.tree("lighting") == nullptr);
        QVERIFY(!ui.getWidgetListByGridId("functions").empty());
    }

    // Every render id a document may carry appears at least once, each bound node with
    // its component's state.
    void everyWidgetFamilyIsPresent_data() { styles_data(); }
    void everyWidgetFamilyIsPresent() {
        QFETCH(QString, style);
        const json::value doc = document(style);
        QVERIFY(doc.is_object());
        std::set<std::string> present;
        QStringList unbound;
        for (const auto& [id, value] : obj(doc.get_object(), "widgetNodes")) {
            const json::object& record = value.get_object();
            // Only nodes of type "Widget" carry a render id; grid and virtual nodes are skipped.
            if (str(record.contains("type") ? record.at("type") : nullptr) != "Widget") continue;
            // If widgetConfig has no renderId, the empty string is recorded. That matches no
            // registered type, so it changes nothing.
            const std::string renderId = str(obj(record, "widgetConfig").contains("renderId")
                                                 ? obj(record, "widgetConfig").at("renderId")
                                                 : nullptr);
            present.insert(renderId);
            const json::object& status = obj(record, "status");
            // A node is bound when status.componentId is a string. Every bound node must also have
            // status.data.value.
            if (status.contains("componentId") && status.at("componentId").is_string() && !obj(status, "data").contains("value"))
                unbound << QString::fromStdString(std::string(id));
        }
        QVERIFY2(unbound.isEmpty(), qPrintable("bound nodes without state: " + unbound.join(", ")));
        QStringList missing;
        // Every registered type must appear in the document, except the ones only the client
        // creates.
        for (const WidgetTypeInfo& type : WidgetTypes::all())
            if (!kClientOnlyTypes.count(type.renderId) && !present.count(type.renderId))
                missing << QString::fromStdString(type.renderId);
        QVERIFY2(missing.isEmpty(), qPrintable("missing: " + missing.join(", ")));
    }

    // Every icon resolves, to a picture embedded as the format says or to an
    // application asset key; every embedded picture is SVG that draws.
    void everyPictureResolves_data() { styles_data(); }
    void everyPictureResolves() {
        QFETCH(QString, style);
        const json::value doc = document(style);
        QVERIFY(doc.is_object());
        // The embedded pictures, keyed by their id; the test requires at least one.
        const json::object& pictures = obj(obj(doc.get_object(), "assets"), "map");
        QVERIFY(!pictures.empty());
        QStringList broken;
        for (const auto& [id, value] : pictures) {
            const json::object& asset = value.get_object();
            const json::object& config = obj(asset, "config");
            const std::string data = str(config.contains("base64") ? config.at("base64") : nullptr);
            // Despite its member name, "base64" holds a percent-encoded SVG data URL, which is
            // decoded below with fromPercentEncoding.
            const std::string prefix = "data:image/svg+xml;charset=utf8,";
            // Well formed means all of these hold: type "svg", md5 and id both equal to the map
            // key, data starting with the prefix, and the header bytes equal to the fixed value.
            const bool form = str(asset.at("type")) == "svg" && str(asset.at("md5")) == std::string(id) &&
                              str(asset.at("id")) == std::string(id) && data.rfind(prefix, 0) == 0 &&
                              str(obj(config, "mime").at("headerBytes")) == "3c737667";
            QSvgRenderer picture(QUrl::fromPercentEncoding(QByteArray::fromStdString(data.substr(prefix.size()))).toUtf8());
            if (!form || !picture.isValid()) broken << QString::fromStdString(std::string(id));
        }
        // Each icon of a node must be embedded in the document or be a known application asset. An
        // "assetId" in the config must be embedded.
        for (const auto& [id, value] : obj(doc.get_object(), "widgetNodes")) {
            for (const std::string& icon : iconIds(value.get_object()))
                if (!pictures.contains(icon) && !m_assets.hasAsset(icon))
                    broken << QString::fromStdString(std::string(id) + " → " + icon);
            const json::object& config = obj(value.get_object(), "config");
            if (config.contains("assetId") && !pictures.contains(str(config.at("assetId"))))
                broken << QString::fromStdString(std::string(id) + " → " + str(config.at("assetId")));
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join('\n')));
    }

    // The map document opens on floor plans: its first pages are maps of 1024 × 768
    // whose background picture is embedded; the classic one opens on a grid of tiles.
    void mapPagesHaveFloorPlans_data() { styles_data(); }
    void mapPagesHaveFloorPlans() {
        QFETCH(QString, style);
        const json::value doc = document(style);
        QVERIFY(doc.is_object());
        const json::object& nodes = obj(doc.get_object(), "widgetNodes");
        const json::object& pictures = obj(obj(doc.get_object(), "assets"), "map");
        // defaultGrid names the opening page. Its grid type must be "map" for the map style and
        // "grid" for the classic one.
        const std::string opening = str(obj(doc.get_object(), "config").at("defaultGrid"));
        QVERIFY(nodes.contains(opening));
        QCOMPARE(str(obj(nodes.at(opening).get_object(), "gridConfig").at("type")),
                 std::string(style == "map" ? "map" : "grid"));
        int maps = 0;
        for (const auto& [id, value] : nodes) {
            const json::object& grid = obj(value.get_object(), "gridConfig");
            if (!grid.contains("type") || str(grid.at("type")) != "map") continue;
            ++maps;
            const json::object& mapStyle = obj(grid, "mapStyle");
            // Each map page is 1024 × 768, and its background picture is embedded with a width of
            // 1024.
            QCOMPARE(mapStyle.at("width").to_number<int>(), 1024);
            QCOMPARE(mapStyle.at("height").to_number<int>(), 768);
            const std::string plan = str(mapStyle.at("backgroundImage"));
            QVERIFY2(pictures.contains(plan), plan.c_str());
            QCOMPARE(obj(pictures.at(plan).get_object(), "config").at("width").to_number<int>(), 1024);
            // Every widget on a plan has its place inside the plan's space.
            for (const json::value& child : value.get_object().at("children").get_array()) {
                const json::object& size = obj(nodes.at(str(child)).get_object(), "size");
                QVERIFY2(size.contains("mapX") && size.contains("mapY"), str(child).c_str());
                QVERIFY(size.at("mapX").to_number<double>() + size.at("mapWidth").to_number<double>() <= 1024);
                QVERIFY(size.at("mapY").to_number<double>() + size.at("mapHeight").to_number<double>() <= 768);
            }
        }
        // The map style needs at least three plans; the classic style has none.
        if (style == "map")
            QVERIFY(maps >= 3);
        else
            QCOMPARE(maps, 0);
    }

    // Function lists and node lists link only to nodes of the document.
    void functionListsLinkToExistingNodes_data() { styles_data(); }
    void functionListsLinkToExistingNodes() {
        QFETCH(QString, style);
        const json::value doc = document(style);
        QVERIFY(doc.is_object());
        const json::object& nodes = obj(doc.get_object(), "widgetNodes");
        // These ten function lists must exist as nodes and must each have at least one child.
        for (const char* list : {"lighting", "sockets", "motorizations", "climate", "scenarios", "security",
                                 "multimedia", "energy", "video-surveillance", "sip-center"}) {
            QVERIFY2(nodes.contains(list), list);
            QVERIFY2(!nodes.at(list).get_object().at("children").get_array().empty(), list);
        }
        QStringList dangling;
        // A link is dangling if its target is not a node or is not of type "Widget". A missing
        // linkedNodeId gives "", which matches no node, so it is reported too.
        auto check = [&](const std::string& from, const json::object& link) {
            const std::string target = str(link.contains("linkedNodeId") ? link.at("linkedNodeId") : nullptr);
            const json::object* linked = nodes.contains(target) ? &nodes.at(target).get_object() : nullptr;
            if (!linked || str(linked->at("type")) != "Widget") dangling << QString::fromStdString(from + " → " + target);
        };
        for (const auto& [id, value] : nodes) {
            const json::object& record = value.get_object();
            const json::value* children = record.if_contains("children");
            // Each child id listed must name a node of the document.
            if (children && children->is_array())
                for (const json::value& child : children->get_array())
                    if (!nodes.contains(str(child))) dangling << QString::fromStdString(std::string(id) + " → " + str(child));
            // Virtual nodes carry their link on the record itself.
            if (str(record.at("type")) == "Virtual") check(std::string(id), record);
            // Config "nodes" lists carry one link per entry, each checked the same way.
            if (const json::value* list = obj(record, "config").if_contains("nodes"); list && list->is_array())
                for (const json::value& entry : list->get_array()) check(std::string(id), entry.get_object());
        }
        QVERIFY2(dangling.isEmpty(), qPrintable(dangling.join('\n')));
    }

    // The demo chooser's pictures are packaged SVG pictures.
    void demoPicturesArePackaged() {
        for (const char* key : {"demo-image-classic", "demo-image-map"}) {
            const QString path = m_assets.assetPath(key);
            QVERIFY2(!path.isEmpty(), key);
            // The key's path must load through fetchSvgAsset and parse as a valid SVG.
            const std::optional<QByteArray> svg = m_assets.fetchSvgAsset(path);
            QVERIFY2(svg && QSvgRenderer(*svg).isValid(), key);
        }
    }

    // The built-in theme's demo codes are the codes made on the device, so the DEMO
    // button works without a server; offline always yields them, and a deployment's
    // codes are chosen by locale.
    void demoCodesForTheChooser() {
        Themes themes;
        QVERIFY(themeOffersDemo(themes));
        for (const char* style : {"classic", "map"}) {
            // With the built-in themes, both calls below must return the code built on the device,
            // whatever the last argument is.
            const QString device = QString::fromStdString(LoginCode::demo(style).text());
            QCOMPARE(demoLoginCode(style, "de-DE", themes, false), device);
            QCOMPARE(demoLoginCode(style, "de-DE", themes, true), device);
        }
        // Codes for a deployment are keyed by locale: it-IT has its own code, and fr-FR has none
        // and gets the en-GB code.
        const json::object online{{"en-GB", "2.0.0|app|demo-house|guest00000"}, {"it-IT", "2.0.0|app|casa|ospite00000"}};
        QCOMPARE(demoLoginCode("classic", "it-IT", online, false), QStringLiteral("2.0.0|app|casa|ospite00000"));
        QCOMPARE(demoLoginCode("classic", "fr-FR", online, false), QStringLiteral("2.0.0|app|demo-house|guest00000"));
        // With the last argument true, the device code wins even over codes the deployment
        // supplies.
        QCOMPARE(demoLoginCode("classic", "it-IT", online, true), QString::fromStdString(LoginCode::demo("classic").text()));
        // An unknown style with no codes at all yields the device code of the map demo.
        QCOMPARE(demoLoginCode("other", "it-IT", json::object{}, false), QString::fromStdString(LoginCode::demo("map").text()));
    }
};

// QTEST_MAIN creates the application object, which the SVG renderers and resource loading above
// rely on.
QTEST_MAIN(TestDemoDocuments)
#include "test_demo_documents.moc"
