/*
 * Checks conversion between epoch milliseconds and ISO 8601 UTC text. In every formatting row the
 * output has three fraction digits and a Z, and years outside 0 to 9999 take a sign and six
 * digits. Each such row must also parse back to the same milliseconds. Parsing also accepts
 * shorter and offset forms and rejects malformed or out-of-range fields. nowIso is checked to
 * follow the virtual clock.
 */
#include "core/Clock.h"
#include "core/IsoTime.h"

#include <QtTest>

using namespace veltra;

class TestHelperIsoTime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatsAndParsesBack_data() {
        QTest::addColumn<qint64>("epochMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("epoch") << qint64(0) << "1970-01-01T00:00:00.000Z";
        QTest::newRow("one millisecond") << qint64(1) << "1970-01-01T00:00:00.001Z";
        QTest::newRow("ten milliseconds") << qint64(10) << "1970-01-01T00:00:00.010Z";
        // Negative times count back from the epoch: -1 ms is the last millisecond of 1969.
        QTest::newRow("before the epoch") << qint64(-1) << "1969-12-31T23:59:59.999Z";
        QTest::newRow("example") << qint64(1797302655123) << "2026-12-15T02:44:15.123Z";
        QTest::newRow("leap day") << qint64(951868799999) << "2000-02-29T23:59:59.999Z";
        QTest::newRow("last four-digit year") << qint64(253402300799999) << "9999-12-31T23:59:59.999Z";
        // One millisecond after the previous row, the year reaches 10000 and switches to the
        // signed six-digit form.
        QTest::newRow("expanded year") << qint64(253402300800000) << "+010000-01-01T00:00:00.000Z";
        QTest::newRow("year 1") << qint64(-62135596800000) << "0001-01-01T00:00:00.000Z";
        // Year 0 exists and prints as 0000, with the year before it as -000001. Year 1 starts
        // 31,622,400,000 ms after year 0, which is 366 days, so year 0 is a leap year.
        QTest::newRow("year 0") << qint64(-62167219200000) << "0000-01-01T00:00:00.000Z";
        QTest::newRow("year -1") << qint64(-62198755200000) << "-000001-01-01T00:00:00.000Z";
    }
    void formatsAndParsesBack() {
        QFETCH(qint64, epochMs);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(isoTime(epochMs)), text);
        QCOMPARE(parseIsoTime(text.toStdString()), std::optional<std::int64_t>(epochMs));
    }

    void roundTripsAcrossCenturies() {
        // A step that is not a whole number of seconds or days visits every field.
        for (std::int64_t ms = -5'000'000'000'000; ms < 5'000'000'000'000; ms += 7'777'777'777) {
            const auto back = parseIsoTime(isoTime(ms));
            QVERIFY2(back && *back == ms, isoTime(ms).c_str());
        }
    }

    void parsesOtherForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("epochMs");
        QTest::newRow("no fraction") << "2026-12-15T02:44:15Z" << qint64(1797302655000);
        QTest::newRow("no seconds") << "2026-12-15T02:44Z" << qint64(1797302640000);
        QTest::newRow("one fraction digit") << "2026-12-15T02:44:15.1Z" << qint64(1797302655100);
        // Digits past the third are dropped, not rounded: .123999 gives 123, not 124.
        QTest::newRow("microseconds truncate") << "2026-12-15T02:44:15.123999Z" << qint64(1797302655123);
        QTest::newRow("comma fraction") << "2026-12-15T02:44:15,5Z" << qint64(1797302655500);
        QTest::newRow("lower case") << "2026-12-15t02:44:15z" << qint64(1797302655000);
        // An offset marks local time, so it is subtracted: 02:44:15+01:00 is 01:44:15Z, 3,600,000
        // ms before the plain example.
        QTest::newRow("offset east") << "2026-12-15T02:44:15+01:00" << qint64(1797299055000);
        // A west offset is added: -05:30 makes this 08:14:15Z, 19,800,000 ms after 1797302655000.
        QTest::newRow("offset west, no colon") << "2026-12-15T02:44:15-0530" << qint64(1797322455000);
        // An hours-only offset; 03:44:15 at +01 is the same instant as the plain example.
        QTest::newRow("offset hours only") << "2026-12-15T03:44:15+01" << qint64(1797302655000);
        QTest::newRow("date only is midnight UTC") << "2026-12-15" << qint64(1797292800000);
    }
    void parsesOtherForms() {
        QFETCH(QString, text);
        QFETCH(qint64, epochMs);
        QCOMPARE(parseIsoTime(text.toStdString()), std::optional<std::int64_t>(epochMs));
    }

    void refusesInvalidText_data() {
        QTest::addColumn<QString>("text");
        // The rejected forms include a missing zone designator (no local time is assumed) and
        // impossible dates such as 29 February in 2026 or in the century year 2100. Also rejected:
        // hour 24, minute or second 60, unpadded fields, a space separator, trailing text, a
        // 24-hour or partial offset, a negative year zero, and a five-digit signed year.
        for (const char* text :
             {"", "2026-12-15T02:44:15", "2026-12-15T02:44:15.123", "2026-13-01T00:00:00Z", "2026-00-01T00:00:00Z",
              "2026-02-29T00:00:00Z", "2100-02-29T00:00:00Z", "2026-04-31T00:00:00Z", "2026-12-15T24:00:00Z",
              "2026-12-15T23:60:00Z", "2026-12-15T23:59:60Z", "2026-1-15T00:00:00Z", "26-12-15", "2026-12-15T02:44:15.Z",
              "2026-12-15T02:44:15Zjunk", "2026-12-15 02:44:15Z", "2026-12-15T02:44:15+24:00", "2026-12-15T02:44:15+01:",
              "2026-12-15T02:44:15+1", "-000000-01-01T00:00:00.000Z", "+10000-01-01T00:00:00Z", "2026-12-15T"}) {
            QTest::newRow(text) << QString::fromLatin1(text);
        }
    }
    void refusesInvalidText() {
        QFETCH(QString, text);
        QCOMPARE(parseIsoTime(text.toStdString()), std::nullopt);
    }

    void nowFollowsTheClock() {
        // Starts at the example instant; advancing 877 ms gives 15.123 + 0.877 = 16.000, so the
        // carry from milliseconds into seconds is checked.
        ScopedVirtualClock virtualClock(1797302655123);
        QCOMPARE(nowIso(), std::string("2026-12-15T02:44:15.123Z"));
        virtualClock.clock.advance(877);
        QCOMPARE(nowIso(), std::string("2026-12-15T02:44:16.000Z"));
    }
};

QTEST_GUILESS_MAIN(TestHelperIsoTime)
#include "test_helper_isotime.moc"
