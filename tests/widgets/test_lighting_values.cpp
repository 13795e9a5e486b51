// Value rules of the switching and lighting widgets: black-body and display colours,
// light groups and write records, colour modes, shade strips, dimmer keypad rounding,
// switch modes, colour sequences (exchange file, duplicates, durations) and Rako scenes.
#include "widgets/lighting/ColorModes.h"
#include "widgets/lighting/ColorSequence.h"
#include "widgets/lighting/DimmerLevel.h"
#include "widgets/lighting/LightColor.h"
#include "widgets/lighting/LightingConditions.h"
#include "widgets/lighting/LightPalettes.h"
#include "widgets/lighting/RakoRoom.h"
#include "widgets/lighting/SwitchRules.h"

#include <QtTest>

using namespace veltra;
using namespace veltra::lighting;

// Registers Rgb with Qt's metatype system so it can be a QTest data column in blackBodyColor_data.
Q_DECLARE_METATYPE(veltra::lighting::Rgb)

namespace {

json::value parse(const char* text) { return json::parse(text); }
json::object obj(const char* text) { return json::parse(text).as_object(); }

// The parameter order (id, label, steps, loop) differs from the brace order of ColorSequence (id,
// label, loop, steps); loop defaults to false.
ColorSequence sequence(std::string id, std::string label, std::vector<SequenceStep> steps = {}, bool loop = false) {
    return ColorSequence{std::move(id), std::move(label), loop, std::move(steps)};
}

}  // namespace

class TestLightingValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void blackBodyColor_data() {
        QTest::addColumn<double>("kelvin");
        QTest::addColumn<Rgb>("expected");
        // Expected colours for each temperature. The 0 K row also requires a finite result rather
        // than NaN channels.
        QTest::newRow("1000 K: no blue") << 1000.0 << Rgb{255, 68, 0};
        QTest::newRow("1900 K: blue still off") << 1900.0 << Rgb{255, 132, 0};
        QTest::newRow("2700 K") << 2700.0 << Rgb{255, 167, 87};
        QTest::newRow("6500 K") << 6500.0 << Rgb{255, 254, 250};
        QTest::newRow("6600 K: green clamped") << 6600.0 << Rgb{255, 255, 253};
        QTest::newRow("6700 K: second branch") << 6700.0 << Rgb{254, 249, 255};
        QTest::newRow("40000 K") << 40000.0 << Rgb{152, 186, 255};
        QTest::newRow("0 K: dark, not NaN") << 0.0 << Rgb{255, 0, 0};
    }
    void blackBodyColor() {
        QFETCH(double, kelvin);
        QFETCH(Rgb, expected);
        const Rgb got = lighting::blackBodyColor(kelvin);
        // Compared as hex text so that a failure prints both colours readably.
        QCOMPARE(toHexText(got), toHexText(expected));
    }

    // Hue is in degrees, saturation and value in percent.
    void hsvRgbConversions_data() {
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("s");
        QTest::addColumn<double>("v");
        QTest::addColumn<QString>("hex");
        QTest::newRow("red") << 0.0 << 100.0 << 100.0 << "#ff0000";
        QTest::newRow("green") << 120.0 << 100.0 << 100.0 << "#00ff00";
        // Value 50 gives 255 × 0.5 = 127.5 for blue, which rounds to 128 (0x80).
        QTest::newRow("half blue") << 240.0 << 100.0 << 50.0 << "#000080";
        QTest::newRow("white") << 0.0 << 0.0 << 100.0 << "#ffffff";
        // Hue 360 wraps to 0 and gives the same red as row one.
        QTest::newRow("hue 360 wraps to red") << 360.0 << 100.0 << 100.0 << "#ff0000";
        // At 30° green is 255 × 30 / 60 = 127.5, rounded to 128, hence #ff8000.
        QTest::newRow("orange") << 30.0 << 100.0 << 100.0 << "#ff8000";
        // Saturation 150 clamps to 100 and value −5 to 0, so the result is black.
        QTest::newRow("out of range clamps") << 300.0 << 150.0 << -5.0 << "#000000";
    }
    void hsvRgbConversions() {
        QFETCH(double, h);
        QFETCH(double, s);
        QFETCH(double, v);
        QFETCH(QString, hex);
        const Rgb rgb = hsvToRgb({h, s, v});
        QCOMPARE(QString::fromStdString(toHexText(rgb)), hex);
        // And back: the same colour when converted again.
        const Hsv back = rgbToHsv(rgb);
        QCOMPARE(QString::fromStdString(toHexText(hsvToRgb(back))), hex);
    }

    void lightGroups_data() {
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("displayHex");
        // t 0 makes the record a colour despite w 80. It shows at value 50 as 127.5 → 0x80 red.
        QTest::newRow("t 0 is a colour even with w") << R"({"h":0,"s":100,"v":50,"w":80,"t":0})" << "hsv" << "#800000";
        // A non-zero t makes it a white, shown as the 6500 K black-body colour 255,254,250 at full
        // brightness.
        QTest::newRow("t set is a white") << R"({"h":0,"s":100,"v":50,"w":100,"t":6500})" << "wt" << "#fffefa";
        // Brightness 50 halves each channel: 255, 254 and 250 become 0x80, 0x7f and 0x7d.
        QTest::newRow("white at half brightness") << R"({"w":50,"t":6500})" << "wt" << "#807f7d";
        QTest::newRow("warm white") << R"({"w":100,"t":2700})" << "wt" << "#ffa757";
        // A record with no members counts as a colour and shows black.
        QTest::newRow("empty record: black colour") << "{}" << "hsv" << "#000000";
    }
    void lightGroups() {
        QFETCH(QString, light);
        QFETCH(QString, group);
        QFETCH(QString, displayHex);
        const LightValue value = LightValue::fromJson(json::parse(light.toStdString()));
        QCOMPARE(QString::fromUtf8(lightGroupName(value.group()).data()), group);
        QCOMPARE(QString::fromStdString(toHexText(displayColor(value))), displayHex);
    }

    void recordGroups_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("group");  // empty: the record speaks for no single group
        QTest::newRow("h only") << R"({"h":5})" << "hsv";
        QTest::newRow("h s v") << R"({"h":5,"s":1,"v":2})" << "hsv";
        QTest::newRow("w t") << R"({"w":5,"t":3000})" << "wt";
        // h together with t is ambiguous, so no group is returned.
        QTest::newRow("both") << R"({"h":5,"t":3000})" << "";
        QTest::newRow("neither") << R"({"x":1})" << "";
        // A plain number is not a record and has no group.
        QTest::newRow("not a record") << "5" << "";
    }
    void recordGroups() {
        QFETCH(QString, record);
        QFETCH(QString, group);
        const auto g = groupOfRecord(json::parse(record.toStdString()));
        QCOMPARE(g ? QString::fromUtf8(lightGroupName(*g).data()) : QString(), group);
    }

    void lightWriteRecords_data() {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("expected");
        QTest::newRow("alpha dropped") << R"({"h":10,"s":20,"v":30,"a":0.5})" << R"({"h":10,"s":20,"v":30})";
        QTest::newRow("white keeps w t") << R"({"w":40,"t":3000,"a":1})" << R"({"w":40,"t":3000})";
        QTest::newRow("nulls dropped") << R"({"h":10,"s":null,"v":5})" << R"({"h":10,"v":5})";
        // With t 0 only h, s and v are kept. The next row has t set, so only w and t survive.
        QTest::newRow("all five, t 0: colour") << R"({"h":1,"s":2,"v":3,"w":0,"t":0})" << R"({"h":1,"s":2,"v":3})";
        QTest::newRow("all five, t set: white") << R"({"h":1,"s":2,"v":3,"w":9,"t":2700})" << R"({"w":9,"t":2700})";
    }
    void lightWriteRecords() {
        QFETCH(QString, color);
        QFETCH(QString, expected);
        QCOMPARE(json::value(lightWriteRecord(json::parse(color.toStdString()).as_object())),
                 json::parse(expected.toStdString()));
    }

    void lightMergeSkipsNulls() {
        LightValue light = LightValue::fromJson(parse(R"({"h":10,"s":20,"v":30,"w":0,"t":0})"));
        // merge skips null members: h stays 10 while s becomes 40.
        light.merge(parse(R"({"h":null,"s":40})"));
        QCOMPARE(light.h, 10.0);
        QCOMPARE(light.s, 40.0);
        // withoutNulls removes null object members at every depth ("a", and "c" inside "b"), but
        // keeps null items in arrays ("e").
        QCOMPARE(json::value(withoutNulls(parse(R"({"a":null,"b":{"c":null,"d":1},"e":[null]})"))),
                 parse(R"({"b":{"d":1},"e":[null]})"));
    }

    void colorModes_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("whiteOnly");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QStringList>("colorSubTabs");
        QTest::addColumn<QStringList>("whiteSubTabs");
        // Full sub-tab lists in their expected order when no modes are configured.
        const QStringList colorAll{"rgb", "hsv", "palette", "fav", "seq"};
        const QStringList whiteAll{"temp", "temp-palette", "temp-fav"};
        QTest::newRow("no modes: everything") << "{}" << false << QStringList{"color", "white"} << colorAll << whiteAll;
        // "fav" and "seq" come with the colour tab whenever "rgb" opens it. No white mode means no
        // white tab.
        QTest::newRow("rgb only: fav and seq still offered")
            << R"({"availableModes":["rgb"]})" << false << QStringList{"color"} << QStringList{"rgb", "fav", "seq"} << QStringList{};
        QTest::newRow("temp only") << R"({"availableModes":["temp"]})" << false << QStringList{"white"} << QStringList{} << whiteAll;
        // Without "rgb" there is no colour tab even though "hsv" is listed. The unknown "bogus" is
        // ignored, and "temp" brings every white sub-tab.
        QTest::newRow("hsv without rgb: no colour tab")
            << R"({"availableModes":["hsv","temp","bogus"]})" << false << QStringList{"white"} << QStringList{} << whiteAll;
        // A white-only light gets just the white tab and all its sub-tabs, whatever colour modes
        // the config lists.
        QTest::newRow("white light ignores colour modes")
            << R"({"availableModes":["rgb","hsv"]})" << true << QStringList{"white"} << QStringList{} << whiteAll;
    }
    void colorModes() {
        QFETCH(QString, config);
        QFETCH(bool, whiteOnly);
        QFETCH(QStringList, tabs);
        QFETCH(QStringList, colorSubTabs);
        QFETCH(QStringList, whiteSubTabs);
        const ColorModes modes = ColorModes::fromConfig(obj(config.toUtf8().constData()), whiteOnly);
        const auto list = [](const std::vector<std::string>& v) {
            QStringList out;
            for (const auto& s : v) out << QString::fromStdString(s);
            return out;
        };
        QCOMPARE(list(modes.tabs()), tabs);
        QCOMPARE(list(modes.subTabs(kColorTab)), colorSubTabs);
        QCOMPARE(list(modes.subTabs(kWhiteTab)), whiteSubTabs);
    }

    // The arguments are the remembered tab, whether the light is virtual, and the light's group.
    void initialTab() {
        const ColorModes both = ColorModes::fromConfig({}, false);
        // With nothing remembered, the first offered tab wins even for a white light.
        QCOMPARE(both.initialTab("", false, LightGroup::White), std::string("color"));  // the first
        QCOMPARE(both.initialTab("white", false, LightGroup::Hsv), std::string("white"));  // remembered
        // A virtual light opens the tab of its group and ignores the remembered one.
        QCOMPARE(both.initialTab("color", true, LightGroup::White), std::string("white"));  // virtual: its group
        // A remembered tab that is no longer offered falls back to the first.
        QCOMPARE(both.initialTab("gone", false, LightGroup::Hsv), std::string("color"));
        const ColorModes rgbOnly = ColorModes::fromConfig(obj(R"({"availableModes":["rgb"]})"), false);
        // The white group's tab is not offered, so even a virtual white opens "color".
        QCOMPARE(rgbOnly.initialTab("white", true, LightGroup::White), std::string("color"));
    }

    void hueShades() {
        const auto shades = lighting::hueShades(200);
        QCOMPARE(int(shades.size()), kShadeCount);
        // Dark first: the last is the near-white of lightness 99 %.
        QCOMPARE(shades.back().write, (json::object{{"h", 200}, {"s", 2}, {"v", 100}}));
        // The strip starts at black, keeping the hue with s and v at 0.
        QCOMPARE(shades.front().write, (json::object{{"h", 200}, {"s", 0}, {"v", 0}}));  // black
        // Brightness is compared by channel sum, which must never drop from one shade to the next.
        for (std::size_t i = 1; i < shades.size(); ++i) {
            const auto& a = shades[i - 1].color;
            const auto& b = shades[i].color;
            QVERIFY2(a.r + a.g + a.b <= b.r + b.g + b.b, "shades must get lighter along the strip");
        }
    }

    void temperatureStrip_data() {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // Each row lists the range and the expected first and last strip colours. With one
        // reference point inside the range the strip is flat; with none inside it is plain red
        // below and plain blue above.
        QTest::newRow("full range") << 2000.0 << 7000.0 << "#ff9220" << "#b0edf9";
        QTest::newRow("inner range") << 3000.0 << 4000.0 << "#f8c34d" << "#ebe9e0";
        QTest::newRow("one reference: flat") << 2900.0 << 3100.0 << "#f8c34d" << "#f8c34d";
        QTest::newRow("none inside, low: red") << 1000.0 << 1900.0 << "#fe0000" << "#fe0000";
        QTest::newRow("none inside, high: blue") << 7100.0 << 9000.0 << "#0000fe" << "#0000fe";
    }
    void temperatureStrip() {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const auto strip = lighting::temperatureStrip(min, max);
        // The strip length is fixed whatever the range.
        QCOMPARE(int(strip.size()), kTemperatureStripSize);
        QCOMPARE(QString::fromStdString(toHexText(strip.front())), first);
        QCOMPARE(QString::fromStdString(toHexText(strip.back())), last);
    }

    void temperatureShadesWriteBrightnessByIndex() {
        // The third argument is the temperature every shade writes; only w varies by index.
        const auto shades = lighting::temperatureShades(2000, 7000, 3000);
        QCOMPARE(int(shades.size()), kShadeCount);
        QCOMPARE(shades[0].write, (json::object{{"w", 0}, {"t", 3000}}));
        QCOMPARE(shades[27].write, (json::object{{"w", 100}, {"t", 3000}}));
        // w = index × 100 / 27 rounded to one decimal: index 9 gives round(333.33) / 10 = 33.3.
        QCOMPARE(shades[9].write.at("w").as_double(), std::round(9 * 1000.0 / 27) / 10);
        // Shade 0 has w 0 and shows black.
        QCOMPARE(toHexText(shades[0].color), std::string("#000000"));
    }

    void paletteGrid_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        // Seven columns and at least four rows: 29 colours need 5 rows, 50 colours ceil(50 / 7) =
        // 8.
        QTest::newRow("empty: four rows") << 0 << 4;
        QTest::newRow("full four rows") << 28 << 4;
        QTest::newRow("one more: a fifth row") << 29 << 5;
        QTest::newRow("50 colours") << 50 << 8;
    }
    void paletteGrid() {
        QFETCH(int, count);
        QFETCH(int, rows);
        QCOMPARE(PaletteGrid::rows(count), rows);
        QCOMPARE(PaletteGrid::cells(count), rows * 7);
    }

    void dimmerKeypad_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("written");  // NaN: nothing written
        const QString halfSteps = R"({"step":0.5,"min":0,"max":10})";
        QTest::newRow("rounded then snapped") << halfSteps << "7.26" << 7.5;
        QTest::newRow("above max clamps") << halfSteps << "12" << 10.0;
        QTest::newRow("below min clamps") << halfSteps << "-3" << 0.0;
        // A comma is read as the decimal point: 7.24 is 14.48 half-steps, rounding to 14, so 7.0.
        QTest::newRow("comma decimal") << halfSteps << "7,24" << 7.0;
        QTest::newRow("not a number") << halfSteps << "abc" << qQNaN();
        // Any trailing non-number text rejects the whole entry.
        QTest::newRow("trailing garbage") << halfSteps << "5x" << qQNaN();
        // Step 1 rounds half up: 72.5 becomes 73.
        QTest::newRow("step 1 rounds half up") << "{}" << "72.5" << 73.0;
        // 3.13 / 0.25 = 12.52 steps, rounding to 13, so 3.25.
        QTest::newRow("step 0.25") << R"({"step":0.25})" << "3.13" << 3.25;
        // Steps count from min 0: 42 / 5 = 8.4, rounding to 8, so 40.
        QTest::newRow("step 5 from min 0") << R"({"step":5})" << "42" << 40.0;
        // A step of 0 is not used; step 1 applies, so 4.4 becomes 4.
        QTest::newRow("bad step keeps 1") << R"({"step":0})" << "4.4" << 4.0;
    }
    void dimmerKeypad() {
        QFETCH(QString, config);
        QFETCH(QString, typed);
        QFETCH(double, written);
        const DimmerRange range = DimmerRange::fromConfig(obj(config.toUtf8().constData()));
        const auto got = range.fromKeypad(typed.toStdString());
        if (qIsNaN(written)) {
            QVERIFY(!got);
        } else {
            QVERIFY(got);
            QCOMPARE(*got, written);
        }
    }

    void dimmerTexts_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("mapTitle");
        // The cell text joins number and suffix directly; the map title puts a space between them.
        QTest::newRow("defaults") << "{}" << 72.0 << 0 << "72%" << "72 %";
        QTest::newRow("half steps") << R"({"step":0.5})" << 7.5 << 1 << "7.5%" << "7.5 %";
        // decimals follow the step (0.25 gives 2), while "digits" sets the map title's precision:
        // 3.25 shows as 3.3 there.
        QTest::newRow("step 0.25, digits 1") << R"({"step":0.25,"digits":1,"suffix":"°"})" << 3.25 << 2 << "3.25°"
                                             << "3.3 °";
        // An empty suffix leaves no trailing space, and 41.6 rounds to 42.
        QTest::newRow("no suffix") << R"({"suffix":"","digits":0})" << 41.6 << 0 << "42" << "42";
    }
    void dimmerTexts() {
        QFETCH(QString, config);
        QFETCH(double, level);
        QFETCH(int, decimals);
        QFETCH(QString, cell);
        QFETCH(QString, mapTitle);
        const DimmerRange range = DimmerRange::fromConfig(obj(config.toUtf8().constData()));
        QCOMPARE(range.decimals(), decimals);
        QCOMPARE(QString::fromStdString(range.cellText(level)), cell);
        QCOMPARE(QString::fromStdString(range.mapTitle(level)), mapTitle);
    }

    void dimmerWireLevels() {
        QCOMPARE(levelFromWire(parse("55")), 55.0);
        QCOMPARE(levelFromWire(parse("5.5")), 5.5);
        // Anything that is not a number reads as level 0.
        QCOMPARE(levelFromWire(parse(R"("abc")")), 0.0);
        QCOMPARE(levelFromWire(parse("null")), 0.0);
        // Whole levels go out as JSON integers, fractional ones as doubles, and NaN as null.
        QCOMPARE(levelToWire(7.0), json::value(7));
        QCOMPARE(levelToWire(7.5), json::value(7.5));
        QCOMPARE(levelToWire(qQNaN()), json::value(nullptr));
    }

    // gestureWrites is the value a gesture requesting the "requested" state writes; tapWrites is
    // what a tap writes from the "current" state.
    void switchModes_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("gestureWrites");
        QTest::addColumn<bool>("tapWrites");
        // Classic writes what the gesture asks for and taps write the opposite of the current
        // state.
        QTest::newRow("classic on") << R"({"mode":"classic"})" << true << false << true << true;
        QTest::newRow("classic off") << R"({"mode":"classic"})" << false << true << false << false;
        // Mode "on" always writes true and mode "off" always writes false, whatever is asked or
        // current.
        QTest::newRow("mode on, already on") << R"({"mode":"on"})" << false << true << true << true;
        QTest::newRow("mode off, already off") << R"({"mode":"off"})" << true << false << false << false;
        // An unknown mode behaves like classic: the gesture writes true and a tap from on writes
        // false.
        QTest::newRow("unknown mode is classic") << R"({"mode":"pulse"})" << true << true << true << false;
        QTest::newRow("no mode") << "{}" << false << false << false << true;
    }
    void switchModes() {
        QFETCH(QString, config);
        QFETCH(bool, requested);
        QFETCH(bool, current);
        QFETCH(bool, gestureWrites);
        QFETCH(bool, tapWrites);
        const SwitchMode mode = switchModeOf(obj(config.toUtf8().constData()));
        QCOMPARE(switchGestureValue(mode, requested), gestureWrites);
        QCOMPARE(switchTapValue(mode, current), tapWrites);
    }

    void readonlyParts() {
        // true or the string "on" makes the whole widget read-only. An object does not, and only
        // marks its named parts.
        QVERIFY(configReadonly(obj(R"({"readonly":true})")));
        QVERIFY(configReadonly(obj(R"({"readonly":"on"})")));
        QVERIFY(!configReadonly(obj(R"({"readonly":{"switch":true}})")));
        QVERIFY(configReadonlyPart(obj(R"({"readonly":{"switch":true,"slider":false}})"), "switch"));
        QVERIFY(!configReadonlyPart(obj(R"({"readonly":{"switch":true,"slider":false}})"), "slider"));
        // A whole-widget true applies to every part; a missing "readonly" blocks none.
        QVERIFY(configReadonlyPart(obj(R"({"readonly":true})"), "slider"));
        QVERIFY(!configReadonlyPart(obj("{}"), "switch"));
    }

    void sequenceExportHasNoIds() {
        const SequenceList list{
            sequence("A1", "Sunset", {{"S1", {{"h", 30}, {"s", 90}, {"v", 80}}, 4000}, {"S2", {{"w", 50}, {"t", 2700}}, 90000}}, true),
            sequence("A2", "Empty"),
        };
        const std::string text = exportSequences(list);
        // No "id" key appears anywhere, neither for sequences nor for steps.
        QVERIFY(text.find("\"id\"") == std::string::npos);
        // rfind at position 0 tests a prefix: the file starts with a four-space-indented list
        // whose first member is "label".
        QVERIFY(text.rfind("[\n    {\n        \"label\": \"Sunset\",", 0) == 0);  // indented by 4
        const json::value back = json::parse(text);
        QCOMPARE(back.as_array().size(), 2u);
        QCOMPARE(back.at(0), parse(R"({"label":"Sunset","loop":true,"sequence":[
            {"color":{"h":30,"s":90,"v":80},"duration":4000},{"color":{"w":50,"t":2700},"duration":90000}]})"));
        QCOMPARE(back.at(1), parse(R"({"label":"Empty","loop":false,"sequence":[]})"));

        // The file reads back to the same sequences, with fresh ids.
        const auto imported = importSequences(text);
        // Importing yields fresh ids, and re-exporting gives the identical text, so only ids
        // differ from the source.
        QVERIFY(imported);
        QCOMPARE(imported->size(), 2u);
        QCOMPARE(exportSequences(*imported), text);
        QVERIFY(!imported->at(0).id.empty() && imported->at(0).id != imported->at(1).id);
        QVERIFY(!imported->at(0).steps.at(0).id.empty());
    }

    void sequenceImport_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("count");  // -1: unreadable, nothing added
        QTest::addColumn<QString>("firstStored");  // the first sequence's stored form ("id" masked)
        QTest::newRow("not JSON") << "{oops" << -1 << "";
        QTest::newRow("not a list") << R"({"label":"x"})" << -1 << "";
        QTest::newRow("empty list") << "[]" << 0 << "";
        // Non-object items are skipped. The remaining sequence gets a generated id, loop false and
        // no steps.
        QTest::newRow("non-objects skipped") << R"([1,"x",null,{"label":"A"}])" << 1
                                             << R"({"id":"*","label":"A","loop":false,"sequence":[]})";
        // A given id is kept, and the string "true" reads as loop true. An empty step gets an
        // all-zero five-member colour and duration 0; a negative duration becomes 0 and alpha is
        // dropped.
        QTest::newRow("own id kept, step defaults")
            << R"([{"id":"MINE","label":"B","loop":"true","sequence":[{}, {"color":{"h":5,"s":6,"v":7,"a":1},"duration":-4}]}])"
            << 1
            << R"({"id":"MINE","label":"B","loop":true,"sequence":[{"id":"*","color":{"h":0,"s":0,"v":0,"w":0,"t":0},"duration":0},{"id":"*","color":{"h":5,"s":6,"v":7},"duration":0}]})";
        // A non-text label becomes "", the number 1 reads as loop true, and a non-list sequence
        // becomes empty.
        QTest::newRow("wrong member types")
            << R"([{"label":7,"loop":1,"sequence":"x"}])" << 1 << R"({"id":"*","label":"","loop":true,"sequence":[]})";
        // A step colour with t set keeps only w and t. The duration 1500.4 is cut to 1500, and the
        // step's id "S" is kept.
        QTest::newRow("step colour keeps its group")
            << R"([{"sequence":[{"id":"S","color":{"h":1,"s":2,"v":3,"w":40,"t":3000},"duration":1500.4}]}])" << 1
            << R"({"id":"*","label":"","loop":false,"sequence":[{"id":"S","color":{"w":40,"t":3000},"duration":1500}]})";
    }
    void sequenceImport() {
        QFETCH(QString, file);
        QFETCH(int, count);
        QFETCH(QString, firstStored);
        std::string error;
        const QByteArray text = file.toUtf8();
        // On failure the error text is filled and no list is returned.
        const auto imported = importSequences(std::string_view(text.constData(), std::size_t(text.size())), &error);
        if (count < 0) {
            QVERIFY(!imported);
            QVERIFY(!error.empty());
            return;
        }
        QVERIFY(imported);
        QCOMPARE(int(imported->size()), count);
        if (firstStored.isEmpty()) return;
        // Generated ids differ per run, so each is checked non-empty and masked to "*"; only the
        // ids given in the file ("MINE", "S") are compared as they are.
        json::array stored = toJson(*imported);
        json::object& first = stored.at(0).as_object();
        QVERIFY(!first.at("id").as_string().empty());
        if (first.at("id") != "MINE") first["id"] = "*";
        for (auto& step : first.at("sequence").as_array()) {
            QVERIFY(!step.at("id").as_string().empty());
            if (step.at("id") != "S") step.as_object()["id"] = "*";
        }
        QCOMPARE(json::value(first), json::parse(firstStored.toStdString()));
    }

    void uniqueLabels_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << "Party" << QStringList{"Sunset"} << "Party";
        QTest::newRow("adds 2") << "Sunset" << QStringList{"Sunset"} << "Sunset 2";
        // An existing numeric suffix is raised, giving "Sunset 3" rather than "Sunset 2 2".
        QTest::newRow("increases") << "Sunset 2" << QStringList{"Sunset", "Sunset 2"} << "Sunset 3";
        QTest::newRow("skips taken") << "Sunset" << QStringList{"Sunset", "Sunset 2", "Sunset 3"} << "Sunset 4";
        // An empty label still gains the suffix, giving " 2".
        QTest::newRow("empty label") << "" << QStringList{""} << " 2";
    }
    void uniqueLabels() {
        QFETCH(QString, label);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        std::vector<std::string> t;
        for (const auto& s : taken) t.push_back(s.toStdString());
        QCOMPARE(QString::fromStdString(uniqueLabel(label.toStdString(), t)), expected);
    }

    void duplicateInsertsAfterOriginal() {
        SequenceList list{sequence("A", "Sunset", {{"S1", {{"h", 1}}, 1000}}), sequence("B", "Party")};
        // The copy is placed right after the original and its index is returned. It gets new ids
        // for itself and its steps; an unknown id returns -1.
        QCOMPARE(duplicateSequence(list, "A"), 1);
        QCOMPARE(list.size(), 3u);
        QCOMPARE(list[1].label, std::string("Sunset 2"));
        QVERIFY(list[1].id != "A" && !list[1].id.empty());
        QVERIFY(list[1].steps.at(0).id != "S1");
        QCOMPARE(list[2].id, std::string("B"));
        QCOMPARE(duplicateSequence(list, "missing"), -1);
    }

    void stepEditing() {
        ColorSequence seq = sequence("A", "x");
        // Without a duration the step gets kDefaultStepDuration, and alpha is dropped from the
        // colour.
        addStep(seq, {{"h", 1}, {"s", 2}, {"v", 3}, {"a", 1}});
        addStep(seq, {{"w", 10}, {"t", 2700}}, 2000);
        QCOMPARE(seq.steps[0].duration, kDefaultStepDuration);
        QCOMPARE(seq.steps[0].color, (json::object{{"h", 1}, {"s", 2}, {"v", 3}}));
        // Moves step 1 up by one, so the 2000 ms step is first. Moving step 0 further up fails.
        QVERIFY(moveStep(seq, 1, -1));
        QCOMPARE(seq.steps[0].duration, std::int64_t(2000));
        QVERIFY(!moveStep(seq, 0, -1));
        // The copy is inserted after step 0 under a new id.
        QVERIFY(duplicateStep(seq, 0));
        QCOMPARE(seq.steps.size(), 3u);
        QVERIFY(seq.steps[1].id != seq.steps[0].id);
        QVERIFY(removeStep(seq, 2));
        // Index 5 is out of range, so nothing is removed and false is returned.
        QVERIFY(!removeStep(seq, 5));
        QCOMPARE(seq.steps.size(), 2u);
    }

    void durationParts_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::newRow("90 s") << qint64(90000) << 0 << 1 << 30;
        QTest::newRow("1 h 2 min 3 s") << qint64(3723000) << 1 << 2 << 3;
        // Partial seconds are cut, not rounded: 5999 ms is 5 s.
        QTest::newRow("partial seconds dropped") << qint64(5999) << 0 << 0 << 5;
        QTest::newRow("negative is 0") << qint64(-10) << 0 << 0 << 0;
    }
    void durationParts() {
        QFETCH(qint64, ms);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        const auto parts = DurationParts::fromMs(ms);
        QCOMPARE(parts.hours, hours);
        QCOMPARE(parts.minutes, minutes);
        QCOMPARE(parts.seconds, seconds);
        // toMs reverses the split: 1 h 2 min 3 s is 3 723 000 ms.
        QCOMPARE(DurationParts({hours, minutes, seconds}).toMs(), hours * 3600000LL + minutes * 60000LL + seconds * 1000LL);
    }

    void sequenceGradientAndRunning() {
        const ColorSequence seq = sequence("A", "x", {{"1", {{"h", 0}, {"s", 100}, {"v", 100}}, 3000}, {"2", {{"h", 120}, {"s", 100}, {"v", 100}}, 1000}});
        // Each stop sits at the middle of its step as a fraction of the total: 1500 / 4000 = 0.375
        // and (3000 + 500) / 4000 = 0.875.
        const auto stops = sequenceGradient(seq);
        QCOMPARE(stops.size(), 2u);
        QCOMPARE(stops[0].position, 0.375);
        QCOMPARE(stops[1].position, 0.875);
        QCOMPARE(toHexText(stops[1].color), std::string("#00ff00"));
        // When every duration is 0 the steps count as equal, so the second stop is at (1 + 0.5) /
        // 2 = 0.75.
        const ColorSequence zero = sequence("B", "y", {{"1", {}, 0}, {"2", {}, 0}});
        QCOMPARE(sequenceGradient(zero)[1].position, 0.75);
        QVERIFY(!sequence("C", "z").canPlay());

        QVERIFY(isSequenceRunning(parse(R"("A")"), "A"));
        // The running value is compared as text: the number 5 matches the id "5", and null never
        // matches.
        QVERIFY(isSequenceRunning(parse("5"), "5"));  // compared as text
        QVERIFY(!isSequenceRunning(parse("null"), "A"));
        QVERIFY(!isSequenceRunning(parse(R"("B")"), "A"));
    }

    void exportFileName() {
        // The name joins a fixed prefix, the label and a stamp formatted from the millisecond
        // time, ending in ".json".
        QCOMPARE(lighting::exportFileName("Strip", 1'700'000'000'000),
                 std::string("color-sequence-Strip-20231114-221320.json"));
    }

    void rakoScenes_data() {
        QTest::addColumn<qint64>("scene");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("canStore");
        QTest::addColumn<qint64>("toggleWrites");
        // The toggle target is -1 from scene 0 and 0 from any other scene. Storing is allowed for
        // any scene but 0 and -1, even an unconfigured one like 9, which shows "...".
        QTest::newRow("off") << qint64(0) << "Off" << false << qint64(-1);
        QTest::newRow("none") << qint64(-1) << "..." << false << qint64(0);
        QTest::newRow("a scene") << qint64(2) << "Relax" << true << qint64(0);
        QTest::newRow("unknown scene") << qint64(9) << "..." << true << qint64(0);
    }
    void rakoScenes() {
        QFETCH(qint64, scene);
        QFETCH(QString, name);
        QFETCH(bool, canStore);
        QFETCH(qint64, toggleWrites);
        // Items without a numeric id, and non-objects, are skipped: four entries give two scenes.
        const auto scenes = readRakoScenes(parse(R"([{"id":1,"name":"Bright"},{"id":2,"name":"Relax"},{"id":"x"},7])"));
        QCOMPARE(scenes.size(), 2u);
        // The room list ends with an added "Off" entry.
        QCOMPARE(rakoRooms(scenes).back().name, std::string("Off"));
        QCOMPARE(QString::fromStdString(rakoSceneName(scenes, scene)), name);
        QCOMPARE(rakoCanStore(scene), canStore);
        QCOMPARE(qint64(rakoToggleTarget(scene)), toggleWrites);
    }

    void notificationConditions_data() {
        QTest::addColumn<QString>("renderId");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("history");
        QTest::newRow("switch") << "SwitchWidget" << QStringList{"condition"} << true;
        QTest::newRow("dimmer") << "DimmerWidget" << QStringList{"when", "operator", "value"} << false;
        QTest::newRow("rgb light") << "RgbLightWidget" << QStringList{"when"} << false;
        QTest::newRow("white light") << "WhiteLightWidget" << QStringList{"when"} << true;
        QTest::newRow("rako room: none") << "RakoRoomWidget" << QStringList{} << false;
    }
    void notificationConditions() {
        QFETCH(QString, renderId);
        QFETCH(QStringList, keys);
        QFETCH(bool, history);
        QStringList got;
        // Only each field's "key" is compared, in order.
        for (const auto& field : notificationConditionFields(renderId.toStdString()))
            got << QString::fromUtf8(field.at("key").as_string().c_str());
        QCOMPARE(got, keys);
        QCOMPARE(offersHistoryAction(renderId.toStdString()), history);
        // Whatever the widget, the default conditions set "condition" to "always".
        QCOMPARE(defaultNotificationConditions().at("condition"), json::value("always"));
    }

    void rakoValueReadsLeniently() {
        RakoValue v;
        // A non-numeric scene reads as kNoScene and a non-numeric level as 0.
        readRakoValue(obj(R"({"scene":"abc","level":"x"})"), v);
        QCOMPARE(v.scene, kNoScene);
        QCOMPARE(v.level, 0.0);
        // A value with only "scene" updates the scene and leaves the level as it was.
        readRakoValue(obj(R"({"scene":3})"), v);
        QCOMPARE(v.scene, std::int64_t(3));
    }
};

QTEST_GUILESS_MAIN(TestLightingValues)
#include "test_lighting_values.moc"
