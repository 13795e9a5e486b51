// The DEMO button's rule and the code of the chosen style: the theme's code for the
// language in force, or a code made on the device (showDemoOffline, or no theme code).
#include "assets/localization/Localizations.h"
#include "assets/settings/Settings.h"
#include "assets/themes/Themes.h"
#include "core/LoginCode.h"
#include "host/viewmodels/DemoButton.h"

#include <QtTest>

using namespace veltra;

// Checks demoButtonShown and demoButtonCode against a theme's per-locale demo codes, the active
// locale and the settings config.
class TestDemoButton : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void codeOfStyle_data() {
        QTest::addColumn<QString>("codes");     // the theme's demoClassicQr / demoMapQr
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("settings");  // settings config
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("classic");   // "device": the device-made code
        QTest::addColumn<QString>("map");
        // Over the built-in theme's codes: en-GB replaced, other languages added.
        const QString both =
            R"({"demoClassicQr":{"en-GB":"C-en","de-CH":"C-ch"},"demoMapQr":{"en-GB":"M-en","it-IT":"M-it"}})";
        QTest::newRow("own language") << both << "en-GB" << "{}" << true << "C-en" << "M-en";
        // de-DE has no entry of its own. The classic code falls to de-CH, which shares the
        // language part, while map has no German entry and falls back to its first, en-GB.
        QTest::newRow("regional match") << both << "de-DE" << "{}" << true << "C-ch" << "M-en";
        QTest::newRow("no match: the first") << both << "fr-FR" << "{}" << true << "C-en" << "M-en";
        QTest::newRow("own language, second") << both << "it-IT" << "{}" << true << "C-en" << "M-it";
        // showDemoOffline replaces the theme's codes with device-made codes for both styles.
        QTest::newRow("offline") << both << "en-GB" << R"({"showDemoOffline":true})" << true << "device" << "device";
        // Turning the button off hides it, but the codes are still chosen as usual.
        QTest::newRow("button off") << both << "en-GB" << R"({"showDemoBtn":false})" << false << "C-en" << "M-en";
        // With both code maps null, the button is hidden and both styles fall back to the
        // device-made code.
        QTest::newRow("no codes") << R"({"demoClassicQr":null,"demoMapQr":null})" << "en-GB" << "{}" << false << "device"
                                  << "device";
    }
    void codeOfStyle() {
        QFETCH(QString, codes);
        QFETCH(QString, locale);
        QFETCH(QString, settings);
        QFETCH(bool, shown);
        QFETCH(QString, classic);
        QFETCH(QString, map);

        // Every row builds fresh Themes, Localizations and Settings objects, so no choice carries
        // over between rows.
        Themes themes;
        themes.addTheme(Theme{"codes", json::parse(codes.toStdString()).as_object(), {}});
        themes.setActiveCustomTheme(std::string("codes"));
        Localizations localizations;
        localizations.setActiveLocale(std::optional(locale.toStdString()));
        Settings choices;
        choices.setConfig(json::parse(settings.toStdString()).as_object());

        QCOMPARE(demoButtonShown(themes, choices), shown);
        const auto expected = [](const QString& code, const char* style) {
            // "device" in the table stands for whatever LoginCode::demo makes for that style, so
            // the expected text is computed rather than written into the data.
            return code == QLatin1String("device") ? QString::fromStdString(LoginCode::demo(style).text()) : code;
        };
        QCOMPARE(demoButtonCode(QStringLiteral("classic"), themes, localizations, choices), expected(classic, "classic"));
        QCOMPARE(demoButtonCode(QStringLiteral("map"), themes, localizations, choices), expected(map, "map"));
    }
};

QTEST_GUILESS_MAIN(TestDemoButton)
#include "test_demo_button.moc"
