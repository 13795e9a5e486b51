// Packets on a data channel: how messages are cut, queued and put together again,
// and how a channel copes with whatever a peer sends.
#include "core/log/Log.h"
#include "core/log/Logs.h"
#include "session/SessionErrors.h"
#include "session/protocol/PacketChannel.h"
#include "session/transport/MemoryDataChannel.h"

#include <QtTest>

#include <memory>

using namespace veltra;

namespace {

// Maps each drop reason to the text used in the tables; "?" covers any value outside the cases
// listed.
QString dropName(PacketDrop drop) {
    switch (drop) {
    case PacketDrop::Unparsable: return "unparsable";
    case PacketDrop::InvalidHeader: return "invalid-header";
    case PacketDrop::OutOfBounds: return "out-of-bounds";
    case PacketDrop::InvalidFormat: return "invalid-format";
    case PacketDrop::TooLarge: return "too-large";
    case PacketDrop::Orphan: return "orphan";
    }
    return "?";
}

// "cmd id data bytes error show", compact enough for tables.
QString summary(const Message& m) {
    // Absent id or bytes print "-"; bytes are wrapped in 'b' on both sides, so empty bytes print
    // "bb" and "abcd" prints "babcdb".
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(QString::fromStdString(m.cmd), m.id.empty() ? QStringLiteral("-") : QString::fromStdString(m.id),
             QString::fromStdString(json::serialize(m.data)),
             m.bytes ? QString::fromLatin1(*m.bytes).prepend('b').append('b') : QStringLiteral("-"),
             QString::fromStdString(json::serialize(m.error)), m.showMessage ? QStringLiteral("1") : QStringLiteral("0"));
}

QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

json::value parse(const QString& s) { return json::parse(s.toStdString()); }

// A client and a server end wired through memory, with what each end received.
struct Link {
    // Immediate delivery by default, so a send reaches the far end before the call returns; only
    // the server end takes the server role, and drops are recorded at the client.
    explicit Link(MemoryDataChannel::Delivery delivery = MemoryDataChannel::Delivery::Immediate, bool open = true) {
        std::tie(clientEnd, serverEnd) = MemoryDataChannel::createPair(QStringLiteral("data"), delivery, &owner);
        client = std::make_unique<PacketChannel>(clientEnd);
        server = std::make_unique<PacketChannel>(serverEnd);
        server->setRole(ChannelRole::Server);
        QObject::connect(client.get(), &PacketChannel::messageReceived, [this](const Message& m) { atClient.push_back(m); });
        QObject::connect(server.get(), &PacketChannel::messageReceived, [this](const Message& m) { atServer.push_back(m); });
        QObject::connect(client.get(), &PacketChannel::messageDropped, [this](PacketDrop d) { drops << dropName(d); });
        if (open) clientEnd->open();
    }
    // Packets as the server would put them on the wire: "t:" text, "b:" bytes, "z:N" N bytes.
    void serverSendsRaw(const QStringList& packets) {
        for (const QString& p : packets) {
            // Any packet not starting with "t:" or "b:" is treated as "z:", so its body must be a
            // number.
            const QString body = p.mid(2);
            if (p.startsWith("t:")) serverEnd->sendText(body);
            else if (p.startsWith("b:")) serverEnd->sendBinary(body.toLatin1());
            else serverEnd->sendBinary(QByteArray(body.toInt(), 'z'));
        }
    }
    QStringList clientSummaries() const {
        QStringList out;
        for (const Message& m : atClient) out << summary(m);
        return out;
    }
    // Counts every packet the client end handed over, text and binary alike.
    qint64 sentByClient() const { return clientEnd->textsSent() + clientEnd->binariesSent(); }

    QObject owner;
    MemoryDataChannel* clientEnd = nullptr;
    MemoryDataChannel* serverEnd = nullptr;
    std::unique_ptr<PacketChannel> client;
    std::unique_ptr<PacketChannel> server;
    std::vector<Message> atClient;
    std::vector<Message> atServer;
    QStringList drops;
};

// A JSON string payload whose JSON text is exactly `chars` characters long.
json::value stringPayloadOfLength(qsizetype chars) { return json::string(std::string(std::size_t(chars - 2), 'x')); }

// The i/251 term shifts the value at i + 256 by 1 or 2 from the value at i, so the pattern never
// repeats with period 256 and a misplaced slice shows up.
QByteArray pattern(qsizetype n) {
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) b[i] = char(i * 7 + i / 251);
    return b;
}

}  // namespace

class PacketChannelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // In every row, limit plus the escaped lengths of cmd and id is 16355: "ping"/"0" gives 16350,
    // "componentWrite"/"ZZ" gives 16339, the 10-char cmd escapes to 12 and gives 16342; "grüß"
    // counts 4 characters like ping.
    void singlePacketLimit_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<int>("limit");
        QTest::newRow("ping") << "0" << "ping" << 16350;
        QTest::newRow("longer names") << "ZZ" << "componentWrite" << 16339;
        QTest::newRow("escaped characters") << "1" << "we\"ird\\cmd" << 16342;
        QTest::newRow("characters, not bytes") << "7" << "grüß" << 16350;
    }
    void singlePacketLimit() {
        QFETCH(QString, id);
        QFETCH(QString, cmd);
        QFETCH(int, limit);
        const std::string i = id.toStdString(), c = cmd.toStdString();
        QCOMPARE(PacketSplitter::singlePacketLimit(i, c), limit);

        // At the limit a single packet holds data as serialized JSON text next to cmd and id,
        // compared in the key order data, cmd, id.
        const json::value atLimit = stringPayloadOfLength(limit);
        const std::vector<Packet> single = PacketChannel::split(i, c, atLimit);
        QCOMPARE(single.size(), std::size_t(1));
        const json::object packet = parse(single[0].text).as_object();
        QCOMPARE(text(json::serialize(packet)), text(json::serialize(json::object{
                                                    {"data", json::serialize(atLimit)}, {"cmd", c}, {"id", i}})));

        // One character more gives a json header announcing one text packet, followed by the
        // payload text as it is.
        const json::value oneMore = stringPayloadOfLength(limit + 1);
        const std::vector<Packet> split = PacketChannel::split(i, c, oneMore);
        QCOMPARE(split.size(), std::size_t(2));
        QCOMPARE(text(json::serialize(parse(split[0].text))),
                 text(json::serialize(json::object{
                     {"type", "json"}, {"packets", 1}, {"textPackets", 1}, {"cmd", c}, {"id", i}})));
        QCOMPARE(split[1].text, text(json::serialize(oneMore)));

        // Both sizes reach the server whole through a Link.
        for (const json::value& payload : {atLimit, oneMore}) {
            Link link;
            link.client->send(i, c, payload);
            QCOMPARE(link.atServer.size(), std::size_t(1));
            QCOMPARE(link.atServer[0].data, payload);
            QCOMPARE(link.atServer[0].cmd, c);
        }
    }

    // 40000 bytes make a header plus three slices: 16384, 16384 and 40000 − 32768 = 7232.
    void binaryPayloadIsSliced() {
        const QByteArray bytes = pattern(40000);
        const std::vector<Packet> packets = PacketChannel::split("5", "storageSetBinary", Payload::fromBytes(bytes));
        QCOMPARE(packets.size(), std::size_t(4));
        QCOMPARE(packets[0].text, R"({"type":"binary","packets":3,"textPackets":0,"cmd":"storageSetBinary","id":"5"})");
        QList<qsizetype> sizes;
        QByteArray joined;
        for (std::size_t i = 1; i < packets.size(); ++i) {
            QVERIFY(packets[i].binary);
            sizes << packets[i].bytes.size();
            joined += packets[i].bytes;
        }
        QCOMPARE(sizes, (QList<qsizetype>{16384, 16384, 7232}));
        QCOMPARE(joined, bytes);

        Link link;
        link.client->send("5", "storageSetBinary", Payload::fromBytes(bytes));
        QCOMPARE(link.atServer.size(), std::size_t(1));
        QCOMPARE(*link.atServer[0].bytes, bytes);
    }

    // Byte slices share the payload's buffer; each must still behave as its own array.
    void byteSlicesAreIndependentOfThePayload() {
        std::vector<Packet> packets;
        {
            QByteArray bytes = pattern(40000);
            packets = PacketChannel::split("5", "x", Payload::fromBytes(bytes));
            // The source array is changed and then destroyed after the split; the slices must
            // still hold the original bytes.
            bytes[0] = 'Q';
        }
        QByteArray first = packets[1].bytes;
        // Writing to a copy detaches it, so packets[1] keeps its bytes.
        first[1] = 'Z';
        first.append("tail");
        QByteArray last = packets[3].bytes;
        last.append("more");
        const QByteArray original = pattern(40000);
        QCOMPARE(packets[1].bytes, original.left(16384));
        QCOMPARE(packets[2].bytes, original.mid(16384, 16384));
        QCOMPARE(packets[3].bytes, original.mid(32768));
        QCOMPARE(last, original.mid(32768) + "more");
    }

    void textIsNeverCutInsideACharacter_data() {
        QTest::addColumn<QString>("payloadText");  // the JSON string's content
        QTest::addColumn<int>("firstSlice");
        const QString emoji = QStringLiteral("\U0001F600");
        // The JSON text starts with a quote, so content index k is text index k + 1.
        QTest::newRow("pair across the boundary")
            << QString(16382, 'a') + emoji + QString(100, 'b') << 16383;
        QTest::newRow("pair just before the boundary") << QString(16381, 'a') + emoji + QString(100, 'b') << 16384;
        // CJK characters are one UTF-16 unit each, so the cut stays at 16384 although each takes
        // three bytes in UTF-8.
        QTest::newRow("CJK across the boundary")
            << QString(16380, 'a') + QStringLiteral("漢字漢字漢字") + QString(10, 'b') << 16384;
        QTest::newRow("two-byte characters") << QString(40000, QChar(0xE9)) << 16384;
        QString emojis;
        for (int i = 0; i < 20000; ++i) emojis += (i % 3 ? emoji : QStringLiteral("\U0001F4A9"));
        // Pairs start at text index 1, so index 16383 = 1 + 2·8191 is a high surrogate and the
        // slice stops there; with the extra "x", pairs start at index 2 and 16384 ends on a whole
        // pair.
        QTest::newRow("only pairs, odd offset") << emojis << 16383;
        QTest::newRow("only pairs, even offset") << QStringLiteral("x") + emojis << 16384;
    }
    void textIsNeverCutInsideACharacter() {
        QFETCH(QString, payloadText);
        const json::value payload = json::string(payloadText.toStdString());
        const std::vector<Packet> packets = PacketChannel::split("3", "storageSetString", payload);
        QVERIFY(packets.size() > 2);
        QTEST(int(packets[1].text.size()), "firstSlice");
        QString joined;
        for (std::size_t i = 1; i < packets.size(); ++i) {
            const QString& slice = packets[i].text;
            // Each slice stays within kMaxPacketSize, and no slice begins or ends inside a
            // surrogate pair.
            QVERIFY(slice.size() <= PacketChannel::kMaxPacketSize);
            QVERIFY(!slice.back().isHighSurrogate());
            QVERIFY(!slice.front().isLowSurrogate());
            joined += slice;
        }
        QCOMPARE(joined, text(json::serialize(payload)));

        Link link;  // travels as UTF-8, which a cut pair would not survive
        link.client->send("3", "storageSetString", payload);
        QCOMPARE(link.atServer.size(), std::size_t(1));
        QCOMPARE(link.atServer[0].data, payload);
    }

    void mixedCarriesEveryByteMemberInOrder() {
        const QByteArray blob = pattern(20000);
        const QByteArray thumb("thumb");
        // "blob" is both a record field and a byte member; the text packet keeps only component
        // and name.
        const Payload payload = Payload::record({{"component", "c1"}, {"blob", "stale"}, {"name", "n"}},
                                                {{"blob", blob}, {"thumb", thumb}});
        const std::vector<Packet> packets = PacketChannel::split("2", "componentWrite", payload);
        QCOMPARE(packets.size(), std::size_t(5));
        // One text packet, then byte packets in member order: the two blob slices, then thumb.
        QCOMPARE(packets[0].text, R"({"type":"mixed","packets":4,"textPackets":1,"cmd":"componentWrite","id":"2"})");
        QCOMPARE(packets[1].text, R"({"component":"c1","name":"n"})");
        QCOMPARE(packets[2].bytes, blob.left(16384));
        QCOMPARE(packets[3].bytes, blob.mid(16384));
        QCOMPARE(packets[4].bytes, thumb);

        Link link;
        link.client->send("2", "componentWrite", payload);
        QCOMPARE(link.atServer.size(), std::size_t(1));
        QCOMPARE(link.atServer[0].data, (json::value{{"component", "c1"}, {"name", "n"}}));
        // The receiver gets the byte members joined into one array, blob followed by thumb.
        QCOMPARE(*link.atServer[0].bytes, blob + thumb);
    }

    void serverMessagesAreReassembled_data() {
        QTest::addColumn<QStringList>("packets");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("drops");
        // Appended after a broken or odd sequence to show the channel still delivers the next
        // message.
        const QString after = R"(t:{"data":"ok","cmd":"after","id":"9"})";
        const QString afterSeen = R"(after 9 "ok" - null 0)";

        // An empty id prints as "-", and a numeric id 42 arrives as "42".
        QTest::newRow("single") << QStringList{R"(t:{"data":{"a":1},"cmd":"componentEvent","id":""})"}
                                << QStringList{R"(componentEvent - {"a":1} - null 0)"} << QStringList{};
        QTest::newRow("numeric id") << QStringList{R"(t:{"data":1,"cmd":"x","id":42})"}
                                    << QStringList{R"(x 42 1 - null 0)"} << QStringList{};
        QTest::newRow("error and showMessage copied")
            << QStringList{R"(t:{"data":null,"cmd":"x","id":"4","error":["a","b"],"showMessage":true})"}
            << QStringList{R"(x 4 null - ["a","b"] 1)"} << QStringList{};
        // A mixed header announcing 0 packets delivers at once with empty bytes ("bb").
        QTest::newRow("mixed announcing 0 packets")
            << QStringList{R"(t:{"type":"mixed","packets":0,"cmd":"g","id":"3","data":{"k":1}})"}
            << QStringList{R"(g 3 {"k":1} bb null 0)"} << QStringList{};
        QTest::newRow("mixed with bytes")
            << QStringList{R"(t:{"type":"mixed","packets":2,"cmd":"g","id":"3","data":{"k":1}})", "b:ab", "b:cd"}
            << QStringList{R"(g 3 {"k":1} babcdb null 0)"} << QStringList{};
        QTest::newRow("binary") << QStringList{R"(t:{"type":"binary","packets":2,"cmd":"a","id":"5"})", "b:ab", "b:c"}
                                << QStringList{R"(a 5 null babcb null 0)"} << QStringList{};
        QTest::newRow("json in two packets")
            << QStringList{R"(t:{"type":"json","packets":2,"cmd":"u","id":"6"})", R"(t:{"data":[1,)", "t:2]}"}
            << QStringList{R"(u 6 [1,2] - null 0)"} << QStringList{};
        QTest::newRow("json body with error")
            << QStringList{R"(t:{"type":"json","packets":1,"cmd":"u","id":"6"})",
                           R"(t:{"data":1,"error":"e","showMessage":true})"}
            << QStringList{R"(u 6 1 - "e" 1)"} << QStringList{};
        // A body that fails to parse still delivers the message, with null data.
        QTest::newRow("json that does not parse yields no data")
            << QStringList{R"(t:{"type":"json","packets":1,"cmd":"u","id":"6"})", "t:{oops", after}
            << QStringList{R"(u 6 null - null 0)", afterSeen} << QStringList{};
        QTest::newRow("missing packets counts as 0")
            << QStringList{R"(t:{"type":"mixed","cmd":"g","id":"7","data":{}})", after}
            << QStringList{R"(g 7 {} bb null 0)", afterSeen} << QStringList{};
        // An unknown type still consumes its announced packet, so "t:whatever" is not treated as a
        // new header.
        QTest::newRow("unknown type consumes its packets")
            << QStringList{R"(t:{"type":"zip","packets":1,"cmd":"z","id":"8","data":2})", "t:whatever", after}
            << QStringList{R"(z 8 2 - null 0)", afterSeen} << QStringList{};

        QTest::newRow("unparsable header") << QStringList{"t:not json", after} << QStringList{afterSeen}
                                           << QStringList{"unparsable"};
        QTest::newRow("header not an object") << QStringList{"t:[1,2]", after} << QStringList{afterSeen}
                                              << QStringList{"invalid-header"};
        // packets must be a whole JSON number: a string or 1.5 is invalid-header, while -1 is
        // out-of-bounds.
        QTest::newRow("packets as text")
            << QStringList{R"(t:{"type":"binary","packets":"2","cmd":"a","id":"1"})", after}
            << QStringList{afterSeen} << QStringList{"invalid-header"};
        QTest::newRow("packets not whole")
            << QStringList{R"(t:{"type":"binary","packets":1.5,"cmd":"a","id":"1"})", after}
            << QStringList{afterSeen} << QStringList{"invalid-header"};
        QTest::newRow("packets below zero")
            << QStringList{R"(t:{"type":"binary","packets":-1,"cmd":"a","id":"1"})", after}
            << QStringList{afterSeen} << QStringList{"out-of-bounds"};
        // A packet of the wrong kind drops the message; the "b:y" that follows adds no second
        // drop.
        QTest::newRow("text in a binary message")
            << QStringList{R"(t:{"type":"binary","packets":2,"cmd":"a","id":"1"})", "t:x", "b:y", after}
            << QStringList{afterSeen} << QStringList{"invalid-format"};
        QTest::newRow("text in a mixed message")
            << QStringList{R"(t:{"type":"mixed","packets":1,"cmd":"a","id":"1","data":{}})", "t:{}", after}
            << QStringList{afterSeen} << QStringList{"invalid-format"};
        QTest::newRow("bytes in a json message")
            << QStringList{R"(t:{"type":"json","packets":1,"cmd":"a","id":"1"})", "b:{}", after}
            << QStringList{afterSeen} << QStringList{"invalid-format"};
        QTest::newRow("bytes with no message open") << QStringList{"b:xyz", after} << QStringList{afterSeen}
                                                    << QStringList{"orphan"};
    }
    void serverMessagesAreReassembled() {
        QFETCH(QStringList, packets);
        Link link;
        link.serverSendsRaw(packets);
        QTEST(link.clientSummaries(), "messages");
        QTEST(link.drops, "drops");
    }

    // The ceiling is set to 1000 bytes: 300 + 300 passes while 500 + 501 = 1001 is one byte over;
    // a thousand one-byte packets, 1200 text characters and a 1001-character header are dropped as
    // well.
    void oneMessageHasACeiling_data() {
        QTest::addColumn<QStringList>("packets");
        QTest::addColumn<bool>("delivered");
        const QString binary2 = R"(t:{"type":"binary","packets":2,"cmd":"a","id":"1"})";
        QTest::newRow("bytes well below") << QStringList{binary2, "z:300", "z:300"} << true;
        QTest::newRow("bytes past") << QStringList{binary2, "z:500", "z:501"} << false;
        QTest::newRow("one huge byte packet") << QStringList{binary2, "z:5000", "z:1"} << false;
        QStringList flood{R"(t:{"type":"binary","packets":1000,"cmd":"a","id":"1"})"};
        for (int i = 0; i < 1000; ++i) flood << "z:1";
        QTest::newRow("a flood of one-byte packets") << flood << false;
        QTest::newRow("text past the ceiling")
            << QStringList{R"(t:{"type":"json","packets":2,"cmd":"a","id":"1"})", "t:" + QString(600, 'x'),
                           "t:" + QString(600, 'x')}
            << false;
        QTest::newRow("a header past the ceiling") << QStringList{"t:" + QString(1001, ' ')} << false;
    }
    void oneMessageHasACeiling() {
        QFETCH(QStringList, packets);
        QFETCH(bool, delivered);
        Link link;
        link.client->setMaxMessageBytes(1000);
        link.serverSendsRaw(packets);
        link.serverSendsRaw({R"(t:{"data":"ok","cmd":"after","id":"9"})"});
        QCOMPARE(link.atClient.size(), std::size_t(delivered ? 2 : 1));
        // The "after" message is delivered in every row, so a dropped message never blocks the
        // channel.
        QCOMPARE(link.atClient.back().cmd, "after");
        QCOMPARE(link.drops, delivered ? QStringList{} : QStringList{"too-large"});
    }

    void serverMessagesRoundTrip_data() {
        QTest::addColumn<QByteArray>("data");  // JSON text
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("withBytes");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("small record") << QByteArray(R"({"a":[1,2]})") << QByteArray() << false << QByteArray("null");
        // 50000 characters exceed a single packet, so the answer travels as a split json message.
        QTest::newRow("large record") << QByteArray(R"({"a":")") + QByteArray(50000, 'q') + "\"}" << QByteArray()
                                      << false << QByteArray("null");
        QTest::newRow("large error answer") << QByteArray(R"({"a":")") + QByteArray(50000, 'q') + "\"}"
                                            << QByteArray() << false << QByteArray(R"("no")");
        QTest::newRow("bytes") << QByteArray("null") << pattern(40000) << true << QByteArray("null");
        QTest::newRow("record with blob") << QByteArray(R"({"component":"c"})") << pattern(20000) << true
                                          << QByteArray("null");
    }
    void serverMessagesRoundTrip() {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, withBytes);
        QFETCH(QByteArray, error);
        Message m;
        m.id = "A";
        m.cmd = "xResponse";
        m.data = json::parse(data.toStdString());
        m.error = json::parse(error.toStdString());
        // showMessage is set exactly when an error is present, and the whole summary must survive
        // the trip.
        m.showMessage = !m.error.is_null();
        if (withBytes) m.bytes = bytes;
        Link link;
        link.server->sendServerMessage(m);
        QCOMPARE(link.atClient.size(), std::size_t(1));
        QCOMPARE(summary(link.atClient[0]), summary(m));
    }

    void batchesOnSendAndOnDrain() {
        Link link;
        link.clientEnd->setAutoDrain(false);
        // 40 × 16384 bytes make 41 packets; 16 go out at once and 25 wait in the queue.
        const Payload big = Payload::fromBytes(pattern(40 * 16384));  // header + 40 slices
        link.client->send("0", "a", big);
        QCOMPARE(link.sentByClient(), 16);
        QCOMPARE(link.client->queuedPackets(), 25);
        // Its single packet queues behind the big message, keeping the order of messages.
        link.client->send("1", "b", json::object{});  // joins the queue, even though it is small
        QCOMPARE(link.sentByClient(), 16);
        QCOMPARE(link.client->queuedPackets(), 26);
        // Each drain sends at most 16 more: 16 → 32, then the last 10 to reach 42.
        link.clientEnd->drain();
        QCOMPARE(link.sentByClient(), 32);
        link.clientEnd->drain();
        QCOMPARE(link.sentByClient(), 42);
        QCOMPARE(link.client->queuedPackets(), 0);
        QCOMPARE(link.atServer.size(), std::size_t(2));
        QCOMPARE(link.atServer[1].cmd, "b");
        QCOMPARE(link.client->packetsSent(), 42);
    }

    void batchesWhenTheChannelOpens() {
        // Sends made before the channel opens are all queued: a header plus 20 slices.
        Link link(MemoryDataChannel::Delivery::Immediate, /*open=*/false);
        link.clientEnd->setAutoDrain(false);
        link.client->send("0", "a", Payload::fromBytes(pattern(20 * 16384)));
        QCOMPARE(link.sentByClient(), 0);
        QCOMPARE(link.client->queuedPackets(), 21);
        // Opening sends a first batch of 16; one drain delivers the remaining 5.
        link.clientEnd->open();
        QCOMPARE(link.sentByClient(), 16);
        link.clientEnd->drain();
        QCOMPARE(link.atServer.size(), std::size_t(1));
    }

    void queuedDeliveryDrainsOnItsOwn() {
        Link link(MemoryDataChannel::Delivery::Queued);
        // With queued delivery, draining runs through the event loop and all 101 packets arrive
        // without a manual drain.
        link.client->send("0", "a", Payload::fromBytes(pattern(100 * 16384)));
        QTRY_COMPARE(link.atServer.size(), std::size_t(1));
        QCOMPARE(link.atServer[0].bytes->size(), 100 * 16384);
    }

    void closedChannelRefusesToSend_data() {
        QTest::addColumn<bool>("waitForClosed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("closing") << false << "ClosedChannelError data: closing";
        QTest::newRow("closed") << true << "ClosedChannelError data: closed";
    }
    void closedChannelRefusesToSend() {
        QFETCH(bool, waitForClosed);
        Link link(MemoryDataChannel::Delivery::Queued);
        // With queued delivery the open takes effect through the event loop, so the state is
        // polled first.
        QTRY_COMPARE(link.clientEnd->state(), DataChannel::State::Open);
        link.clientEnd->close();
        if (waitForClosed) QTRY_COMPARE(link.clientEnd->state(), DataChannel::State::Closed);
        QString failure;
        try {
            link.client->send("0", "ping", json::object{});
        } catch (const BasicError& e) {
            // The message carries the channel label and whether the channel was closing or already
            // closed.
            failure = QString::fromStdString(e.name() + " " + e.message());
        }
        QTEST(failure, "expected");
    }

    void refusedPacketFailsTheSend() {
        Link link;
        link.clientEnd->setRefuseSends(true);
        // A refused packet throws WebrtcPacketError and leaves nothing queued, so the next send
        // goes out alone with id "1".
        QVERIFY_THROWS_EXCEPTION(WebrtcPacketError, link.client->send("0", "ping", json::object{}));
        QCOMPARE(link.client->queuedPackets(), 0);
        link.clientEnd->setRefuseSends(false);
        link.client->send("1", "ping", json::object{});
        QCOMPARE(link.atServer.size(), std::size_t(1));
        QCOMPARE(link.atServer[0].id, "1");
    }

    // The far end answers inside the send call, while this end is still handing over.
    void answersDuringTheSendArriveInOrder() {
        Link link;
        // The server answers synchronously inside its message handler, while the client's send
        // call has not yet returned.
        QObject::connect(link.server.get(), &PacketChannel::messageReceived, [&link](const Message& request) {
            Message answer;
            answer.id = request.id;
            answer.cmd = request.cmd + "Response";
            answer.data = request.data;
            link.server->sendServerMessage(answer);
        });
        // 100000 characters span many packets, so each answer arrives while the request is still
        // being handed over.
        const json::value big = json::string(std::string(100000, 'y'));
        for (int i = 0; i < 3; ++i) link.client->send(std::to_string(i), "echo", big);
        QCOMPARE(link.atClient.size(), std::size_t(3));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(link.atClient[std::size_t(i)].id, std::to_string(i));
            QCOMPARE(link.atClient[std::size_t(i)].data, big);
        }
    }

    void failuresAndMessagesAreLogged() {
        std::vector<std::string> lines;
        Logs logs;
        // Console sink collecting each log line; debug logs on and boot logs released, so lines
        // are written to the sink.
        logs.setConsoleSink([&lines](LogLvl, std::string_view line, std::string_view) { lines.emplace_back(line); });
        logs.setConfig({{"enableDebugLogs", true}});
        logs.releaseBootLogs();
        Log::setLogger(&logs);
        {
            // Scoped so the Link is gone before the flush.
            Link link;
            link.serverSendsRaw({"t:nonsense", R"(t:{"type":"binary","packets":-2,"cmd":"a","id":"1"})",
                                 R"(t:{"data":null,"cmd":"pingResponse","id":"2"})",
                                 R"(t:{"data":null,"cmd":"featuresResponse","id":"3"})"});
        }
        logs.flush();
        // The logger is reset before logs and lines go out of scope.
        Log::setLogger(nullptr);
        const auto count = [&lines](std::string_view tag) {
            return std::count_if(lines.begin(), lines.end(),
                                 [tag](const std::string& l) { return l.find(tag) != std::string::npos; });
        };
        // "nonsense" logs as an invalid message, and packets -2 logs out-of-bounds under both the
        // tag and the text.
        QCOMPARE(count("webrtc:channel:message:invalid"), 1);
        QCOMPARE(count("webrtc:channel:message:out-of-bounds"), 1);
        QCOMPARE(count("Packet out-of-bounds"), 1);
        // Two answers arrive but only one event:message line appears; featuresResponse is logged,
        // pingResponse is not.
        QCOMPARE(count("webrtc:channel:event:message"), 1);
        QCOMPARE(count("featuresResponse"), 1);
    }
};

QTEST_GUILESS_MAIN(PacketChannelTest)
#include "test_packet_channel.moc"
