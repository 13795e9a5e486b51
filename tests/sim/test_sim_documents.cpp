// The shipped sample installation: it loads, and its two interface documents are valid
// documents (ids, kinds, trees, render ids the client knows, links, function lists, floor
// plans, assets) whose widgets are bound to components of a fitting kind.
#include "core/Config.h"
#include "core/SemVer.h"
#include "core/Ulid.h"
#include "model/ui/WidgetTypes.h"
#include "sim/installation/Installation.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

#include <map>
#include <set>

using namespace veltra;
using namespace veltra::sim;

namespace {

// The client's built-in root grids.
const std::set<std::string> kBuiltInRoots = [] {
    // Built once during static initialisation from the keys of the "roots" record in CONFIG. A
    // root id is accepted as a node key even though it is not a node id, and it ends every walk
    // towards the top of the tree.
    std::set<std::string> ids;
    for (const auto& [id, root] : CONFIG.record("roots")) ids.insert(std::string(id));
    return ids;
}();

// The component kinds a widget type can drive.
const std::map<std::string, std::set<std::string>> kKindsOf{
    {"SwitchWidget", {"switch"}},       {"PulseWidget", {"pulse"}},
    {"DimmerWidget", {"dimmer"}},       {"RgbLightWidget", {"rgbLight"}},
    {"WhiteLightWidget", {"whiteLight"}}, {"RakoRoomWidget", {"rakoRoom"}},
    {"ShutterWidget", {"shutter"}},     {"LockWidget", {"lock"}},
    {"SliderWidget", {"slider"}},       {"SetPointWidget", {"setPoint"}},
    {"ChangeableValueWidget", {"changeableValue"}}, {"ComboWidget", {"combo"}},
    {"TextEntryWidget", {"textEntry"}}, {"PinPadWidget", {"pinPad"}},
    {"InfoWidget", {"sensor"}},         {"InfoTextWidget", {"contact"}},
    {"InfoColorWidget", {"contact"}},   {"TriggerWidget", {"trigger"}},
    {"ClimaThermostatWidget", {"thermostat"}}, {"TimedThermostatWidget", {"timedThermostat"}},
    {"IrHvacWidget", {"irHvac"}},       {"IrrigationWidget", {"irrigation"}},
    {"ScenarioWidget", {"scenario"}},   {"UserScenarioWidget", {"userScenario"}},
    {"AlarmIntrusionWidget", {"alarmIntrusion"}}, {"AlarmSensorWidget", {"alarmSensor"}}};

// Gives an empty string for a null pointer or a non-string value, so the helpers below treat an
// absent field and a field of the wrong type alike.
std::string text(const json::value* v) { return v && v->is_string() ? std::string(asView(v->get_string())) : std::string(); }
// Reads widgetConfig.renderId. Gives an empty string when widgetConfig is missing or is not an
// object.
std::string renderIdOf(const json::object& node) {
    const json::value* w = node.if_contains("widgetConfig");
    return w && w->is_object() ? text(w->get_object().if_contains("renderId")) : std::string();
}
// Reads status.componentId, the component a node is bound to. Gives an empty string when there is
// no status object.
std::string componentOf(const json::object& node) {
    const json::value* s = node.if_contains("status");
    return s && s->is_object() ? text(s->get_object().if_contains("componentId")) : std::string();
}
// Returns a static empty array when "children" is missing or is not an array. Callers can then
// loop over the result without checks, and the reference they get stays valid after the call.
const json::array& childrenOf(const json::object& node) {
    static const json::array none;
    const json::value* c = node.if_contains("children");
    return c && c->is_array() ? c->get_array() : none;
}

// Every icon entry ({id, type "svg", color?}) anywhere inside v.
void collectIconIds(const json::value& v, std::set<std::string>& out) {
    // An object counts as an icon when it has "id", has "type" equal to "svg" and has at most
    // three keys. For example, {id, type:"svg", color} counts, but the same object with a fourth
    // key does not. The walk still goes down into objects that matched, so icons nested inside
    // icons are found too.
    if (const json::object* o = v.if_object()) {
        if (o->contains("id") && o->contains("type") && text(o->if_contains("type")) == "svg" && o->size() <= 3)
            out.insert(text(o->if_contains("id")));
        for (const auto& [k, child] : *o) collectIconIds(child, out);
    } else if (const json::array* a = v.if_array()) {
        for (const json::value& child : *a) collectIconIds(child, out);
    }
}

}  // namespace

