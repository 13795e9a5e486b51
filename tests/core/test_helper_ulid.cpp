/*
 * Checks a ULID generator and its recognisers. An id is 26 base32 characters: the first 10 hold a
 * 48-bit millisecond time and the last 16 hold 80 random bits, drawn as a 16-bit high part and a
 * 64-bit low part. Within one millisecond, or when the clock steps back, the generator adds one to
 * the last random value instead of drawing again, so ids strictly increase. When that value is
 * exhausted, it moves to the next millisecond. A node-id check also accepts a ULID joined to a
 * suffix by an underscore.
 */
#include "core/Clock.h"
#include "core/Ulid.h"

#include <QtTest>

#include <set>

using namespace veltra;

namespace {

// A generator whose time is `now` and whose random draws are fixed values.
UlidGenerator fixedGenerator(const std::int64_t& now, std::uint16_t high = 0, std::uint64_t low = 0) {
    // Captures now by reference, so a test moves time by assigning to its own variable between
    // next() calls; that variable must outlive the generator.
    return UlidGenerator([&now] { return now; },
                         [high, low](std::uint16_t& h, std::uint64_t& l) {
                             // Every draw fills both parts with the same fixed values, so any
                             // difference between successive ids comes from the generator's own
                             // increment.
                             h = high;
                             l = low;
                         });
}

}  // namespace

