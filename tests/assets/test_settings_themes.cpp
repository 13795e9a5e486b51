// Device settings (changes by path, fonts, screensaver, sounds, saved records) and the
// theme stack with its merged configuration.
#include "assets/settings/AppPalette.h"
#include "assets/settings/Settings.h"
#include "assets/themes/ThemeObject.h"
#include "assets/themes/Themes.h"
#include "core/events/EventBus.h"
#include "core/log/Logs.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

using namespace veltra;

namespace {

// Position source whose result the test controls: request() resolves at once with answer when it
// holds a value and otherwise rejects with PositionUnavailableError, so the test can switch
// between success and failure from one call to the next.
class FixedPosition final : public DevicePosition {
public:
    std::optional<json::object> answer;
    PCancelable<json::object> request() override {
        if (answer) return PCancelable<json::object>::resolved(*answer);
        return PCancelable<json::object>::rejected(PositionUnavailableError("none"));
    }
};

}  // namespace

class TestSettingsThemes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // settings:set is published only on a real change. The second identical list compares equal by
    // value and is dropped, while a different list publishes again. The event carries key, value
    // and the previous value, which serializes as an empty array for this unset list.
    void settingSameListTwicePublishesOnce() {
        EventBus bus;
        std::vector<json::value> published;
        bus.subscribe("settings:set", [&](const json::value& v) { published.push_back(v); });
        Settings s(&bus);
        s.setSetting("sipDtmfList", json::array{"1", "#"});
        s.setSetting("sipDtmfList", json::array{"1", "#"});
        QCOMPARE(published.size(), std::size_t(1));
        QCOMPARE(json::serialize(published[0]), std::string(R"({"key":"sipDtmfList","value":["1","#"],"old":[]})"));
        s.setSetting("sipDtmfList", json::array{"2"});
        QCOMPARE(published.size(), std::size_t(2));
        // A path creates the records it passes through.
        s.setSetting("widgetAudioMap.u1:DoorbellWidget:c7.volume", 0.3);
        QCOMPARE(s.getSetting("widgetAudioMap.u1:DoorbellWidget:c7.volume").as_double(), 0.3);
        // Reading a path that was never set gives null rather than throwing or creating records.
        QVERIFY(s.getSetting("widgetAudioMap.nothing.here").is_null());
    }

    // resetSettings puts back the default of a string setting and a boolean one alike:
    // performanceMode returns to high-performance and restorePreviousUser to true.
    void resetRestoresDefaults() {
        Settings s;
        s.setSetting("performanceMode", "low-power");
        s.setSetting("restorePreviousUser", false);
        s.resetSettings();
        QCOMPARE(s.getSetting("performanceMode").as_string(), json::string("high-performance"));
        QCOMPARE(s.getSetting("restorePreviousUser").as_bool(), true);
    }

    // changeFont decides by the file extension only, ignoring case. woff2, woff and ttf pass,
    // while otf and a name without an extension are refused. The bytes are never checked as a real
    // font.
    void fontFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("woff2") << "MyFont.woff2" << true;
        QTest::newRow("upper-case TTF") << "Other.Font.TTF" << true;
        QTest::newRow("woff") << "a.woff" << true;
        QTest::newRow("otf") << "MyFont.otf" << false;
        QTest::newRow("no extension") << "MyFont" << false;
    }
    void fontFiles() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        Settings s;
        QCOMPARE(s.changeFont(name, QByteArray("not really a font")), accepted);
        if (accepted) {
            // The family is the file name up to its last dot, so "Other.Font.TTF" gives
            // "Other.Font".
            QCOMPARE(QString::fromStdString(std::string(s.getSetting("userFontFamily").as_string())),
                     name.left(name.lastIndexOf(u'.')));
            QVERIFY(s.getSetting("userFontFamilyBase64").as_string().starts_with("data:font/"));
        } else {
            // A refused file leaves the family unset instead of keeping a half-applied font.
            QVERIFY(s.getSetting("userFontFamily").is_null());
        }
    }

    // Empty bytes clear the font. The call still returns true, and fontFamilyChanged fires once
    // with an empty string.
    void emptyFontClearsTheFont() {
        Settings s;
        s.changeFont("MyFont.woff2", "x");
        // The spy is created after the first changeFont, so it counts only the clearing signal.
        QSignalSpy cleared(&s, &Settings::fontFamilyChanged);
        QVERIFY(s.changeFont("MyFont.woff2", {}));
        QVERIFY(s.getSetting("userFontFamily").is_null());
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(cleared.at(0).at(0).toString(), QString());
    }

    void screensaverAfterOneIdleMinuteResetByClick() {
        ScopedVirtualClock vc;
        Settings s;
        QObject window;
        // Clicks sent to window count as interactions only after this call, as the later sends
        // show.
        s.watchInteractions(&window);
        s.setSetting("enableScreenSaver", true);
        s.setSetting("screenSaverTime", 60'000);
        s.init();
        // At 40,500 ms the 60,000 ms wait has not run out, so nothing is shown yet.
        vc.clock.advance(500 + 40'000);
        QVERIFY(!s.showScreenSaver());
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &click);
        // Without the click's restart, 80,500 ms would have passed since init and the screensaver
        // would be showing.
        vc.clock.advance(40'000);
        QVERIFY(!s.showScreenSaver());  // the click restarted the wait
        // The screensaver now shows because 40,000 + 20,500 = 60,500 ms have passed since the
        // click, which exceeds screenSaverTime.
        vc.clock.advance(20'500);
        QVERIFY(s.showScreenSaver());
        QCoreApplication::sendEvent(&window, &click);
        vc.clock.advance(500);
        QVERIFY(!s.showScreenSaver());  // an interaction hides it
        // After this call the screensaver is expected back within 500 ms, without another full
        // idle minute.
        s.refreshInteractionTimer(true);
        vc.clock.advance(500);
        QVERIFY(s.showScreenSaver());
    }

    // Duration::forever must survive durationToJson, serialization and restore. SipContactsWidget
    // and AlarmIntrusionWidget are never set here, yet they also come back as forever.
    void infiniteDurationsSurviveSaving() {
        Settings s;
        s.setSetting("userAudioMap.DoorbellWidget.duration", durationToJson(Duration::forever()));
        const std::string saved = json::serialize(s.toJSON());
        QVERIFY(saved.find("null") == std::string::npos || saved.find(R"("duration":null)") == std::string::npos);
        Settings restored;
        restored.restore(saved);
        QCOMPARE(restored.soundFor("DoorbellWidget", {}).duration, Duration::forever());
        QCOMPARE(restored.soundFor("SipContactsWidget", {}).duration, Duration::forever());
        QCOMPARE(restored.soundFor("AlarmIntrusionWidget", {}).duration, Duration::forever());
        QCOMPARE(*durationFromJson(durationToJson({10'000, false})), (Duration{10'000, false}));
        // A null value yields an empty optional rather than a duration.
        QVERIFY(!durationFromJson(nullptr));
    }

    // A corrupt saved text is not applied: settings fall back to the defaults, so showDemoBtn
    // becomes true even though it was set false just before. Themes drop the active custom theme
    // in the same way. Each case writes its own error line.
    void corruptSavedRecordsFallBackWithALogLine() {
        Logs logs;
        std::string dump;
        logs.setConsoleSink([&](LogLvl, std::string_view line, std::string_view) { dump += std::string(line) + '\n'; });
        // Log lines reach dump only while logs is the installed logger. The flush before reading
        // dump and the reset to nullptr before logs is destroyed keep that order.
        Log::setLogger(&logs);
        Settings s;
        s.setSetting("showDemoBtn", false);
        s.restore("{\"config\": {\"showDemoBtn\": tru");
        QCOMPARE(s.getSetting("showDemoBtn").as_bool(), true);
        Themes t;
        t.setActiveCustomTheme(std::string("veltraCompact"));
        t.restore("[1,2");
        QVERIFY(!t.activeCustomTheme());
        logs.flush();
        Log::setLogger(nullptr);
        QVERIFY(dump.find("settings:restore:error") != std::string::npos);
        QVERIFY(dump.find("themes:restore:error") != std::string::npos);
    }

    // soundFor picks the widget's own widgetAudioMap record, keyed by the full id, over the type's
    // default ringtone. Do-not-disturb marks the sound silent but keeps its source and volume. An
    // unknown type gets the default ringtone.
    void soundChoice() {
        Settings s;
        auto alarm = s.soundFor("AlarmIntrusionWidget", "u:AlarmIntrusionWidget:c1");
        QCOMPARE(alarm.source, std::string("ringtone:alarm"));
        s.setSetting("widgetAudioMap", json::object{{"u:AlarmIntrusionWidget:c1",
                                                     json::object{{"active", true}, {"ringtone", "ringtone:bell"}, {"volume", 0.2}}}});
        s.setSetting("userDoNotDisturb", true);
        auto widget = s.soundFor("AlarmIntrusionWidget", "u:AlarmIntrusionWidget:c1");
        QCOMPARE(widget.source, std::string("ringtone:bell"));
        QCOMPARE(widget.volume, 0.2);
        QVERIFY(widget.silent);
        QCOMPARE(s.soundFor("UnknownWidget", {}).source, std::string("ringtone:default"));
    }

    // locateDevice gives null while nothing has ever been found. A success stores coordinates
    // rounded to one decimal, so 45.8123 becomes 45.8 and 15.9771 becomes 16. A later failure
    // returns the stored value.
    void devicePosition() {
        Settings s;
        auto position = std::make_unique<FixedPosition>();
        auto* p = position.get();
        s.setDevicePosition(std::move(position));
        QVERIFY(s.locateDevice().value().is_null());  // nothing found, nothing stored
        p->answer = json::object{{"latitude", 45.8123}, {"longitude", 15.9771}};
        QCOMPARE(json::serialize(s.locateDevice().value()), std::string(R"({"latitude":4.58E1,"longitude":1.6E1})"));
        p->answer.reset();
        QCOMPARE(s.locateDevice().value().at("latitude").as_double(), 45.8);  // kept on failure
        // The platform layer fails cleanly where there is no positioning.
        auto platform = DevicePosition::platform()->request();
        QVERIFY(platform.isRejected() || platform.isPending());
    }

    // The stack runs from the lowest layer to the highest: default, then veltra, then an active
    // custom theme, then the device type's own theme when one exists. A generic device adds no
    // layer.
    void themeStack() {
        Themes t;
        t.setDeviceType(std::string("generic-device"));
        QCOMPARE(t.themeStack(), (std::vector<std::string>{"default", "veltra"}));
        QCOMPARE(t.shade(), std::string("dark"));
        QCOMPARE(t.getActiveThemeColor("color-accent"), std::string("192, 13, 13"));
        t.setDeviceType(std::string("inch-4-device"));
        QCOMPARE(t.themeStack(), (std::vector<std::string>{"default", "veltra", "inch-4-device"}));
        // c is a reference into the current merged config, read before the stack changes again.
        const auto& c = t.activeConfig();
        QCOMPARE(c.at("hideAppHome").as_bool(), true);
        QCOMPARE(c.at("overrideGridColumns").as_int64(), 2);
        // Lists from a higher layer replace the lower one whole rather than being merged element
        // by element.
        QCOMPARE(json::serialize(c.at("gridColumnValues")), std::string("[1,2]"));  // lists replace
        QCOMPARE(c.at("footerActiveDot").as_bool(), true);                          // kept from default
        // getActiveThemeColor also looks up CSS variables, returning their raw text.
        QCOMPARE(t.getActiveThemeColor("--orn-gap"), std::string("0.35rem"));
        QCOMPARE(t.getActiveThemeColor("color-primary"), std::string("255, 255, 255"));
        t.setActiveCustomTheme(std::string("veltraCompact"));
        QCOMPARE(t.themeStack(), (std::vector<std::string>{"default", "veltra", "veltraCompact", "inch-4-device"}));
        QCOMPARE(t.activeConfig().at("widgetStripes").as_bool(), true);
        // An empty name clears the custom theme, and the saved config then holds null for it.
        t.setActiveCustomTheme(std::string(""));
        QVERIFY(t.config().at("activeCustomTheme").is_null());
    }

    // The three calls below publish two theme:config:update events in total.
    void globalStyleAndShade() {
        EventBus bus;
        int updates = 0;
        bus.subscribe("theme:config:update", [&](const json::value&) { ++updates; });
        Themes t(&bus);
        t.addTheme({"extra", json::object{{"globalStyle", ".a{}"}, {"appShade", "light"}}, {}});
        t.setActiveCustomTheme(std::string("extra"));
        // The active global style is prefixed with a comment naming the theme it came from.
        QCOMPARE(t.activeGlobalStyle(), std::string("/** extra */\n.a{}"));
        QCOMPARE(t.shade(), std::string("light"));
        t.setShade(std::string("dark"));
        QCOMPARE(t.shade(), std::string("dark"));
        QCOMPARE(updates, 2);
    }

    // ThemeObject reads its values from the Themes it is given and emits changed when the stack
    // changes. A rem gap is converted at 16 px per rem, so 0.35rem becomes 5.6.
    void themeObjectFollowsTheStack() {
        Themes t;
        ThemeObject theme(&t);
        QSignalSpy changed(&theme, &ThemeObject::changed);
        QCOMPARE(theme.primary(), QColor(255, 255, 255));
        QCOMPARE(theme.accent(), QColor(192, 13, 13));
        QCOMPARE(theme.gap(), 16.0);
        QCOMPARE(theme.widgetRadius(), 20.0);
        QCOMPARE(theme.fontFamily(), QString("Roboto"));
        QVERIFY(theme.dark());
        t.setDeviceType(std::string("inch-4-device"));
        QVERIFY(changed.size() >= 1);
        QCOMPARE(theme.gap(), 0.35 * 16);
        QCOMPARE(theme.widgetBackgroundOpacity(), 1.0);
        t.setFontFamily(std::string("MyFont"));
        QCOMPARE(theme.fontFamily(), QString("MyFont"));
    }

    // appPalette is expected to hold 49 colours. The first has hue 0, and the last is darker than
    // the first.
    void palette() {
        const auto colours = appPalette();
        QCOMPARE(colours.size(), std::size_t(49));
        QCOMPARE(colours[0].hslHueF(), 0.0f);
        QVERIFY(colours[48].lightnessF() < colours[0].lightnessF());
    }
};

QTEST_MAIN(TestSettingsThemes)
#include "test_settings_themes.moc"
