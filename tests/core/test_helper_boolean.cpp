/*
 * Checks how a wire boolean converter reads JSON. Real booleans, the number 1 (including 1.0) and
 * the exact texts "true", "on" and "1", in the letter cases tested, count as true. Every other row
 * reads as false: other numbers, padded or longer text, null, arrays and objects. It also checks
 * that writing gives a plain JSON boolean that reads back as true.
 */
#include "core/BooleanConverter.h"

#include <QtTest>

using namespace veltra;

class TestHelperBoolean : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fromWire_data() {
        QTest::addColumn<QByteArray>("wire");  // JSON text
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("\"true\"") << QByteArray(R"("true")") << true;
        QTest::newRow("\"TRUE\"") << QByteArray(R"("TRUE")") << true;
        QTest::newRow("\"True\"") << QByteArray(R"("True")") << true;
        QTest::newRow("\"on\"") << QByteArray(R"("on")") << true;
        QTest::newRow("\"ON\"") << QByteArray(R"("ON")") << true;
        QTest::newRow("\"1\"") << QByteArray(R"("1")") << true;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("1.0") << QByteArray("1.0") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        // Among numbers only exactly one counts: 2 and -1 are false, so "non-zero" is not the
        // rule.
        QTest::newRow("2") << QByteArray("2") << false;
        QTest::newRow("-1") << QByteArray("-1") << false;
        // 1.5 is false while 1.0 is true, so the check is on the whole value, not its integer
        // part.
        QTest::newRow("1.5") << QByteArray("1.5") << false;
        QTest::newRow("\"false\"") << QByteArray(R"("false")") << false;
        QTest::newRow("\"off\"") << QByteArray(R"("off")") << false;
        QTest::newRow("\"0\"") << QByteArray(R"("0")") << false;
        QTest::newRow("\"yes\"") << QByteArray(R"("yes")") << false;
        // Text must match in full: a leading space, an extra character or a missing one all give
        // false, so nothing is trimmed or prefix-matched.
        QTest::newRow("\" true\"") << QByteArray(R"(" true")") << false;
        QTest::newRow("\"truex\"") << QByteArray(R"("truex")") << false;
        QTest::newRow("\"tru\"") << QByteArray(R"("tru")") << false;
        // The text "1.0" is false although the number 1.0 is true, because strings compare as text
        // and are not parsed as numbers.
        QTest::newRow("\"1.0\"") << QByteArray(R"("1.0")") << false;
        QTest::newRow("empty text") << QByteArray(R"("")") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("list") << QByteArray("[true]") << false;
        QTest::newRow("object") << QByteArray(R"({"value":true})") << false;
    }
    void fromWire() {
        QFETCH(QByteArray, wire);
        QFETCH(bool, expected);
        // Each row is parsed as JSON first, so every row must be valid JSON; the empty-text row is
        // a quoted empty string, not zero bytes.
        QCOMPARE(VoskBooleanConverter::fromWire(json::parse(wire.toStdString())), expected);
    }

    void toWireIsAPlainBoolean() {
        QCOMPARE(json::serialize(VoskBooleanConverter::toWire(true)), std::string("true"));
        QCOMPARE(json::serialize(VoskBooleanConverter::toWire(false)), std::string("false"));
        // What toWire writes for true must read back as true through fromWire.
        QVERIFY(VoskBooleanConverter::fromWire(VoskBooleanConverter::toWire(true)));
    }
};

QTEST_GUILESS_MAIN(TestHelperBoolean)
#include "test_helper_boolean.moc"
