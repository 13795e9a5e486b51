// What views read from the live tree: labels per locale, display conditions, render
// mode and merged configurations, navigation, list bundles, palettes, scenario
// recording and the demo export.
#include "core/Config.h"
#include "model/tree/TreeListBundles.h"
#include "model/tree/UserInterface.h"
#include "model/tree/VirtualWidgetNodeList.h"

#include <QFile>
#include <QTest>

using namespace veltra;

namespace {

// Builds the sample's path from the simulator data directory and the given name; a file that
// cannot be opened gives a JSON null.
json::value readSample(const char* name) {
    QFile f(QStringLiteral(VELTRA_SIM_DATA_DIR "/interfaces/%1.json").arg(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    return json::parse(f.readAll().toStdString());
}

// Wraps a map of node records, keyed by id, in a document with a config version, widgetNodes and
// empty assets.
json::object doc(json::object nodes) {
    return {{"config", {{"version", "4.13.1"}}}, {"widgetNodes", std::move(nodes)}, {"assets", json::object()}};
}

// A LinkedGridWidget labelled "Grid", with the given status and child ids.
json::object grid(json::array children, json::object status = {}) {
    return {{"widgetConfig", {{"renderId", "LinkedGridWidget"}}},
            {"config", {{"label", "Grid"}}},
            {"status", std::move(status)},
            {"children", std::move(children)}};
}

// A widget record with the given renderId and an empty config. The componentId is written into the
// status passed in, overwriting any componentId given there.
json::object widget(std::string_view renderId, std::string_view componentId, json::object status = {}) {
    status["componentId"] = componentId;
    return {{"widgetConfig", {{"renderId", renderId}}}, {"config", json::object()}, {"status", std::move(status)}};
}

// Collects the ids of navigation entries in order.
std::vector<std::string> ids(const std::vector<NavigationEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.id);
    return out;
}

// Collects the ids of the nodes behind tree list entries in order.
std::vector<std::string> ids(const std::vector<TreeListEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.node->id());
    return out;
}

// Collects each entry's differentParent flag; true marks the first entry after a change of parent
// or group.
std::vector<bool> firsts(const std::vector<TreeListEntry>& entries) {
    std::vector<bool> out;
    for (const auto& e : entries) out.push_back(e.differentParent);
    return out;
}

}  // namespace

class TestTreeViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the UI language, N's config, the user's widgetLabels overrides and the
    // expected label. The translate stub prefixes "T:", so "T:Lamp" shows a label that went
    // through translation.
    void labels_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("overrides");
        QTest::addColumn<QString>("expected");
        const QString plain = R"({"label":"Lamp"})";
        const QString localized = R"({"label":"Lamp","localized":true})";
        const QString perLocale = R"({"label":"Lamp","localized":true,"localeLabels":{"de-DE":"Lampe","it":"Lampada","fr":""}})";
        QTest::newRow("plain") << "en" << plain << "{}" << "Lamp";
        QTest::newRow("dictionary") << "en" << localized << "{}" << "T:Lamp";
        QTest::newRow("locale exact") << "de-DE" << perLocale << "{}" << "Lampe";
        // it-IT has no entry of its own, so the "it" entry for its language is used.
        QTest::newRow("locale by language") << "it-IT" << perLocale << "{}" << "Lampada";
        // The "fr" entry is an empty string, so it is passed over and the translated label is
        // used.
        QTest::newRow("empty locale entry falls back") << "fr" << perLocale << "{}" << "T:Lamp";
        QTest::newRow("user override text") << "de-DE" << perLocale << R"({"N":"Mine"})" << "Mine";
        // The override for N is per locale. de-AT has no entry, so the "de" entry, "Meins", is
        // chosen.
        QTest::newRow("user override per locale") << "de-AT" << perLocale << R"({"N":{"en":"Mine","de":"Meins"}})"
                                                  << "Meins";
        // An override only for "de" does not apply in "it", so the locale label Lampada is used.
        QTest::newRow("override for another locale") << "it" << perLocale << R"({"N":{"de":"Meins"}})" << "Lampada";
    }
    void labels() {
        QFETCH(QString, language);
        QFETCH(QString, config);
        QFETCH(QString, overrides);
        QFETCH(QString, expected);
        UserInterface ui;
        // The translate stub ignores its second argument and returns "T:" followed by the text.
        ui.setTranslate([](std::string_view text, std::string_view) { return "T:" + std::string(text); });
        ui.setWidgetLanguage(language.toStdString());
        // Overrides are keyed by node id, here N.
        ui.setUserStorage({{"widgetLabels", json::parse(overrides.toStdString())}});
        json::object n = widget("SwitchWidget", "C");
        n["config"] = json::parse(config.toStdString());
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"N"}}}}, {"N", n}}), DocumentSource::Cache);
        QCOMPARE(QString::fromStdString(ui.getWidget("N")->label()), expected);
        // Built-in roots carry dictionary keys.
        QCOMPARE(ui.tree("ambients")->label(), std::string("T:Home"));
    }

    // Each row gives a status member, its condition record, the value written to component C2 and
    // whether W's matching flag is expected.
    void statusConditions_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("hide on equal") << "hideWhen" << R"({"componentId":"C2","condition":1})" << "1" << true;
        QTest::newRow("hide other value") << "hideWhen" << R"({"componentId":"C2","condition":1})" << "0" << false;
        // The condition is the string "1" and the value is the number 1; they do not count as
        // equal.
        QTest::newRow("strict: text is not number") << "hideWhen" << R"({"componentId":"C2","condition":"1"})" << "1"
                                                    << false;
        QTest::newRow("blink on text") << "blinkWhen" << R"({"componentId":"C2","condition":"alarm"})" << R"("alarm")"
                                       << true;
        // Without a componentId, condition true disables W whatever the value.
        QTest::newRow("disable always") << "disableWhen" << R"({"condition":true})" << "0" << true;
        QTest::newRow("false without component") << "disableWhen" << R"({"condition":false})" << "1" << false;
        // Naming a component that no node has gives false, even with a null condition.
        QTest::newRow("unknown component") << "hideWhen" << R"({"componentId":"nope","condition":null})" << "0"
                                           << false;
    }
    void statusConditions() {
        QFETCH(QString, member);
        QFETCH(QString, condition);
        QFETCH(QString, value);
        QFETCH(bool, expected);
        UserInterface ui;
        json::object watched = widget("SwitchWidget", "C1");
        // The condition goes into W's status under the member under test.
        watched["status"].as_object()[member.toStdString()] = json::parse(condition.toStdString());
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"W", "S"}}}},
                             {"W", watched},
                             {"S", widget("SwitchWidget", "C2")}}),
                        DocumentSource::Cache);
        // The value is written to S, which holds component C2 that the conditions watch.
        ui.getWidget("S")->behavior()->writeValue(json::parse(value.toStdString()), false);
        WidgetNode* w = ui.getWidget("W");
        // Reads the flag that matches the member under test.
        const bool got = member == "hideWhen" ? w->statusHide() : member == "blinkWhen" ? w->statusBlink() : w->statusDisable();
        QCOMPARE(got, expected);
        // Each condition answers only for its own member.
        if (member != "blinkWhen") QVERIFY(!w->statusBlink());
    }

    // R carries a widget style and a children aspect ratio. A gives its own style as JSON text,
    // and B sets mode classic. The test checks render modes and merged configs before and after a
    // theme is set.
    void renderModeAndMergedConfigs() {
        UserInterface ui;
        json::object room = grid(json::array{"A", "B"});
        room["gridConfig"] = {{"widgetStyle", {{"color", "red"}, {"font", {{"size", 10}}}}},
                              {"childrenAspectRatio", {{"width", 5}}}};
        json::object a = widget("SwitchWidget", "C1");
        // The style is given as a JSON string; the merge below parses it.
        a["widgetConfig"].as_object()["style"] = R"({"font":{"weight":700}})";
        json::object b = widget("DimmerWidget", "C2");
        b["widgetConfig"].as_object()["mode"] = "classic";
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"R"}}}}, {"R", room}, {"A", a}, {"B", b}}),
                        DocumentSource::Cache);
        WidgetNode* r = ui.getWidget("R");
        WidgetNode* wa = ui.getWidget("A");
        WidgetNode* wb = ui.getWidget("B");
        QVERIFY(wa->widgetRenderMode().is_null());
        QCOMPARE(wb->widgetRenderMode(), json::value("classic"));
        // The parent's widget style under the node's own (text form parsed).
        const json::object style = wa->mergedWidgetConfig().at("style").as_object();
        QCOMPARE(style.at("color"), json::value("red"));
        QCOMPARE(style.at("font").at("size"), json::value(10));
        QCOMPARE(style.at("font").at("weight"), json::value(700));
        // The child grid's aspect ratio is merged over its parent's.
        const json::object aspect = wa->mergedGridConfig().at("childrenAspectRatio").as_object();
        QCOMPARE(aspect.at("width"), json::value(4));  // the node's own default wins
        // R itself keeps the width 5 it was given.
        QCOMPARE(r->mergedGridConfig().at("childrenAspectRatio").at("width"), json::value(5));

        // The theme sets a widget view mode of cell and a default widget config with mode minimal
        // and an extra key x.
        ui.setTheme({{"defaultWidgetViewMode", "cell"}, {"defaultWidgetConfig", {{"mode", "minimal"}, {"x", 1}}}});
        QCOMPARE(wb->widgetRenderMode(), json::value("cell"));  // the theme's view mode wins for widgets
        QVERIFY(r->themeWidgetViewMode().is_null());           // but not for grids
        // R, a grid, takes minimal from the theme's defaultWidgetConfig.
        QCOMPARE(r->widgetRenderMode(), json::value("minimal"));
        // B's merged config has mode cell (over its own classic and the theme default's minimal),
        // x 1 from the theme default and its own renderId.
        const json::object merged = wb->mergedWidgetConfig();
        QCOMPARE(merged.at("mode"), json::value("cell"));
        QCOMPARE(merged.at("x"), json::value(1));
        QCOMPARE(merged.at("renderId"), json::value("DimmerWidget"));
    }

    // Five rooms under ambients: H hidden, R1 and R2 plain, P locked with a password, and M whose
    // only child is a map grid.
    void navigationEntries() {
        UserInterface ui;
        ui.loadDocument(
            doc({{"ambients", {{"children", json::array{"H", "R1", "R2", "P", "M"}}}},
                 {"H", grid(json::array{"x1"}, {{"hidden", true}})},
                 {"R1", grid(json::array{"x2"})},
                 {"R2", grid(json::array{"x3"})},
                 {"P", grid(json::array{"x4"}, {{"password", "1234"}})},
                 {"M", grid(json::array{"MAP"})},
                 {"MAP", {{"widgetConfig", {{"renderId", "LinkedGridWidget"}}},
                          {"gridConfig", {{"type", "map"}}},
                          {"children", json::array{"x5"}}}},
                 {"x1", widget("SwitchWidget", "c1")}, {"x2", widget("SwitchWidget", "c2")},
                 {"x3", widget("SwitchWidget", "c3")}, {"x4", widget("SwitchWidget", "c4")},
                 {"x5", widget("SwitchWidget", "c5")}}),
            DocumentSource::Cache);
        // Expected order: H and P are left out, and MAP takes the place of M. The built-in entries
        // come around the rooms.
        const std::vector<std::string> all{"app-settings", "ambients", "R1", "R2", "MAP", "functions",
                                           "favorites", "schedule", "activities"};
        auto entries = ui.mainNavigationEntries({});
        QCOMPARE(ids(entries), all);
        // entries[2] is R1. Favorites, at index 6, opens "/home", and schedule opens its programs
        // page.
        QCOMPARE(entries[2].path, std::string("/R1"));
        QCOMPARE(entries[7].path, std::string("/schedule/schedulePrograms"));
        QCOMPARE(entries[6].path, std::string("/home"));

        NavigationChoices hidden;
        // Hiding ambients, schedules and home removes ambients, the rooms, favorites and schedule.
        hidden.hideAppAmbients = hidden.hideAppSchedules = hidden.hideAppHome = true;
        QCOMPARE(ids(ui.mainNavigationEntries(hidden)),
                 (std::vector<std::string>{"app-settings", "functions", "activities"}));
        // With a first room id set, the rooms come back between app-settings and functions, even
        // though ambients itself stays hidden.
        hidden.firstAmbientGridId = "R1";
        QCOMPARE(ids(ui.mainNavigationEntries(hidden)),
                 (std::vector<std::string>{"app-settings", "R1", "R2", "MAP", "functions", "activities"}));

        // The first room only with the theme's openFirstAmbient; hidden rooms are passed.
        QCOMPARE(ui.firstAmbientGridId(), std::string());
        ui.setTheme({{"openFirstAmbient", true}});
        // openFirstAmbient picks R1 because H is hidden.
        QCOMPARE(ui.firstAmbientGridId(), std::string("R1"));
        // With showHiddenWidgets, H is picked and also appears as the third navigation entry.
        ui.setTheme({{"openFirstAmbient", true}, {"showHiddenWidgets", true}});
        QCOMPARE(ui.firstAmbientGridId(), std::string("H"));
        QCOMPARE(ids(ui.mainNavigationEntries({}))[2], std::string("H"));
        // A protected first room opens nothing; a grid whose first child is a map opens the map.
        ui.getWidget("H")->setStatus({{"password", "9"}});
        QCOMPARE(ui.firstAmbientGridId(), std::string());
        // showHiddenWidgets is still set by the theme. With H open again and M moved to the front,
        // the map child MAP is returned instead of M.
        ui.getWidget("H")->setStatus({{"password", ""}, {"hidden", false}});
        ui.getWidget("ambients")->moveChildTo(ui.getWidget("M"), 0);
        QCOMPARE(ui.firstAmbientGridId(), std::string("MAP"));
    }

    void navigationPathsAndDefaultGrid() {
        UserInterface ui;
        json::object nodes{{"ambients", {{"children", json::array{"R"}}}},
                           {"R", grid(json::array{"G"})},
                           {"G", grid(json::array{"W"}, {{"hidden", true}})},
                           {"W", widget("SwitchWidget", "c")}};
        json::object d = doc(nodes);
        // defaultGrid names an id that is not in the tree, so defaultGridId falls back to
        // ambients.
        d["config"].as_object()["defaultGrid"] = "missing";
        ui.loadDocument(d, DocumentSource::Cache);
        // Labels of the visible ancestors, top down.
        QCOMPARE(UserInterface::getNodePath(ui.getWidget("W")), (std::vector<std::string>{"Home", "Grid"}));
        // path() lists every id from the root down to the node, hidden G and W included.
        QCOMPARE(ui.getWidget("W")->path(), (std::vector<std::string>{"ambients", "R", "G", "W"}));
        QCOMPARE(ui.defaultGridId(), std::string("ambients"));
        ui.document().setConfig({{"defaultGrid", "R"}});
        QCOMPARE(ui.defaultGridId(), std::string("R"));
        // The user's widgetDefaultGridId G beats the document's defaultGrid R.
        ui.setUserStorage({{"widgetDefaultGridId", "G"}});
        QCOMPARE(ui.defaultGridId(), std::string("G"));
    }

    // R2 is hidden and R3 has a password. The lighting list links to c, a, d and e, which are
    // spread over all three rooms.
    void listBundles() {
        UserInterface ui;
        ui.loadDocument(
            doc({{"ambients", {{"children", json::array{"R1", "R2", "R3"}}}},
                 {"R1", grid(json::array{"a", "b"})},
                 {"R2", grid(json::array{"c"}, {{"hidden", true}})},
                 {"R3", grid(json::array{"d", "e"}, {{"password", "pw"}})},
                 {"a", widget("SwitchWidget", "ca")}, {"b", widget("DimmerWidget", "cb")},
                 {"c", widget("SwitchWidget", "cc")}, {"d", widget("SwitchWidget", "cd")},
                 {"e", widget("SwitchWidget", "ce")},
                 {"functions", {{"children", json::array{"lighting"}}}},
                 {"lighting", {{"children", json::array{"v1", "v2", "v3", "v4"}}}},
                 {"v1", {{"type", "Virtual"}, {"linkedNodeId", "c"}, {"virtualizeBehavior", false}}},
                 {"v2", {{"type", "Virtual"}, {"linkedNodeId", "a"}, {"virtualizeBehavior", false}}},
                 {"v3", {{"type", "Virtual"}, {"linkedNodeId", "d"}, {"virtualizeBehavior", false}}},
                 {"v4", {{"type", "Virtual"}, {"linkedNodeId", "e"}, {"virtualizeBehavior", false}}}}),
            DocumentSource::Cache);

        // The filter keeps SwitchWidget nodes; its other two members are passed by position as
        // true and false.
        TreeListFilter switches{{"SwitchWidget"}, true, false};
        auto list = ui.getFilteredWidgetTreeList("ambients", switches);
        // b is a dimmer and c sits in hidden R2. The flags start a group at a (R1) and at d (R3);
        // e shares R3 with d.
        QCOMPARE(ids(list), (std::vector<std::string>{"a", "d", "e"}));
        QCOMPARE(firsts(list), (std::vector<bool>{true, true, false}));
        switches.showHidden = true;
        // showHidden brings c back, in tree order after a.
        QCOMPARE(ids(ui.getFilteredWidgetTreeList("ambients", switches)), (std::vector<std::string>{"a", "c", "d", "e"}));

        // Links are matched through their linked node; all-hidden groups go last.
        std::vector<TreeListEntry> entries;
        // Each entry gets its node's own path and both flags false.
        for (std::string_view id : {"c", "a", "b", "d"}) entries.push_back({ui.getWidget(id), ui.getWidget(id)->path(), false, false});
        auto sorted = sortAnyWidgetNodeBundles(entries);
        // Entries are grouped by parent, and R2's group, all hidden, goes last. differentParent
        // marks a, d and c as group starts.
        QCOMPARE(ids(sorted), (std::vector<std::string>{"a", "b", "d", "c"}));
        QCOMPARE(firsts(sorted), (std::vector<bool>{true, false, true, true}));
        // The four lighting links are returned, and v1, which links to c in hidden R2, comes
        // first.
        auto any = ui.getFilteredAnyWidgetTreeList("lighting", {{"SwitchWidget"}, false, true});
        QCOMPARE(any.size(), std::size_t(4));
        QCOMPARE(any.front().node->id(), std::string("v1"));

        // Runs of equal paths, not groups.
        std::vector<TreeListEntry> runs{{ui.getWidget("a"), {"x"}, false, false},
                                        {ui.getWidget("b"), {"x"}, false, false},
                                        {ui.getWidget("c"), {"y"}, false, false},
                                        {ui.getWidget("d"), {"x"}, false, false}};
        // Paths x, x, y, x give true, false, true, true: d starts a new run although its path
        // equals a's.
        QCOMPARE(firsts(groupVirtualWidgetNodeBundles(runs)), (std::vector<bool>{true, false, true, true}));

        // Behind the locked grid R3 only one entry shows, until its password is granted.
        std::vector<TreeListEntry> links;
        for (TreeItem* item : ui.getWidget("lighting")->children()) links.push_back({item, {}, false, false});
        // v3 and v4 both lie behind R3, so only v3 is kept. v1 (hidden R2) and v2 (R1) stay.
        QCOMPARE(ids(reduceGridVirtualNodeBundleByPasswords(links)), (std::vector<std::string>{"v1", "v2", "v3"}));
        // Once R3 is granted, all four links are kept.
        ui.setGrantedPasswordTarget("R3");
        QCOMPARE(reduceGridVirtualNodeBundleByPasswords(links).size(), std::size_t(4));
    }

    // Only d1 and k1 are returned: d2 and k2 repeat component bell, already taken by d1, and s is
    // not one of the requested types.
    void soundWidgets() {
        UserInterface ui;
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"R"}}}},
                             {"R", grid(json::array{"d1", "d2", "s"})},
                             {"d1", widget("DoorbellWidget", "bell")},
                             {"d2", widget("DoorbellWidget", "bell")},
                             {"s", widget("SwitchWidget", "sw")},
                             {"sip-clients", {{"children", json::array{"k1", "k2"}}}},
                             {"k1", widget("SipClientWidget", "sip")},
                             {"k2", widget("SipClientWidget", "bell")}}),
                        DocumentSource::Cache);
        auto found = ui.getSoundWidgets({"DoorbellWidget", "SipClientWidget"});
        std::vector<std::string> got;
        for (WidgetNode* n : found) got.push_back(n->id());
        QCOMPARE(got, (std::vector<std::string>{"d1", "k1"}));
    }

    void palettesSaveWithoutAlpha() {
        UserInterface ui;
        std::vector<std::pair<std::string, json::value>> saved;
        ui.setSaveStorage([&](const std::string& key, const json::value& v) { saved.emplace_back(key, v); });
        // The stored HSV palette starts as [{"h":1}].
        ui.setUserStorage({{"sharedHsvPalette", json::array{{{"h", 1}}}}});
        // Index 99 lies past the end, so the colour is appended, and its alpha is dropped, giving
        // [{"h":1},{"h":2}].
        ui.addColorToSharedColorPalette({{"h", 2}, {"a", 0.5}}, 99);
        // Index 0 puts the colour in front, giving [{"h":0},{"h":1},{"h":2}].
        ui.addColorToSharedColorPalette({{"h", 0}}, 0);
        QCOMPARE(json::value(ui.sharedPalette(false)), json::parse(R"([{"h":0},{"h":1},{"h":2}])"));
        // Replaces index 1 and drops its alpha, giving [{"h":0},{"h":5},{"h":2}]. The removal at 0
        // then leaves [{"h":5},{"h":2}].
        ui.setColorToSharedColorPalette(1, {{"h", 5}, {"a", 1}});
        ui.removeColorFromSharedColorPalette(0);
        ui.removeColorFromSharedColorPalette(7);  // outside: nothing
        QCOMPARE(json::value(ui.sharedPalette(false)), json::parse(R"([{"h":5},{"h":2}])"));
        // With the last argument true the colour goes to the temperature palette.
        ui.addColorToSharedColorPalette({{"k", 2700}}, -1, true);
        // Five saves, one for each call from the first add to the temperature add except the
        // out-of-range removal. saved[3] is the state just after removing index 0.
        QCOMPARE(saved.size(), std::size_t(5));
        QCOMPARE(saved.back().first, std::string("sharedTemperaturePalette"));
        QCOMPARE(saved[3].second, json::parse(R"([{"h":5},{"h":2}])"));
        ui.setDemo(true);
        ui.addColorToSharedColorPalette({{"h", 9}}, 0);
        QCOMPARE(saved.size(), std::size_t(5));  // a demo user never saves
    }

    // U is a user scenario with one Timer step. Recording from U adds L as a step holding L's
    // present value, and ending the recording writes that step into U's config list.
    void userScenarioRecording() {
        UserInterface ui;
        json::object scenario = widget("UserScenarioWidget", "us");
        scenario["config"] = {{"list", json::array{{{"id", "old"}, {"type", "Timer"}, {"duration", 1000}}}}};
        ui.loadDocument(doc({{"ambients", {{"children", json::array{"R"}}}},
                             {"R", grid(json::array{"U", "L"})},
                             {"U", scenario},
                             {"L", widget("DimmerWidget", "light")}}),
                        DocumentSource::Cache);
        WidgetNode* source = ui.getWidget("U");
        WidgetNode* light = ui.getWidget("L");
        light->behavior()->writeValue(30, false);
        // Recording starts for U inside grid R.
        QVERIFY(ui.enableUserScenarioRecording(source, ui.getWidget("R")));
        QVERIFY(!ui.enableUserScenarioRecording(light, nullptr));  // one recording at a time
        VirtualWidgetNode* step = ui.addWidgetNodeToUserScenarioRecording(light);
        // The step added for L has virtualizeBehavior set.
        QVERIFY(step && step->virtualizeBehavior());
        // The step holds the node's present state as its own, and changing it leaves the node alone.
        QCOMPARE(step->behavior()->value(), json::value(30));
        QVERIFY(step->behavior().get() != light->behavior().get());
        step->behavior()->writeValue(80);
        QCOMPARE(light->behavior()->value(), json::value(30));
        // L now has one recording node.
        QCOMPARE(ui.getUserScenarioRecordingWidgetNodes(light).size(), std::size_t(1));

        // Ending the recording with a node other than its source fails and leaves it active. With
        // the source and true it ends and writes the new step.
        QVERIFY(!ui.disableUserScenarioRecording(light));
        QVERIFY(ui.disableUserScenarioRecording(source, true));
        QVERIFY(!ui.userScenarioRecording().active);
        const json::array& list = source->config().at("list").as_array();
        // The step list keeps the Timer step "old" first and adds the new step, linked to L, after
        // it.
        QCOMPARE(list.size(), std::size_t(2));
        QCOMPARE(list[0].at("id"), json::value("old"));
        QCOMPARE(list[1].at("linkedNodeId"), json::value("L"));
    }

    // Exports a demo document after a favourite toggle and a label change. The export is checked
    // against the sample and then loaded again to compare the rebuilt trees with the live ones.
    void demoExportReserialisesLiveTree() {
        UserInterface ui;
        ui.setDemo(true);
        const json::value sample = readSample("house-classic");
        ui.loadDocument(sample, DocumentSource::Demo);
        // The toggle passes false as its second argument.
        ui.toggleFavoriteWidgetNode(ui.getWidget("01HX6K7Y2T9CPDDSBRAVKPZDA2"), false);
        WidgetNode* kitchen = ui.getWidget("01HX6K7Y2T9CPDDSBRAVKPZDA2");
        kitchen->setConfig({{"label", "Cooking"}});
        const json::object exported = ui.toJSON();
        const json::object& nodes = exported.at("widgetNodes").as_object();
        // Children as ids, the live change included, favourites and orphans emptied.
        QCOMPARE(nodes.at(kitchen->id()).at("config").at("label"), json::value("Cooking"));
        // ambients' children come out as the same id array as in the sample.
        QCOMPARE(nodes.at("ambients").at("children"), sample.at("widgetNodes").at("ambients").at("children"));
        QVERIFY(nodes.at("favorites").at("children").as_array().empty());
        QVERIFY(nodes.at("orphans").at("children").as_array().empty());
        // Read back, it gives the same trees.
        UserInterface again;
        // The exported object is loaded into a second interface as a demo document.
        again.loadDocument(json::value(exported), DocumentSource::Demo);
        QCOMPARE(again.getWidgetListByGridId("ambients").size(), ui.getWidgetListByGridId("ambients").size());
        QCOMPARE(again.getWidget(kitchen->id())->label(), std::string("Cooking"));
        QCOMPARE(again.getWidgetVoskComponentIds(), ui.getWidgetVoskComponentIds());
        // The function lists' links come back too.
        QCOMPARE(again.getAnyWidgetListByGridId("lighting").size(), ui.getAnyWidgetListByGridId("lighting").size());
        QVERIFY(ui.getAnyWidgetListByGridId("lighting").size() > 1);
        // The background grid's id is not among the exported nodes.
        QVERIFY(!nodes.contains(ui.backgroundGridId()));
    }
};

QTEST_GUILESS_MAIN(TestTreeViews)
#include "test_tree_views.moc"
