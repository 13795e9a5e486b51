// What the simulator does with input that is not what a client should send, over raw
// sockets: every malformed request is answered with an error or dropped, and the
// server goes on serving. Also the control port's line protocol, and the executable's
// command line and ready line.
#include "core/LoginCode.h"
#include "session/protocol/WireJson.h"
#include "sim/SimExecutable.h"
#include "sim/net/ControlPort.h"
#include "sim/support/SimRig.h"

#include <QProcess>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

using namespace veltra;
using veltra::test::SimRig;

namespace {

// A raw WebSocket to an endpoint that keeps every text it receives.
struct RawClient {
    QWebSocket socket;
    // Every text frame in arrival order, the greeting from open included. That greeting is why the
    // tests wait for two texts before reading an answer.
    QStringList texts;

    // Connects the collector before opening, so no text is missed. Succeeds only once the endpoint
    // has sent a first text, the greeting; an endpoint that stays silent for kSimWait counts as a
    // failed open.
    bool open(const QString& url) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [this](const QString& t) { texts << t; });
        socket.open(QUrl(url));
        return QTest::qWaitFor([&] { return !texts.isEmpty(); }, test::kSimWait);
    }
    void send(const QString& text) { socket.sendTextMessage(text); }
    // The inner message of the last channelData received.
    json::value lastMessage() const {
        // Scans from newest to oldest and skips texts that are not objects with a channelData
        // member. Status lines such as the relay's {"serverConnected":...} are therefore never
        // taken for answers.
        for (qsizetype i = texts.size() - 1; i >= 0; --i) {
            const json::value outer = parseJsonOrNull(texts[i].toStdString());
            if (outer.is_object() && outer.get_object().contains("channelData"))
                return parseJsonOrNull(asView(outer.at("channelData").as_string()));
        }
        // No channelData text has arrived yet.
        return nullptr;
    }
    // A member of the last message (null while there is none).
    json::value last(std::string_view key) const {
        const json::value m = lastMessage();
        // A message that is not an object, null included, yields null, so callers can compare a
        // member without checking the message first.
        const json::value* v = m.is_object() ? m.get_object().if_contains(key) : nullptr;
        return v ? *v : json::value(nullptr);
    }
    // The count includes the greeting, so n = 2 means one text after it.
    bool waitForTexts(qsizetype n) {
        return QTest::qWaitFor([&] { return texts.size() >= n; }, test::kSimWait);
    }
};

// A request whose payload is the given text (the envelope carries it as a JSON string).
QString request(const char* id, std::string_view cmd, const char* payloadText) {
    // The data member is the payload text as a JSON string, not parsed. A text like "{nope"
    // therefore reaches the server intact and fails only on the server's own parse.
    return QString::fromStdString(json::serialize(json::object{
        {"channelData", {{"type", "json"}, {"id", id}, {"cmd", cmd}, {"data", payloadText}}}}));
}

// Unlike request, channelData goes out exactly as given, so a test can choose the type and leave
// out or add members.
QString envelope(json::object channelData) {
    return QString::fromStdString(json::serialize(json::object{{"channelData", std::move(channelData)}}));
}

// The error text expected for a malformed request. For cmd "x" and reason "r" it is "Malformed
// request x: r".
QString malformed(std::string_view cmd, const char* reason) {
    return QStringLiteral("Malformed request %1: %2").arg(QString::fromUtf8(cmd.data(), qsizetype(cmd.size())),
                                                           QLatin1String(reason));
}

}  // namespace

