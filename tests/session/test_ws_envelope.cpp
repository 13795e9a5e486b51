// The WebSocket envelope: what a request becomes on the signaling socket, and how a
// server message carried there is read.
#include "session/protocol/WsEnvelope.h"

#include <QtTest>

using namespace veltra;

// Data-driven QtTest cases for WsEnvelope's encode, decode and data URL helpers; each *_data slot
// fills the table that its namesake slot reads through QFETCH and QTEST.
class WsEnvelopeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every expected envelope uses id "7" and cmd "x", the values encode() passes. A plain payload
    // puts its JSON, serialized to text, under data with type json. A byte payload gives type
    // mixed, with the bytes as a base64 data URL.
    void encode_data() {
        QTest::addColumn<int>("kind");  // 0 plain, 1 bytes, 2 record with byte members
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<QByteArray>>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain record") << 0 << QByteArray(R"({"component":"c","value":1})") << QList<QByteArray>{}
                                      << "{\"channelData\":{\"type\":\"json\",\"id\":\"7\",\"cmd\":\"x\",\"data\":"
                                         "\"{\\\"component\\\":\\\"c\\\",\\\"value\\\":1}\"}}";
        QTest::newRow("plain list") << 0 << QByteArray("[1,2]") << QList<QByteArray>{}
                                    << R"({"channelData":{"type":"json","id":"7","cmd":"x","data":"[1,2]"}})";
        QTest::newRow("bytes") << 1 << QByteArray() << QList<QByteArray>{"hi"}
                               << R"({"channelData":{"type":"mixed","id":"7","cmd":"x","base64":"data:application/octet-stream;base64,aGk=","data":{}}})";
        // With two byte members, only the first one travels as base64. The blob member of the JSON
        // object is left out of data, so its stale text never reaches the server.
        QTest::newRow("byte members: only the first travels")
            << 2 << QByteArray(R"({"component":"c","blob":"stale"})") << QList<QByteArray>{"hi", "later"}
            << R"({"channelData":{"type":"mixed","id":"7","cmd":"x","base64":"data:application/octet-stream;base64,aGk=","data":{"component":"c"}}})";
        // An empty first byte member gives base64 null rather than an empty data URL, while data
        // keeps the rest of the record.
        QTest::newRow("empty first byte member") << 2 << QByteArray(R"({"component":"c"})")
                                                 << QList<QByteArray>{"", "later"}
                                                 << R"({"channelData":{"type":"mixed","id":"7","cmd":"x","base64":null,"data":{"component":"c"}}})";
    }
    void encode() {
        QFETCH(int, kind);
        QFETCH(QByteArray, json);
        QFETCH(QList<QByteArray>, bytes);
        // The default Payload is replaced according to kind; kind 1 reads only the first entry of
        // bytes, so its row must give at least one.
        Payload payload;
        if (kind == 0) payload = json::parse(json.toStdString());
        if (kind == 1) payload = Payload::fromBytes(bytes.first());
        if (kind == 2) {
            std::vector<std::pair<std::string, QByteArray>> members;
            // Names the first member blob and later ones member1, member2 and so on, so the row
            // with a stale blob in its JSON checks that the byte member takes over that key.
            for (int i = 0; i < bytes.size(); ++i) members.emplace_back(i ? "member" + std::to_string(i) : "blob", bytes[i]);
            payload = Payload::record(json::parse(json.toStdString()).as_object(), std::move(members));
        }
        // The envelope is compared as exact text, so the order of members in the encoded object
        // matters as well as their values.
        QTEST(QString::fromStdString(WsEnvelope::encode("7", "x", payload)), "expected");
    }

    // The columns after isMessage are read only when decode returns a message. The "-" marker in
    // bytes lets an absent bytes field be told apart from decoded empty bytes.
    void decode_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("isMessage");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("data");   // JSON text
        QTest::addColumn<QByteArray>("bytes");  // "-" for none
        QTest::addColumn<bool>("answerIsBytes");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<bool>("showMessage");
        QTest::newRow("plain answer") << QByteArray(R"({"id":"3","cmd":"xResponse","data":{"a":1}})") << true << "3"
                                      << QByteArray(R"({"a":1})") << QByteArray("-") << false << "" << false;
        // A numeric id is expected back as its decimal text, and a missing data member reads as
        // JSON null.
        QTest::newRow("numeric id") << QByteArray(R"({"id":12,"cmd":"x","data":null})") << true << "12"
                                    << QByteArray("null") << QByteArray("-") << false << "" << false;
        // The error list's items are expected joined by ". " in errorText(), and showMessage is
        // copied through.
        QTest::newRow("error answer") << QByteArray(R"({"id":"3","cmd":"x","error":["a","b"],"showMessage":true})")
                                      << true << "3" << QByteArray("null") << QByteArray("-") << false << "a. b"
                                      << true;
        // For a componentEvent whose data has no blob, the decoded bytes land in bytes while
        // answerIsBytes stays false; the media type before ";base64," does not matter.
        QTest::newRow("componentEvent: base64 becomes the blob")
            << QByteArray(R"({"cmd":"componentEvent","data":{"component":"c"},"base64":"data:image/png;base64,aGk="})")
            << true << "" << QByteArray(R"({"component":"c"})") << QByteArray("hi") << false << "" << false;
        // When data already carries a blob, base64 is ignored and bytes stays empty.
        QTest::newRow("componentEvent with its own blob keeps it")
            << QByteArray(R"({"cmd":"componentEvent","data":{"component":"c","blob":"x"},"base64":"aGk="})") << true
            << "" << QByteArray(R"({"component":"c","blob":"x"})") << QByteArray("-") << false << "" << false;
        // For an answer, base64 sets answerIsBytes, and an empty media type in the data URL is
        // accepted.
        QTest::newRow("answer with base64 is the bytes")
            << QByteArray(R"({"id":"4","cmd":"assetReadResponse","data":{},"base64":"data:;base64,aGk="})") << true
            << "4" << QByteArray("{}") << QByteArray("hi") << true << "" << false;
        // Without a comma the whole base64 text is decoded, and missing padding is accepted.
        QTest::newRow("base64 without a comma") << QByteArray(R"({"id":"4","cmd":"r","base64":"aGk"})") << true << "4"
                                                << QByteArray("null") << QByteArray("hi") << true << "" << false;
        // Undecodable base64 leaves bytes empty and answerIsBytes false without rejecting the
        // message.
        QTest::newRow("invalid base64 is left out")
            << QByteArray(R"({"id":"4","cmd":"r","data":{},"base64":"data:,a!b="})") << true << "4"
            << QByteArray("{}") << QByteArray("-") << false << "" << false;
        QTest::newRow("invalid base64 in a componentEvent")
            << QByteArray(R"({"cmd":"componentEvent","data":{"component":"c"},"base64":"abcde"})") << true << ""
            << QByteArray(R"({"component":"c"})") << QByteArray("-") << false << "" << false;
        // Only a JSON object is a message; a list and unparsable text both give nullopt.
        QTest::newRow("a list") << QByteArray("[1]") << false << "" << QByteArray() << QByteArray() << false << ""
                                << false;
        QTest::newRow("not JSON") << QByteArray("{oops") << false << "" << QByteArray() << QByteArray() << false << ""
                                  << false;
    }
    void decode() {
        QFETCH(QByteArray, text);
        QFETCH(bool, isMessage);
        std::string reason;
        // When decode returns nothing it reports a reason through the out-pointer, and every
        // rejected row checks that this reason is not empty.
        const std::optional<Message> m = WsEnvelope::decode(text.toStdString(), &reason);
        QCOMPARE(m.has_value(), isMessage);
        if (!m) {
            QVERIFY(!reason.empty());
            return;
        }
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, bytes);
        QTEST(QString::fromStdString(m->id), "id");
        QCOMPARE(m->data, json::parse(data.toStdString()));
        // Maps a missing bytes optional to "-" so it matches the table's marker.
        QCOMPARE(m->bytes ? *m->bytes : QByteArray("-"), bytes);
        QTEST(m->answerIsBytes, "answerIsBytes");
        QTEST(QString::fromStdString(m->errorText()), "errorText");
        QTEST(m->showMessage, "showMessage");
    }

    // decodeDataUrl accepts either a data URL, decoding what follows its single comma, or bare
    // base64. Padding is optional. A second comma, a character outside the alphabet, data after
    // the padding or a lone leftover digit gives ok false and empty bytes.
    void dataUrls_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("data URL") << QByteArray("data:application/octet-stream;base64,aGk=") << true << QByteArray("hi");
        QTest::newRow("whole text") << QByteArray("aGk=") << true << QByteArray("hi");
        QTest::newRow("unpadded") << QByteArray("aGk") << true << QByteArray("hi");
        QTest::newRow("empty content") << QByteArray("data:application/octet-stream;base64,") << true << QByteArray();
        QTest::newRow("second comma") << QByteArray("data:,aGk=,aGk=") << false << QByteArray();
        QTest::newRow("stray character") << QByteArray("aG!k") << false << QByteArray();
        QTest::newRow("one digit too many") << QByteArray("aGk=a") << false << QByteArray();
        QTest::newRow("lone digit") << QByteArray("a") << false << QByteArray();
    }
    void dataUrls() {
        QFETCH(QByteArray, text);
        bool ok = false;
        // The view is built from constData and size, so the exact length is passed, including any
        // embedded zero bytes.
        const QByteArray bytes = WsEnvelope::decodeDataUrl(std::string_view(text.constData(), text.size()), &ok);
        QTEST(ok, "ok");
        QTEST(bytes, "bytes");
    }

    // Every byte value from 0 to 255 goes through toDataUrl and back, so the prefix and the exact
    // bytes are checked together.
    void dataUrlRoundTrip() {
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i) all[i] = char(i);
        const std::string url = WsEnvelope::toDataUrl(all);
        // rfind at position 0 checks that the URL starts with the octet-stream prefix.
        QVERIFY(url.rfind("data:application/octet-stream;base64,", 0) == 0);
        bool ok = false;
        QCOMPARE(WsEnvelope::decodeDataUrl(url, &ok), all);
        QVERIFY(ok);
    }
};

// Runs the tests without a GUI application; the moc include supplies the Q_OBJECT code for a class
// defined in this .cpp.
QTEST_GUILESS_MAIN(WsEnvelopeTest)
#include "test_ws_envelope.moc"
