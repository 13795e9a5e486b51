// How logged values become text: serialisation, masking of secrets, cutting.
#include "core/log/LogValueText.h"

#include <QTest>

using namespace veltra;

namespace {
// Both helpers go through the same JSON library, and text gives the compact form toJsonText
// produces. Expected values can therefore be built from objects rather than written out by hand.
json::value parse(const QString& text) { return json::parse(text.toStdString()); }
QString text(const json::value& v) { return QString::fromStdString(toJsonText(v)); }
}  // namespace

class LogValueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Null gives empty text, strings keep their quotes, and objects and lists come out compact. An
    // object with both message and stack is an error record. Alone it prints as an object, but a
    // list holding one prints as a single quoted string of its items joined by ", ".
    void valueText_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null is nothing") << "null" << "";
        QTest::newRow("text in quotes") << R"("abc")" << R"("abc")";
        QTest::newRow("number") << "5" << "5";
        QTest::newRow("truth value") << "false" << "false";
        QTest::newRow("object compact") << R"({ "a" : 1, "b" : [1, 2] })" << R"({"a":1,"b":[1,2]})";
        QTest::newRow("plain list") << R"([1, "x", {"a":null}])" << R"([1,"x",{"a":null}])";
        QTest::newRow("error record alone")
            << R"({"message":"boom","stack":"Error: boom","code":7})" << R"({"message":"boom","stack":"Error: boom","code":7})";
        // The expected value is built through json::string, so it carries the outer quotes and the
        // inner quotes escaped.
        QTest::newRow("list holding an error record is one joined text")
            << R"(["lost", {"message":"boom","stack":"Error: boom"}, 3])"
            << text(json::string(R"("lost", {"message":"boom","stack":"Error: boom"}, 3)"));
        QTest::newRow("record with only a message is no error record")
            << R"([{"message":"boom"}])" << R"([{"message":"boom"}])";
    }
    void valueText() {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(logValueText(parse(value))), text);
    }

    // Names are matched in any letter case. Any name containing token, password or credentials is
    // masked. plaintext, pin, secret, qr and qrcode are masked only as whole names, so pins,
    // secretary and qrs stay. A masked member's whole value becomes "********", whatever its type.
    void masking_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("masked");
        QTest::newRow("password") << R"({"user":"anna","password":"hunter2"})" << R"({"user":"anna","password":"********"})";
        QTest::newRow("any letter case, inside a name")
            << R"({"oldToken":"a","NEWTOKEN":"b","userPasswordHash":"c","Credentials":{"x":1},"count":2})"
            << R"({"oldToken":"********","NEWTOKEN":"********","userPasswordHash":"********","Credentials":"********","count":2})";
        QTest::newRow("exact names only")
            << R"({"plaintext":"p","PIN":"1234","secret":"s","qr":"q","QrCode":"c","pins":1,"secretary":"x","qrs":2})"
            << R"({"plaintext":"********","PIN":"********","secret":"********","qr":"********","QrCode":"********","pins":1,"secretary":"x","qrs":2})";
        QTest::newRow("at depth, in lists")
            << R"({"a":[{"b":{"sipPassword":"x","domain":"d"}}, [{"pin":1}]]})"
            << R"({"a":[{"b":{"sipPassword":"********","domain":"d"}},[{"pin":"********"}]]})";
        QTest::newRow("null and number secrets are masked too")
            << R"({"token":null,"pin":1234})" << R"({"token":"********","pin":"********"})";
        // A string member that parses as JSON is masked inside and written back as compact JSON
        // text.
        QTest::newRow("JSON text inside a string member")
            << text(json::object{{"cmd", "login"}, {"params", R"({"token":"t0k","id":3})"}})
            << text(json::object{{"cmd", "login"}, {"params", R"({"token":"********","id":3})"}});
        // When the inner text needs masking it is rewritten, so the spaces around " [...] " are
        // dropped. The JSON text nested inside it is masked as well.
        QTest::newRow("JSON list text nested in JSON text")
            << text(json::object{{"data", " [" + text(json::object{{"inner", R"({"secret":1})"}}).toStdString() + "] "}})
            << text(json::object{{"data", "[" + text(json::object{{"inner", R"({"secret":"********"})"}}).toStdString() + "]"}});
        QTest::newRow("top-level JSON text") << text(json::string(R"({"password":"x"})"))
                                              << text(json::string(R"({"password":"********"})"));
        QTest::newRow("text that only looks like JSON stays")
            << R"({"note":"{password: x}"})" << R"({"note":"{password: x}"})";
        // JSON text with nothing to mask is not rewritten, so its spacing survives.
        QTest::newRow("JSON text without secrets keeps its spelling")
            << text(json::object{{"params", R"({ "id" : 3 })"}}) << text(json::object{{"params", R"({ "id" : 3 })"}});
        // Masking happens before a list with an error record is joined into one string.
        QTest::newRow("secret inside a list holding an error record")
            << R"([{"message":"m","stack":"s","token":"t"}])"
            << text(json::string(R"({"message":"m","stack":"s","token":"********"})"));
    }
    void masking() {
        QFETCH(QString, value);
        QFETCH(QString, masked);
        QCOMPARE(QString::fromStdString(logValueText(parse(value))), masked);
    }

    // maskedLogValue answers with no value when nothing needs masking, and with the masked copy
    // otherwise. "tokenless" counts because it contains token.
    void nothingToMaskLeavesTheValueAlone() {
        const json::value clean = json::object{{"a", json::array{1, json::object{{"b", R"({"c":2})"}}}}, {"name", "x"}};
        json::value plain = clean;
        plain.as_object()["tokenless"] = false;  // contains "token": masked by design
        QVERIFY(!maskedLogValue(clean).has_value());
        QVERIFY(maskedLogValue(plain).has_value());
        // The original is never changed by masking.
        const json::value before = plain;
        (void)logValueText(plain);
        QCOMPARE(plain, before);
    }

    void cut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("keptChars");
        QTest::addColumn<QString>("suffix");
        // The cut keeps 65,536 UTF-16 units and names the rest: 70,000 − 65,536 = 4,464.
        QTest::newRow("70,000 characters") << QString(70'000, 'x') << 65'536 << QStringLiteral("…(+4464 chars)");
        QTest::newRow("exactly the limit stays") << QString(65'536, 'x') << 65'536 << QString();
        // é takes two bytes in UTF-8 but is one UTF-16 unit, so the numbers match the ASCII case.
        QTest::newRow("two-byte characters count once") << QString(70'000, QChar(0xE9)) << 65'536
                                                        << QStringLiteral("…(+4464 chars)");
        // A character outside the BMP counts twice and is never split.
        QTest::newRow("surrogate pair at the edge")
            << QString(65'535, 'a') + QStringLiteral("\U0001F600b") << 65'535 << QStringLiteral("…(+3 chars)");
    }
    void cut() {
        QFETCH(QString, text);
        QFETCH(int, keptChars);
        QFETCH(QString, suffix);
        // cutLogValueText changes the UTF-8 string in place.
        std::string utf8 = text.toStdString();
        cutLogValueText(utf8);
        const QString result = QString::fromStdString(utf8);
        QCOMPARE(result.size(), keptChars + suffix.size());
        QCOMPARE(result.left(keptChars), text.left(keptChars));
        QCOMPARE(result.mid(keptChars), suffix);
    }

    void lengthCountsUtf16Units() {
        QCOMPARE(utf16Length("abc"), std::size_t(3));
        // é and € are one unit each and the emoji is a surrogate pair, so 1 + 1 + 2 = 4.
        QCOMPARE(utf16Length(QStringLiteral("é€\U0001F600").toStdString()), std::size_t(4));
    }
};

QTEST_GUILESS_MAIN(LogValueTest)
#include "test_log_value.moc"
