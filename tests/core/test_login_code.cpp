// Login codes: the Fletcher-16 checksum over UTF-16 code units, parsing, and the order
// in which validation reports version, structure and type faults.
#include "core/LoginCode.h"

#include <QtTest>

using namespace veltra;

namespace {
// Appends the checksum, so a case can state the fields and test everything else.
QString withChecksum(const QString& body) {
    // The five checksum digits follow the body directly, with no separator.
    const std::string utf8 = body.toStdString();
    return QString::fromStdString(utf8 + LoginCode::checksum(utf8));
}
}  // namespace

class TestLoginCode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Fletcher-16 sums each UTF-16 unit modulo 255 and prints (sum2 << 8) | sum1 as five
    // zero-padded digits. For "a" (97), both sums are 97, so 97·256 + 97 = 24929. For "ab", sum1 =
    // 195 and sum2 = (97 + 195) mod 255 = 37, so 37·256 + 195 = 9667, printed as 09667.
    void checksum_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digits");
        // Reference values computed independently (Python over UTF-16 code units).
        QTest::newRow("one unit") << "a" << "24929";
        QTest::newRow("zero padded") << "ab" << "09667";
        QTest::newRow("empty") << "" << "00000";
        QTest::newRow("a full body") << "2.0.0|app|house-demo|admin" << "43691";
        QTest::newRow("accents and a surrogate pair") << QString::fromUtf8("2.0.0|app|casa-è|jürgen😀") << "29280";
    }
    void checksum() {
        QFETCH(QString, text);
        QFETCH(QString, digits);
        QCOMPARE(QString::fromStdString(LoginCode::checksum(text.toStdString())), digits);
    }

    void parsesValidCodes() {
        // The last five characters are the checksum, and the rest splits on '|' into version,
        // type, project and user.
        const LoginCode code = LoginCode::parse("2.0.0|app|house-demo|admin43691");
        QCOMPARE(code.version, "2.0.0");
        QCOMPARE(code.type, "app");
        QCOMPARE(code.project, "house-demo");
        QCOMPARE(code.user, "admin");

        // A code built from fields and turned into text with text() must parse back to the same
        // non-ASCII fields.
        const LoginCode unicode{"2.1.0", "app", "casa-è", "jürgen😀"};
        const LoginCode back = LoginCode::parse(unicode.text());
        QCOMPARE(back.project, unicode.project);
        QCOMPARE(back.user, unicode.user);
        QVERIFY(LoginCode::isValid(unicode.text()));
    }

    void demoCode() {
        // A demo code has type "demo", user "demo", the given project and version 2.0.0.
        const LoginCode demo = LoginCode::demo("classic");
        QCOMPARE(demo.text(), "2.0.0|demo|classic|demo44438");
        QCOMPARE(LoginCode::parse(demo.text()).type, "demo");
    }

    // Validation checks the version first, then the structure (field count, empty fields,
    // checksum), then the type. So "1|app|P|u", which has no checksum, still gives a version
    // error. "web" with a wrong checksum gives a structure error, and an empty version has its own
    // message.
    void rejects_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("errorName");
        QTest::addColumn<QString>("message");
        QTest::newRow("checksum off by one") << "2.0.0|app|house-demo|admin43692" << "InvalidQrError" << "Invalid QR!";
        // chopped(5) removes the real checksum so five characters with a letter in them can take
        // its place.
        QTest::newRow("checksum not digits") << withChecksum("2.0.0|app|P|u").chopped(5) + "12a45" << "InvalidQrError"
                                             << "Invalid QR!";
        QTest::newRow("three fields") << withChecksum("2.0.0|app|u") << "InvalidQrError" << "Invalid QR!";
        QTest::newRow("five fields") << withChecksum("2.0.0|app|P|x|u") << "InvalidQrError" << "Invalid QR!";
        // The body ends in '|', so the user field is empty.
        QTest::newRow("no user before the checksum") << withChecksum("2.0.0|app|P|") << "InvalidQrError"
                                                     << "Invalid QR!";
        QTest::newRow("empty project") << withChecksum("2.0.0|app||u") << "InvalidQrError" << "Invalid QR!";
        QTest::newRow("no bar at all") << withChecksum("justtext") << "InvalidQrError" << "Invalid QR!";
        QTest::newRow("version below the minimum")
            << withChecksum("1.9.9|app|P|u") << "InvalidQrVersionError" << "Invalid QR version! found: 1.9.9 required: 2.0.0";
        QTest::newRow("version is checked before the structure")
            << "1|app|P|u" << "InvalidQrVersionError" << "Invalid QR version! found: 1 required: 2.0.0";
        QTest::newRow("unknown type") << withChecksum("2.0.0|web|P|u") << "InvalidQrTypeError" << "Invalid QR type!";
        QTest::newRow("structure is checked before the type") << "2.0.0|web|P|u00000" << "InvalidQrError"
                                                               << "Invalid QR!";
        QTest::newRow("empty version") << withChecksum("|app|P|u") << "InvalidQrVersionError" << "Missing QR version!";
    }
    void rejects() {
        QFETCH(QString, code);
        QFETCH(QString, errorName);
        QFETCH(QString, message);
        QVERIFY(!LoginCode::isValid(code.toStdString()));
        try {
            LoginCode::parse(code.toStdString());
            QFAIL("accepted");
        } catch (const InvalidQrError& e) {
            QCOMPARE(QString::fromStdString(e.name()), errorName);
            QCOMPARE(QString::fromStdString(e.message()), message);
        }
    }

    void versionErrorCarriesFoundAndRequired() {
        try {
            LoginCode::parse(withChecksum("1.0.0|app|P|u").toStdString());
            QFAIL("accepted");
        } catch (const InvalidQrVersionError& e) {
            // The version error's data holds the version found and the minimum, 2.0.0.
            QCOMPARE(e.data().at("found"), "1.0.0");
            QCOMPARE(e.data().at("required"), "2.0.0");
        }
    }
};

QTEST_GUILESS_MAIN(TestLoginCode)
#include "test_login_code.moc"
