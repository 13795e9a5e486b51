/*
 * Checks a semantic version parser and comparator. Each precedence row lists versions in ascending
 * order, and every adjacent pair is checked both ways through compareVersions, operator< and
 * satisfiesMin. Build metadata does not affect order. A leading lower-case v is accepted and
 * dropped when printing. Invalid text makes parse empty, makes compareVersions return nullopt, and
 * makes satisfiesMin false whichever side it is on.
 */
#include "core/SemVer.h"

#include <QtTest>

using namespace veltra;

class TestHelperSemVer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void precedence_data() {
        QTest::addColumn<QStringList>("ascending");  // each entry ranks below the next
        // Pre-release identifiers compare field by field: numeric fields by value (beta.2 below
        // beta.11), alphanumeric ones as text, and a release ranks above all its pre-releases.
        QTest::newRow("pre-release chain")
            << QStringList{"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",  "1.0.0-beta.2",
                           "1.0.0-beta.11", "1.0.0-rc.1",  "1.0.0"};
        // Core numbers compare as integers, so 0.10.0 ranks above 0.9.9 although it sorts lower as
        // text.
        QTest::newRow("core numbers") << QStringList{"0.0.0", "0.0.1", "0.1.0", "0.9.9", "0.10.0", "1.0.0",
                                                     "1.9.0", "1.10.0", "2.0.0", "10.0.0"};
        QTest::newRow("pre-release below its release only")
            << QStringList{"1.0.0", "1.0.1-alpha", "1.0.1", "2.0.0-0", "2.0.0-rc.1", "2.0.0"};
        // Any numeric identifier ranks below any alphanumeric one, whatever its value.
        QTest::newRow("numeric below alphanumeric") << QStringList{"1.0.0-1", "1.0.0-99", "1.0.0-a", "1.0.0-a-b"};
        // Alphanumerics compare by byte value, so upper-case Beta ranks below lower-case alpha.
        QTest::newRow("ASCII order of alphanumerics") << QStringList{"1.0.0-Beta", "1.0.0-alpha", "1.0.0-beta"};
        // Pre-release numbers must order correctly past the 64-bit range: 2^64 - 1 ranks below
        // 2^64, so the comparison must neither overflow nor saturate.
        QTest::newRow("numbers beyond 64 bits")
            << QStringList{"1.0.0-18446744073709551615", "1.0.0-18446744073709551616", "1.0.0-100000000000000000000"};
        // When all shared fields are equal, the version with more fields ranks higher.
        QTest::newRow("shorter set lower") << QStringList{"1.0.0-a", "1.0.0-a.0", "1.0.0-a.0.0"};
    }
    void precedence() {
        QFETCH(QStringList, ascending);
        for (qsizetype i = 0; i + 1 < ascending.size(); ++i) {
            const std::string lower = ascending[i].toStdString();
            const std::string higher = ascending[i + 1].toStdString();
            // For valid input compareVersions gives -1, 0 or 1 as an optional.
            QCOMPARE(compareVersions(lower, higher), std::optional(-1));
            QCOMPARE(compareVersions(higher, lower), std::optional(1));
            QCOMPARE(compareVersions(lower, lower), std::optional(0));
            QVERIFY(*SemVer::parse(lower) < *SemVer::parse(higher));
            // satisfiesMin(version, minimum) holds when the first is at least the second, so
            // higher meets lower as a minimum but not the reverse.
            QVERIFY(satisfiesMin(higher, lower));
            QVERIFY(!satisfiesMin(lower, higher));
        }
    }

    void buildMetadataIsIgnored() {
        QCOMPARE(compareVersions("1.0.0+build.1", "1.0.0+build.2"), std::optional(0));
        QCOMPARE(compareVersions("1.0.0-alpha+x", "1.0.0-alpha"), std::optional(0));
        // Once build metadata is dropped, alpha against alpha.1 falls to the more-fields rule.
        QCOMPARE(compareVersions("1.0.0-alpha+zzz", "1.0.0-alpha.1"), std::optional(-1));
        QVERIFY(*SemVer::parse("1.0.0+a") == *SemVer::parse("1.0.0+b"));
    }

    void parsesValidVersions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("plain") << "1.2.3" << "1.2.3";
        QTest::newRow("zeros") << "0.0.0" << "0.0.0";
        // The v prefix is stripped; the canonical string leaves it out.
        QTest::newRow("leading v") << "v3.0.0" << "3.0.0";
        QTest::newRow("pre-release and build") << "1.0.0-alpha.1+build.001" << "1.0.0-alpha.1+build.001";
        QTest::newRow("hyphens in identifiers") << "1.0.0-x-y-z.--" << "1.0.0-x-y-z.--";
        QTest::newRow("zero-led alphanumeric") << "1.0.0-0A.is.legal" << "1.0.0-0A.is.legal";
        QTest::newRow("build only") << "1.0.0+20130313144700" << "1.0.0+20130313144700";
        // Core numbers reach the full unsigned 64-bit range; one more is in the refused list.
        QTest::newRow("largest numbers") << "18446744073709551615.0.0" << "18446744073709551615.0.0";
    }
    void parsesValidVersions() {
        QFETCH(QString, text);
        QFETCH(QString, canonical);
        const auto v = SemVer::parse(text.toStdString());
        QVERIFY(v);
        QCOMPARE(QString::fromStdString(v->toString()), canonical);
    }

    void refusesInvalidVersions_data() {
        QTest::addColumn<QString>("text");
        // Refused: fewer or more than three core numbers, leading zeros in numeric fields
        // (pre-release 01 too, though alphanumeric 0A passes above), and empty identifiers. Also
        // refused: characters other than letters, digits and hyphen, non-ASCII build text,
        // surrounding spaces, upper-case V or a doubled v, and core overflow past 2^64 - 1.
        for (const char* text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.03", "1.2.3-", "1.2.3+",
                                 "1.2.3-01", "1.2.3-a..b", "1.2.3-a.", "1.2.3-a$b", "1.2.3+a..b", "1.2.3+é",
                                 " 1.2.3", "1.2.3 ", "V1.2.3", "vv1.2.3", "=1.2.3", "1.2.-3", "-1.2.3", "1..3",
                                 "a.b.c", "1.2.x", "18446744073709551616.0.0", "1.2.3-+b", "v"}) {
            QTest::newRow(text) << QString::fromUtf8(text);
        }
    }
    void refusesInvalidVersions() {
        QFETCH(QString, text);
        const std::string s = text.toStdString();
        QVERIFY(!SemVer::parse(s));
        QCOMPARE(compareVersions(s, "1.0.0"), std::nullopt);
        QVERIFY(!satisfiesMin(s, "0.0.0"));
        // Invalid text fails in either position, so an invalid minimum is never met by every
        // version.
        QVERIFY(!satisfiesMin("1.0.0", s));
    }
};

QTEST_GUILESS_MAIN(TestHelperSemVer)
#include "test_helper_semver.moc"