// Loads the sample installation once in initTestCase; every test slot then reads that same
// Installation.
class TestSimDocuments : public QObject {
    Q_OBJECT
private:
    // Set in initTestCase and only read by the test slots.
    std::shared_ptr<Installation> m_installation;

    // Dereferences the user lookup and its interface directly, so the user must exist in the
    // sample and must have an interface document.
    const InterfaceDocument& documentOf(const QString& user) {
        return *m_installation->user(user.toStdString())->interface;
    }

private Q_SLOTS:
    // Runs before any test slot. If the load fails or the user count is not five, every later test
    // would be working on the wrong data.
    void initTestCase() {
        m_installation = Installation::load(Installation::samplePath());
        QVERIFY(m_installation);
        QCOMPARE(m_installation->users.size(), 5u);
    }

    // Shared rows: admin's grid-tile document in the "classic" style and anna's floor-plan
    // document in the "map" style. Each *_data slot below forwards to this one.
    void documents_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("style");
        QTest::newRow("grid tiles") << "admin" << "classic";
        QTest::newRow("floor plans") << "anna" << "map";
    }

    void documentsAreValidTrees_data() { documents_data(); }
    void documentsAreValidTrees() {
        QFETCH(QString, user);
        QFETCH(QString, style);
        const InterfaceDocument& doc = documentOf(user);
        // The config block must name the style the row expects, a version of at least 3.0.0, and a
        // defaultGrid that exists as a key of widgetNodes.
        const json::object& config = doc.document.at("config").as_object();
        QCOMPARE(config.at("style"), json::value(style.toStdString()));
        QVERIFY(satisfiesMin(asView(config.at("version").as_string()), "3.0.0"));
        const json::object& nodes = doc.document.at("widgetNodes").as_object();
        QVERIFY(nodes.contains(asView(config.at("defaultGrid").as_string())));

        // Maps each child id to the node that lists it. It is filled during the first pass and
        // walked upwards in the second.
        std::map<std::string, std::string> parentOf;
        for (const auto& [key, value] : nodes) {
            const std::string id(key);
            QVERIFY2(value.is_object(), id.c_str());
            const json::object& node = value.get_object();
            // A node's own "id" field must equal the key it is stored under.
            QCOMPARE(text(node.if_contains("id")), id);
            const std::string type = text(node.if_contains("type"));
            QVERIFY2(type == "Widget" || type == "Virtual" || type == "Timer", id.c_str());
            QVERIFY2(kBuiltInRoots.count(id) || isNodeId(id), id.c_str());
            // Root grids are exempt here: only other records must carry a render id that
            // WidgetTypes knows and a matching detail render id.
            if (!kBuiltInRoots.count(id)) {
                const std::string render = renderIdOf(node);
                QVERIFY2(WidgetTypes::find(render), (id + " " + render).c_str());
                const std::string detail = text(node.at("detailConfig").as_object().if_contains("renderId"));
                // The detail id is the render id with its last six characters replaced by
                // "Detail". For example, "SwitchWidget" gives "Switch" plus "Detail", which is
                // "SwitchDetail".
                QCOMPARE(detail, render.substr(0, render.size() - 6) + "Detail");
            }
            for (const json::value& child : childrenOf(node)) {
                const std::string c = text(&child);
                // A child may be another record or a built-in root; anything else is a dangling
                // reference.
                QVERIFY2(nodes.contains(c) || kBuiltInRoots.count(c), ("missing child " + c).c_str());
                // emplace fails when the child already has a parent, so a node listed under two
                // parents is reported here.
                QVERIFY2(parentOf.emplace(c, id).second, ("two parents: " + c).c_str());
            }
        }
        // A forest: every record hangs under a built-in root, without cycles.
        for (const auto& [key, value] : nodes) {
            // Climbs from each record through parentOf until it reaches a root. The 32-step bound
            // turns a cycle into a failure instead of an endless loop, and a record with no parent
            // that is not a root fails at once.
            std::string at(key);
            for (int depth = 0; !kBuiltInRoots.count(at); ++depth) {
                QVERIFY2(depth < 32 && parentOf.count(at), ("not under a root: " + std::string(key)).c_str());
                at = parentOf[at];
            }
        }
    }

    void widgetsAreBoundToFittingComponents_data() { documents_data(); }
    void widgetsAreBoundToFittingComponents() {
        QFETCH(QString, user);
        const InterfaceDocument& doc = documentOf(user);
        std::map<std::string, const ComponentDefinition*> components;
        // Indexes components by id. The pointers point into m_installation->components, which the
        // test does not change.
        for (const ComponentDefinition& c : m_installation->components) components[c.id] = &c;
        const json::object& nodes = doc.document.at("widgetNodes").as_object();
        std::set<std::string> used;
        for (const auto& [key, value] : nodes) {
            const json::object& node = value.get_object();
            const std::string component = componentOf(node);
            const std::string render = renderIdOf(node);
            // Only "Widget" records that are not roots are checked. Virtual links and Timer
            // records are left to the other tests.
            if (text(node.if_contains("type")) != "Widget" || kBuiltInRoots.count(std::string(key))) continue;
            const auto kinds = kKindsOf.find(render);
            // A render id missing from kKindsOf drives no component, so such a widget must not be
            // bound to one.
            if (kinds == kKindsOf.end()) {
                QVERIFY2(component.empty(), (render + " needs no component").c_str());
                continue;
            }
            QVERIFY2(components.count(component), (std::string(key) + " has no component").c_str());
            // The bound component's kind must be one of the kinds listed for the widget type. For
            // example, an InfoTextWidget bound to a "sensor" component fails.
            QVERIFY2(kinds->second.count(components[component]->kind),
                     (render + " bound to a " + components[component]->kind).c_str());
            used.insert(component);
        }
        std::set<std::string> listed;
        for (const json::value& id : doc.document.at("componentIds").as_array()) listed.insert(text(&id));
        // The document's componentIds list must equal the set of bound components exactly: no
        // extra ids and none missing. Duplicate ids in the list collapse into one.
        QCOMPARE(listed, used);
    }

    void linksPointAtRoomWidgets_data() { documents_data(); }
    void linksPointAtRoomWidgets() {
        QFETCH(QString, user);
        const json::object& nodes = documentOf(user).document.at("widgetNodes").as_object();
        // The real widgets: descendants of ambients.
        std::set<std::string> underAmbients;
        // A depth-first walk that uses the vector as a stack. Only the set is kept, so the order
        // of the walk does not matter. "ambients" itself is not put into the set.
        std::vector<std::string> queue{"ambients"};
        while (!queue.empty()) {
            const std::string id = queue.back();
            queue.pop_back();
            for (const json::value& c : childrenOf(nodes.at(id).as_object())) {
                underAmbients.insert(text(&c));
                queue.push_back(text(&c));
            }
        }
        // The "functions" grid must list "devices" first, and "devices" must hold the four
        // categories in exactly this order.
        QCOMPARE(text(&childrenOf(nodes.at("functions").as_object()).front()), std::string("devices"));
        std::vector<std::string> categories;
        for (const json::value& c : childrenOf(nodes.at("devices").as_object())) categories.push_back(text(&c));
        QCOMPARE(categories, (std::vector<std::string>{"lighting", "sockets", "motorizations", "climate"}));
        // Each function list must be non-empty. Every entry must be a Virtual link with
        // virtualizeBehavior false whose linkedNodeId points at a widget under "ambients", and the
        // link must carry the same componentId as its target.
        for (const char* list : {"lighting", "sockets", "motorizations", "climate", "scenarios", "security"}) {
            const json::array& entries = childrenOf(nodes.at(list).as_object());
            QVERIFY2(!entries.empty(), list);
            for (const json::value& e : entries) {
                const json::object& link = nodes.at(text(&e)).as_object();
                QCOMPARE(text(link.if_contains("type")), std::string("Virtual"));
                QCOMPARE(link.at("virtualizeBehavior"), json::value(false));
                const std::string target = text(link.if_contains("linkedNodeId"));
                QVERIFY2(underAmbients.count(target), (std::string(list) + " links outside the home").c_str());
                QCOMPARE(componentOf(link), componentOf(nodes.at(target).as_object()));
            }
        }
    }

    // Admin's home must have seven rooms with at least five widgets each. Taken together, the
    // rooms must use every widget type listed in kKindsOf at least once.
    void classicRoomsSpanTheWidgetFamilies() {
        const json::object& nodes = documentOf("admin").document.at("widgetNodes").as_object();
        const json::array& rooms = childrenOf(nodes.at("ambients").as_object());
        QCOMPARE(rooms.size(), 7u);
        std::set<std::string> renders;
        for (const json::value& room : rooms) {
            const json::array& widgets = childrenOf(nodes.at(text(&room)).as_object());
            QVERIFY(widgets.size() >= 5);
            for (const json::value& w : widgets) renders.insert(renderIdOf(nodes.at(text(&w)).as_object()));
        }
        for (const auto& [render, kinds] : kKindsOf) QVERIFY2(renders.count(render), render.c_str());
    }

    // Each child of "ambients" in anna's document must be a map page with a positive size. Every
    // widget on a page must lie fully inside it and must have a mapModeStyle.
    void floorPlansPlaceTheirWidgets() {
        const InterfaceDocument& doc = documentOf("anna");
        const json::object& nodes = doc.document.at("widgetNodes").as_object();
        const json::object& assets = doc.document.at("assets").at("map").as_object();
        const json::array& pages = childrenOf(nodes.at("ambients").as_object());
        QVERIFY(pages.size() >= 2);
        for (const json::value& p : pages) {
            const json::object& page = nodes.at(text(&p)).as_object();
            const json::object& grid = page.at("gridConfig").as_object();
            QCOMPARE(grid.at("type"), json::value("map"));
            const json::object& map = grid.at("mapStyle").as_object();
            const double width = map.at("width").to_number<double>();
            const double height = map.at("height").to_number<double>();
            QVERIFY(width > 0 && height > 0);
            // A null backgroundImage is allowed; a non-null one must name an asset in the
            // document's asset map.
            if (!map.at("backgroundImage").is_null()) QVERIFY(assets.contains(asView(map.at("backgroundImage").as_string())));
            QVERIFY(!childrenOf(page).empty());
            for (const json::value& c : childrenOf(page)) {
                const json::object& size = nodes.at(text(&c)).as_object().at("size").as_object();
                const double x = size.at("mapX").to_number<double>(), y = size.at("mapY").to_number<double>();
                // The widget's rectangle must fit inside the page. For example, on a page 1000
                // wide, mapX 900 with mapWidth 100 passes (900 + 100 = 1000), while mapWidth 101
                // fails.
                QVERIFY(x >= 0 && y >= 0 && x + size.at("mapWidth").to_number<double>() <= width &&
                        y + size.at("mapHeight").to_number<double>() <= height);
                QVERIFY(nodes.at(text(&c)).as_object().at("widgetConfig").as_object().contains("mapModeStyle"));
            }
        }
    }

    void assetsAreServedAsListed_data() { documents_data(); }
    // Every icon found anywhere in the nodes must be listed in the asset map. Every listed asset
    // must then be served by the installation with the same type and with the MD5 of its bytes.
    void assetsAreServedAsListed() {
        QFETCH(QString, user);
        const InterfaceDocument& doc = documentOf(user);
        const json::object& assets = doc.document.at("assets").at("map").as_object();
        std::set<std::string> icons;
        collectIconIds(doc.document.at("widgetNodes"), icons);
        for (const std::string& id : icons) QVERIFY2(assets.contains(id), id.c_str());
        for (const auto& [id, record] : assets) {
            const auto served = m_installation->assets.find(std::string_view(id));
            QVERIFY2(served != m_installation->assets.end(), std::string(id).c_str());
            // toHex gives the digest as 32 hex characters, the form the record's "md5" field is
            // compared against.
            const QByteArray md5 = QCryptographicHash::hash(served->second.bytes, QCryptographicHash::Md5).toHex();
            QCOMPARE(text(record.as_object().if_contains("md5")), md5.toStdString());
            QCOMPARE(text(record.as_object().if_contains("type")), served->second.type);
        }
        // The checksum the server announces is the document's own.
        QCOMPARE(doc.md5, documentMd5(doc.document));
    }

    // Goes through the steps of every userScenario component and checks them against admin's
    // document. Every step needs a ULID id. Every non-Timer step must link to a node bound to the
    // step's own componentId and must carry "data" as JSON text that parses to an object.
    void userScenarioStepsLinkToTheirComponents() {
        const json::object& nodes = documentOf("admin").document.at("widgetNodes").as_object();
        int steps = 0;
        for (const ComponentDefinition& c : m_installation->components) {
            if (c.kind != "userScenario") continue;
            for (const json::value& step : c.config.at("list").as_array()) {
                const json::object& s = step.as_object();
                QVERIFY(isUlid(text(s.if_contains("id"))));
                // Timer steps link to no node, so only their id is checked.
                if (text(s.if_contains("type")) == "Timer") continue;
                const json::object& target = nodes.at(text(s.if_contains("linkedNodeId"))).as_object();
                QCOMPARE(text(s.if_contains("componentId")), componentOf(target));
                QVERIFY(parseJsonOrNull(text(s.if_contains("data"))).is_object());
                ++steps;
            }
        }
        // At least eight linked steps must exist across all user scenarios.
        QVERIFY(steps >= 8);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSimDocuments)
#include "test_sim_documents.moc"
