// Interface languages: locale matching, translation with contexts and fallback, the
// missing-translation collector, dictionary loading and number formatting.
#include "assets/localization/Languages.h"
#include "assets/localization/LocaleMatch.h"
#include "assets/localization/Localizations.h"

#include <QFile>
#include <QtTest>

using namespace veltra;

class TestLocalizations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows hold a locale, the candidates, and the expected match; an empty expected value means no
    // candidate matches.
    void matchLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<QString>("expected");
        QTest::newRow("regional alias") << "de-AT" << QStringList{"de-DE", "de-CH"} << "de-DE";
        // zh-TW goes to zh-HK rather than zh-CN, and zh-SG below goes the other way.
        QTest::newRow("chinese script") << "zh-TW" << QStringList{"zh-CN", "zh-HK"} << "zh-HK";
        QTest::newRow("no region: first") << "pt" << QStringList{"pt-BR", "pt-PT"} << "pt-BR";
        QTest::newRow("exact, any case and separator") << "IT_it" << QStringList{"en-GB", "it-IT"} << "it-IT";
        QTest::newRow("region-less candidate") << "fr-CA" << QStringList{"fr-FR", "fr"} << "fr";
        QTest::newRow("singapore chinese is simplified") << "zh-SG" << QStringList{"zh-HK", "zh-CN"} << "zh-CN";
        QTest::newRow("explicit script") << "zh-Hant-CN" << QStringList{"zh-CN", "zh-TW"} << "zh-TW";
        QTest::newRow("other language") << "ja-JP" << QStringList{"en-GB", "de-DE"} << "";
        // The empty candidate is skipped, and en-AU prefers en-GB over en-US even though en-US
        // comes first.
        QTest::newRow("empty candidates skipped") << "en-AU" << QStringList{"", "en-US", "en-GB"} << "en-GB";
    }
    void matchLocale() {
        QFETCH(QString, locale);
        QFETCH(QStringList, candidates);
        QFETCH(QString, expected);
        std::vector<std::string> c;
        for (const auto& s : candidates) c.push_back(s.toStdString());
        // matchLocale returns an optional, and value_or("") turns "no match" into the empty
        // expected text.
        const auto m = veltra::matchLocale(locale.toStdString(), c);
        QCOMPARE(QString::fromStdString(m.value_or("")), expected);
    }

    void translateUsesContextsAndFallsBack() {
        Localizations l;
        l.setActiveLocale(std::string("it-IT"));
        QCOMPARE(l.currentLocale(), std::string("it-IT"));
        // The "widget" context picks its own text. An unknown context, or none, falls back to the
        // context-free text.
        QCOMPARE(QString::fromStdString(l.translate("Activity", "widget")), QString("Registro attività"));
        QCOMPARE(QString::fromStdString(l.translate("Activity", "no-such-context")), QString("Attività"));
        QCOMPARE(QString::fromStdString(l.translate("Activity")), QString("Attività"));
        // A key the Italian dictionary lacks reads in English and is collected.
        QCOMPARE(QString::fromStdString(l.translate("Only in English", "title")), QString("Only in English"));
        // Missing keys are recorded per locale, then per key, then per context, each holding the
        // English text that was shown.
        const auto& missing = l.missingTranslations();
        QVERIFY(missing.contains("it-IT"));
        QCOMPARE(json::serialize(missing.at("it-IT").at("Only in English")), std::string(R"({"title":"Only in English"})"));
        QVERIFY(missing.contains("en-GB"));  // the fallback lacked it too
        QCOMPARE(l.translate(""), std::string());
        // A non-interface locale resolves to its best match; a dictionary not loaded reads in English.
        QCOMPARE(QString::fromStdString(l.translate("Settings", {}, "de-AT")), QString("Settings"));
        l.loadLocale("de-DE");
        QCOMPARE(QString::fromStdString(l.translate("Settings", {}, "de-AT")), QString("Einstellungen"));
        // ja-JP matches no interface language, so it reads in English even with a dictionary
        // loaded.
        QCOMPARE(QString::fromStdString(l.translate("Settings", {}, "ja-JP")), QString("Settings"));
    }

    void dictionaryNotLoadedYetReadsEnglish() {
        // Replaces the clock for this scope, so the scheduled load only runs when the test
        // advances time.
        ScopedVirtualClock vc;
        Localizations l;
        int requests = 0;
        // The source counts its requests and resolves 100 virtual milliseconds later with the
        // packaged dictionary.
        l.setDictionarySource([&](const std::string& locale) {
            ++requests;
            PCancelable<QByteArray> p;
            veltra::clock().schedule(100, [p, locale] {
                QFile f(QStringLiteral(":/Veltra/i18n/%1.json").arg(QString::fromStdString(locale)));
                QVERIFY(f.open(QIODevice::ReadOnly));
                p.resolve(f.readAll());
            });
            return p;
        });
        l.setActiveLocale(std::string("fr-FR"));
        // A second load while the first is still pending reuses that request, so the count stays
        // at 1.
        auto second = l.loadLocale("fr-FR");  // shares the running request
        QCOMPARE(requests, 1);
        QCOMPARE(QString::fromStdString(l.translate("Settings")), QString("Settings"));
        auto all = l.whenLocalesLoaded();
        QVERIFY(all.isPending());
        // Advancing by the full 100 ms runs the scheduled read, which settles both the shared load
        // and whenLocalesLoaded.
        vc.clock.advance(100);
        QVERIFY(all.isResolved() && second.isResolved());
        QCOMPARE(QString::fromStdString(l.translate("Settings")), QString("Paramètres"));
    }

    void failedDictionaryLoadIsRetriedLater() {
        Localizations l;
        int requests = 0;
        l.setDictionarySource([&](const std::string&) {
            ++requests;
            // The source resolves at once, but with bytes that do not parse as JSON.
            return PCancelable<QByteArray>::resolved(QByteArray("{not json"));
        });
        l.loadLocale("ru-RU");
        // A failed parse leaves no dictionary, so the next load asks the source again and the
        // count reaches 2.
        QVERIFY(!l.hasDictionary("ru-RU"));
        l.loadLocale("ru-RU");
        QCOMPARE(requests, 2);
        QVERIFY(!l.hasDictionary("xx-XX"));
        // A locale outside the interface languages resolves at once without calling the source.
        QVERIFY(l.loadLocale("xx-XX").isResolved());  // unsupported: nothing to do
        QCOMPARE(requests, 2);
    }

    void clientLocale_data() {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // A bare language gains its region, an empty list falls back to the language, and with
        // nothing at all the result is en-GB.
        QTest::newRow("language only gets its region") << QStringList{"it"} << "" << "it-IT";
        QTest::newRow("first preferred") << QStringList{"de-AT", "en-US"} << "en" << "de-AT";
        QTest::newRow("language when no preference") << QStringList{} << "fr" << "fr-FR";
        QTest::newRow("nothing at all") << QStringList{} << "" << "en-GB";
    }
    void clientLocale() {
        QFETCH(QStringList, preferred);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        // The third argument is left empty in every row.
        QCOMPARE(QString::fromStdString(Localizations::clientLocaleFrom(preferred, language, {})), expected);
    }

    // The explicit pick wins over the user locale, which wins over the client locale. Each is
    // mapped to an interface language.
    void targetFollowsPickUserAndClient() {
        Localizations l;
        l.setClientLocaleOverride(std::string("de-AT"));
        QCOMPARE(l.currentLocale(), std::string("de-DE"));
        l.setUserLocale(std::string("ru"));
        QCOMPARE(l.currentLocale(), std::string("ru-RU"));
        l.setActiveLocale(std::string("zh-SG"));
        QCOMPARE(l.currentLocale(), std::string("zh-CN"));
        // Clearing the pick falls back to the user's "ru", which becomes ru-RU.
        l.setActiveLocale(std::nullopt);
        QCOMPARE(l.currentLocale(), std::string("ru-RU"));
        l.setClientLocaleOverride(std::string("ja-JP"));
        l.setUserLocale(std::nullopt);
        // With no user locale, the client's ja-JP matches nothing, so en-GB is used.
        QCOMPARE(l.currentLocale(), std::string("en-GB"));
        // A saved active locale equal to the client's does not become a pick.
        l.setClientLocaleOverride(std::string("it-IT"));
        // A saved active locale equal to the client's is not a pick, so pickedLocale stays null.
        l.setConfig(json::object{{"activeLocale", "it-IT"}});
        QVERIFY(l.config().at("pickedLocale").is_null());
        // ar-AE differs from the client, so it becomes the pick. The non-string fallback value 3
        // is replaced by en-GB.
        l.setConfig(json::object{{"activeLocale", "ar-AE"}, {"fallbackLocale", 3}});
        QCOMPARE(json::serialize(l.config()), std::string(R"({"activeLocale":"ar-AE","pickedLocale":"ar-AE","fallbackLocale":"en-GB"})"));
        // ar-AE gives right-to-left text, and the user's own direction setting overrides it.
        QCOMPARE(l.textDirection(), std::string("rtl"));
        l.setUserTextDirection(std::string("ltr"));
        QCOMPARE(l.textDirection(), std::string("ltr"));
    }

    // Each value is given as JSON text and parsed with parseJsonOrNull before formatting.
    void numberFormat_data() {
        QTest::addColumn<QString>("valueJson");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << "0" << "en-GB" << "0";
        QTest::newRow("two fraction digits") << "3.14159" << "en-GB" << "3.14";
        // Null, false, empty text and non-numeric text all format to an empty string.
        QTest::newRow("null") << "null" << "en-GB" << "";
        QTest::newRow("false") << "false" << "en-GB" << "";
        QTest::newRow("empty text") << "\"\"" << "en-GB" << "";
        QTest::newRow("not a number") << "\"abc\"" << "en-GB" << "";
        QTest::newRow("numeric text") << "\"2.5\"" << "en-GB" << "2.5";
        QTest::newRow("grouping") << "1234.5" << "en-GB" << "1,234.5";
        QTest::newRow("italian marks") << "1234.5" << "it-IT" << "1.234,5";
        // Two fraction digits round 12.001 to 12.00. Trailing zeros are dropped, and the point
        // goes with them.
        QTest::newRow("whole number keeps no point") << "12.001" << "de-DE" << "12";
        // -0.001 rounds to zero and is printed without its sign.
        QTest::newRow("negative rounding to zero") << "-0.001" << "en-GB" << "0";
    }
    void numberFormat() {
        QFETCH(QString, valueJson);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        Localizations l;
        QCOMPARE(l.numberFormat(parseJsonOrNull(valueJson.toStdString()), {}, locale.toStdString()), expected);
    }

    void separators() {
        auto it = Localizations::getNumberSeparators("it-IT");
        QCOMPARE(it.decimalSeparator, QString(","));
        QCOMPARE(it.thousandSeparator, QString("."));
        auto en = Localizations::getNumberSeparators("en-GB");
        QCOMPARE(en.decimalSeparator, QString("."));
        QCOMPARE(en.thousandSeparator, QString(","));
    }

    // Every language translates every English text, and not into a copy of it.
    void everyLanguageIsComplete() {
        Localizations l;
        const Dictionary* english = l.dictionary("en-GB");
        // More than 50 English entries proves the reference dictionary loaded.
        QVERIFY(english && english->size() > 50);
        // Texts that read the same in some languages (names, codes, loan words).
        const QSet<QString> sameAllowed{"OK", "DEMO", "Tablet", "Version %1", "Telefon", "QR-Code", "Modern", "Compact",
                                        "Design", "Favori", "Kompakt"};
        QStringList report;
        for (const auto& lang : interfaceLanguages()) {
            // The fallback language is the reference itself, so it is skipped.
            if (lang.id == kFallbackLocale) continue;
            // The dictionary is read right after loadLocale, so the test expects the default
            // source to make it available without waiting.
            l.loadLocale(lang.id);
            const Dictionary* d = l.dictionary(lang.id);
            QVERIFY2(d, lang.id.data());
            QStringList untranslated;
            for (const auto& [key, entry] : english->entries()) {
                const std::string* english_text = english->lookup(key, {});
                const std::string* text = d->lookup(key, {});
                // A missing or empty text counts as untranslated. Text identical to the English
                // counts as a copy, unless the key is in the allowed set or starts with
                // "Pictures".
                if (!text || text->empty()) {
                    untranslated << QString::fromStdString(key);
                } else if (english_text && *text == *english_text && !sameAllowed.contains(QString::fromStdString(key)) &&
                           !QString::fromStdString(key).startsWith(QLatin1String("Pictures"))) {
                    untranslated << QString::fromStdString(key) + QStringLiteral(" (copy)");
                }
            }
            // One report line per language lists all its gaps, so a single run shows every
            // language at once.
            if (!untranslated.isEmpty()) report << QString::fromUtf8(lang.id.data(), qsizetype(lang.id.size())) + ": " + untranslated.join(", ");
        }
        QVERIFY2(report.isEmpty(), qPrintable(report.join('\n')));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a core application, without a GUI.
QTEST_GUILESS_MAIN(TestLocalizations)
#include "test_localizations.moc"