class TestHelperUlid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodesTimeAndRandomBits_data() {
        QTest::addColumn<qint64>("time");
        QTest::addColumn<quint16>("high");
        QTest::addColumn<quint64>("low");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << quint16(0) << quint64(0) << "00000000000000000000000000";
        // The time part of the reference example of the ULID format.
        QTest::newRow("reference time") << qint64(1469918176385) << quint16(0) << quint64(0)
                                        << "01ARYZ6S410000000000000000";
        // With every bit set the first character is 7, because 26 characters carry 130 bits for
        // 128, leaving the leading character only 3 bits.
        QTest::newRow("largest") << qint64(281474976710655) << quint16(0xFFFF) << quint64(~0ull)
                                 << "7ZZZZZZZZZZZZZZZZZZZZZZZZZ";
        // 0x8000 is the top of the 80 random bits, which is the top bit of character 10, value 16,
        // written G.
        QTest::newRow("high random bits") << qint64(0) << quint16(0x8000) << quint64(0)
                                          << "0000000000G000000000000000";
        // Bit 60 of the low part lies 12 whole characters (60 / 5) above the end, so the
        // thirteenth character from the end reads 1.
        QTest::newRow("low random bits") << qint64(0) << quint16(0) << quint64(1ull << 60)
                                         << "00000000000001000000000000";
        // Negative time is encoded as 0, and 31 in the low part is the final character Z.
        QTest::newRow("negative time clamps to 0") << qint64(-5) << quint16(0) << quint64(31)
                                                   << "0000000000000000000000000Z";
    }
    void encodesTimeAndRandomBits() {
        QFETCH(qint64, time);
        QFETCH(quint16, high);
        QFETCH(quint64, low);
        QFETCH(QString, expected);
        const std::int64_t now = time;
        UlidGenerator generator = fixedGenerator(now, high, low);
        const std::string id = generator.next();
        QCOMPARE(QString::fromStdString(id), expected);
        QVERIFY(isUlid(id));
        // ulidTime decodes the first ten characters back to the clamped time.
        QCOMPARE(ulidTime(id), std::max<std::int64_t>(time, 0));
    }

    void strictlyIncreasesWithinOneMillisecond() {
        ScopedVirtualClock virtualClock;
        // With the virtual clock held still, all 1000 ids share one millisecond, so their order
        // must come from the increment.
        UlidGenerator generator;  // clock() time, system random bits
        std::string previous = generator.next();
        std::set<std::string> seen{previous};
        for (int i = 0; i < 1000; ++i) {
            const std::string id = generator.next();
            QVERIFY2(id > previous, (previous + " !< " + id).c_str());
            QCOMPARE(ulidTime(id), virtualClock.clock.nowMs());
            // The set catches any repeated id, independently of the ordering check above.
            QVERIFY(seen.insert(id).second);
            previous = id;
        }
        // A new millisecond draws new random bits and still sorts after.
        virtualClock.clock.advance(1);
        const std::string later = generator.next();
        QVERIFY(later > previous);
        QCOMPARE(ulidTime(later), virtualClock.clock.nowMs());
    }

    void incrementsTheRandomPartByOne() {
        std::int64_t now = 1'700'000'000'000;
        UlidGenerator generator = fixedGenerator(now, 0, 30);
        const std::string first = generator.next();
        // substr(10) is the random part; 30 is Y, 31 is Z, and 32 carries into "10".
        QCOMPARE(first.substr(10), std::string("000000000000000Y"));
        QCOMPARE(generator.next().substr(10), std::string("000000000000000Z"));
        QCOMPARE(generator.next().substr(10), std::string("0000000000000010"));
    }

    void keepsOrderWhenTheClockGoesBackwards() {
        std::int64_t now = 1'700'000'000'000;
        UlidGenerator generator = fixedGenerator(now, 0x1234, 0x5678);
        const std::string first = generator.next();
        // The clock steps back 5 s; the generator keeps its last millisecond and increments, so
        // the id still sorts later and still carries the earlier time.
        now -= 5000;
        const std::string second = generator.next();
        QVERIFY(second > first);
        QCOMPARE(ulidTime(second), std::int64_t(1'700'000'000'000));
        // One millisecond past the kept time, the current time is used again.
        now = 1'700'000'000'001;
        const std::string third = generator.next();
        QVERIFY(third > second);
        QCOMPARE(ulidTime(third), now);
    }

    void exhaustedRandomPartMovesToTheNextMillisecond() {
        std::int64_t now = 1'700'000'000'000;
        // All 80 random bits are set, so an increment would overflow; the second id takes the next
        // millisecond instead of wrapping to zero.
        UlidGenerator generator = fixedGenerator(now, 0xFFFF, ~0ull);
        const std::string first = generator.next();
        const std::string second = generator.next();
        QVERIFY(second > first);
        QCOMPARE(ulidTime(second), now + 1);
    }

    void processGeneratorIncreases() {
        // ulid() uses a process-wide generator, and back-to-back calls must still increase.
        std::string previous = ulid();
        for (int i = 0; i < 100; ++i) {
            const std::string id = ulid();
            QVERIFY(id > previous);
            previous = id;
        }
    }

    void recognisesIds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ulid");
        QTest::addColumn<bool>("nodeId");
        // A valid sample; each row below changes one thing about it.
        const QString u = QStringLiteral("01HGW2N7E8JZ4M0Q6XK3V9TBCD");
        QTest::newRow("ULID") << u << true << true;
        QTest::newRow("lower case") << u.toLower() << true << true;
        QTest::newRow("25 characters") << u.left(25) << false << false;
        QTest::newRow("27 characters") << (u + QLatin1Char('0')) << false << false;
        QTest::newRow("letter I") << (u.left(25) + QLatin1Char('I')) << false << false;
        QTest::newRow("letter L") << (u.left(25) + QLatin1Char('L')) << false << false;
        QTest::newRow("letter O") << (u.left(25) + QLatin1Char('O')) << false << false;
        QTest::newRow("letter U") << (u.left(25) + QLatin1Char('U')) << false << false;
        // A leading 8 would need a fourth bit in the first character, beyond 128 bits, so it is
        // refused.
        QTest::newRow("beyond 128 bits") << (QLatin1Char('8') + u.mid(1)) << false << false;
        // isNodeId accepts a ULID, an underscore and a non-empty suffix; isUlid rejects any such
        // composite.
        QTest::newRow("composite with ULID") << (u + QLatin1Char('_') + u) << false << true;
        QTest::newRow("composite with word") << (u + QStringLiteral("_k3j9x0qwer")) << false << true;
        QTest::newRow("empty suffix") << (u + QLatin1Char('_')) << false << false;
        QTest::newRow("other separator") << (u + QStringLiteral("-k3j9x0qwer")) << false << false;
        // The part before the underscore must itself be a ULID, and here it ends in U.
        QTest::newRow("composite of a non-ULID") << (u.left(25) + QStringLiteral("U_x")) << false << false;
        QTest::newRow("root word id") << QStringLiteral("favorites") << false << false;
        QTest::newRow("empty") << QString() << false << false;
    }
    void recognisesIds() {
        QFETCH(QString, text);
        QFETCH(bool, ulid);
        QFETCH(bool, nodeId);
        const std::string s = text.toStdString();
        QCOMPARE(isUlid(s), ulid);
        QCOMPARE(isNodeId(s), nodeId);
    }
};

QTEST_GUILESS_MAIN(TestHelperUlid)
#include "test_helper_ulid.moc"