class TestSimRobustness : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An empty answer means the server must send nothing back for that text. Every row is followed
    // by a ping in the test, so each row also checks that the server keeps serving.
    void malformedInputIsAnsweredOrDropped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("answer");  // the error expected, "" when nothing comes back
        // The first three rows carry no usable channelData record, so there is no id to answer to
        // and they are dropped.
        QTest::newRow("not JSON") << "{{{" << "";
        QTest::newRow("a JSON list") << "[1,2]" << "";
        QTest::newRow("channelData not a record") << R"({"channelData":7})" << "";
        // Without a cmd the error names no command, so its text differs from what malformed
        // builds.
        QTest::newRow("no cmd") << R"({"channelData":{"type":"json","id":"5","data":"{}"}})"
                                << "Malformed request: no cmd";
        QTest::newRow("payload text that is not JSON")
            << request("5", cmd::login, "{nope") << malformed(cmd::login, "data is not JSON text");
        QTest::newRow("unknown envelope type")
            << envelope({{"type", "xml"}, {"id", "5"}, {"cmd", cmd::ping}}) << malformed(cmd::ping, "unknown type xml");
        QTest::newRow("broken base64")
            << envelope({{"type", "mixed"}, {"id", "5"}, {"cmd", cmd::storageSetBinary}, {"data", json::object{}},
                         {"base64", "data:,@@@"}})
            << malformed(cmd::storageSetBinary, "base64 does not decode");
        // A payload missing its username and a payload that is a list both get the same answer.
        QTest::newRow("login without a user") << request("5", cmd::login, "{\"deviceId\":\"d\"}")
                                              << "login needs a username";
        QTest::newRow("login with a list payload") << request("5", cmd::login, "[1]")
                                                   << "login needs a username";
        // Top-level members outside channelData, sent before any login, get no reply.
        QTest::newRow("description before login")
            << QString::fromStdString(json::serialize(json::object{{"description", R"({"type":"offer","sdp":"v=0"})"}})) << "";
        QTest::newRow("empty candidate") << R"({"candidate":""})" << "";
        QTest::newRow("unknown member") << R"({"hello":"world"})" << "";
    }
    // Each row gets a fresh rig and client. When an error is expected, the test waits for the
    // greeting plus one reply and checks that the reply echoes id "5". Then a ping with id "9"
    // must be answered, which shows the connection and server still work.
    void malformedInputIsAnsweredOrDropped() {
        QFETCH(QString, text);
        QFETCH(QString, answer);
        SimRig rig;
        RawClient client;
        QVERIFY(client.open(rig.simulator->local()->url()));
        client.send(text);
        if (!answer.isEmpty()) {
            QVERIFY(client.waitForTexts(2));
            QCOMPARE(client.last("id"), json::value("5"));
            QCOMPARE(client.last("error"), json::value(answer.toStdString()));
        }
        // Still serving.
        client.send(request("9", cmd::ping, "{}"));
        QTRY_COMPARE_WITH_TIMEOUT(client.last("id"), json::value("9"), test::kSimWait);
        QCOMPARE(client.last("cmd"), json::value(cmd::pingResponse));
    }

    // The relay reports the server as away before the client connects. A request sent meanwhile
    // gets no reply at all. After the server is back, the relay sends a second status line and
    // requests are served again.
    void relayDropsRequestsWhileTheServerIsAway() {
        sim::SimulatorOptions options;
        options.relayPort = 0;
        SimRig rig(options);
        rig.simulator->execute({{"op", "relay"}, {"connected", false}});
        RawClient client;
        QVERIFY(client.open(rig.simulator->relay()->url()));
        // The status value is the string "false", not a JSON boolean.
        QCOMPARE(client.texts.front(), QStringLiteral(R"({"serverConnected":"false"})"));
        client.send(request("1", cmd::ping, "{}"));
        // A dropped request gives nothing to wait for, so the test waits a fixed 200 ms and checks
        // that only the greeting arrived.
        QTest::qWait(200);
        QCOMPARE(client.texts.size(), 1);

        rig.simulator->execute({{"op", "relay"}, {"connected", true}});
        QVERIFY(client.waitForTexts(2));
        QCOMPARE(client.texts[1], QStringLiteral(R"({"serverConnected":"true"})"));
        client.send(request("2", cmd::ping, "{}"));
        // last() skips the two status lines because they lack channelData.
        QTRY_COMPARE_WITH_TIMEOUT(client.last("id"), json::value("2"), test::kSimWait);
    }

    // A path naming a project other than the simulator's must end in a close with the
    // policy-violation code.
    void wrongProjectIsClosed() {
        SimRig rig;
        QWebSocket socket;
        QSignalSpy closed(&socket, &QWebSocket::disconnected);
        socket.open(QUrl(rig.simulator->local()->baseUrl() + QStringLiteral("/another-project")));
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, test::kSimWait);
        QCOMPARE(socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    }

    // Each request is one line ending in '\n' and gets one JSON line back. The cases cover a plain
    // status, text that is not JSON, an unknown op, a write to an unknown component, a heartbeat
    // with an unusable answer, and a fault whose reply carries an id, here 1.
    void controlPortSpeaksOneJsonLinePerRequest() {
        sim::SimulatorOptions options;
        options.controlPort = 0;
        SimRig rig(options);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, rig.simulator->control()->port());
        QVERIFY(socket.waitForConnected(test::kSimWait));
        const auto ask = [&](const QByteArray& line) {
            socket.write(line + '\n');
            // Gives null when no whole line arrives within kSimWait, so a silent port fails the
            // comparison instead of blocking.
            if (!QTest::qWaitFor([&] { return socket.canReadLine(); }, test::kSimWait)) return json::value(nullptr);
            return parseJsonOrNull(socket.readLine().trimmed().toStdString());
        };
        QCOMPARE(ask(R"({"op":"status"})").at("ok"), json::value(true));
        QCOMPARE(ask("not json").at("ok"), json::value(false));
        QCOMPARE(ask(R"({"op":"fly"})").at("error"), json::value("unknown op fly"));
        QCOMPARE(ask(R"({"op":"write","component":"nope","value":1})").at("ok"), json::value(false));
        QCOMPARE(ask(R"({"op":"heartbeat","answer":"yes"})").at("ok"), json::value(false));
        QCOMPARE(ask(QByteArray::fromStdString(json::serialize(
                         json::object{{"op", "fault"}, {"cmd", cmd::ping}, {"swallow", true}})))
                     .at("id"),
                 json::value(1));
    }

    // Every row must make Installation::fromJson throw InstallationError. The shared user has a
    // widget node A whose status names component C, so rows that drop or duplicate C break that
    // link.
    void installationsThatMakeNoSenseAreRefused_data() {
        QTest::addColumn<QString>("installation");
        const QString user = QStringLiteral(
            R"({"name":"u","interfaceDocument":{"config":{},"widgetNodes":{"A":{"status":{"componentId":"C"}}},"assets":{}}})");
        QTest::newRow("project with a slash")
            << QStringLiteral(R"({"project":"a/b","users":[%1],"components":[{"id":"C","kind":"switch"}]})").arg(user);
        QTest::newRow("no users") << R"({"project":"p","users":[]})";
        QTest::newRow("component the interface names is missing")
            << QStringLiteral(R"({"project":"p","users":[%1],"components":[]})").arg(user);
        QTest::newRow("plain PIN") << QStringLiteral(R"({"project":"p","users":[{"name":"u","pin":"1234",)"
                                                     R"("interfaceDocument":{"config":{},"widgetNodes":{"A":{}},"assets":{}}}]})");
        QTest::newRow("duplicate component")
            << QStringLiteral(R"({"project":"p","users":[%1],"components":[{"id":"C","kind":"switch"},{"id":"C","kind":"dimmer"}]})")
                   .arg(user);
        QTest::newRow("empty document") << R"({"project":"p","users":[{"name":"u","interfaceDocument":{"config":{},"widgetNodes":{},"assets":{}}}]})";
    }
    void installationsThatMakeNoSenseAreRefused() {
        QFETCH(QString, installation);
        // Parsing is checked first, so a typo in a row fails here instead of passing as a refusal.
        const json::value record = parseJsonOrNull(installation.toStdString());
        QVERIFY(record.is_object());
        QVERIFY_THROWS_EXCEPTION(sim::InstallationError, sim::Installation::fromJson(record.get_object()));
    }

    // Starts the real executable with port 0 for the local, relay and control ports. It reads the
    // first stdout line and checks the project, the URLs and each user's QR login code. It then
    // asks the control port to quit at once and expects an ok reply and exit code 0.
    void executablePrintsItsReadyLineAndQuitsOnRequest() {
        QProcess process;
        process.start(QStringLiteral(VELTRA_SIM_EXECUTABLE_PATH),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--relay-port"), QStringLiteral("0"),
                       QStringLiteral("--control-port"), QStringLiteral("0"), QStringLiteral("--project"),
                       QStringLiteral("test-house"), QStringLiteral("--quiet")});
        QVERIFY(process.waitForStarted(test::kSimWait));
        // A longer limit than kSimWait, since the process has to start up before it prints.
        QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 20000);
        const QByteArray line = process.readLine().trimmed();
        QVERIFY(line.startsWith("VELTRA-SIM READY "));
        // 17 is the length of "VELTRA-SIM READY "; the JSON record follows it.
        const json::value info = parseJsonOrNull(line.mid(17).toStdString());
        QCOMPARE(info.at("project"), json::value("test-house"));
        QVERIFY(info.at("local").as_string().ends_with("/test-house"));
        QVERIFY(info.at("relay").as_string().starts_with("ws://127.0.0.1:"));
        for (const json::value& u : info.at("users").as_array())
            QCOMPARE(LoginCode::parse(asView(u.at("qr").as_string())).project, "test-house");

        const QString control = QString::fromStdString(std::string(asView(info.at("control").as_string())));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, control.section(QLatin1Char(':'), 1).toUShort());
        QVERIFY(socket.waitForConnected(test::kSimWait));
        socket.write(R"({"op":"quit","delayMs":0})" "\n");
        QVERIFY(socket.waitForReadyRead(test::kSimWait));
        QCOMPARE(parseJsonOrNull(socket.readLine().trimmed().toStdString()).at("ok"), json::value(true));
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
    }

    // 99999 is above the 65535 port range. The process must exit with code 2 and name the option
    // on stderr.
    void executableRefusesBadArguments() {
        QProcess process;
        process.start(QStringLiteral(VELTRA_SIM_EXECUTABLE_PATH), {QStringLiteral("--port"), QStringLiteral("99999")});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("invalid --port"));
    }
};

QTEST_GUILESS_MAIN(TestSimRobustness)
#include "test_sim_robustness.moc"
