// The toast area's limits in virtual time, the PIN pad's entry, login codes read from
// pictures, and "Insert shared PIN" against a one-time-code service on loopback.
#include "core/Clock.h"
#include "core/Config.h"
#include "core/LoginCode.h"
#include "host/viewmodels/PinEntry.h"
#include "host/viewmodels/QrCodes.h"
#include "host/viewmodels/SharedPinClient.h"
#include "host/viewmodels/ToastModel.h"
#include "services/accounts/AccountErrors.h"

#include <QAbstractItemModelTester>
#include <QPainter>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace veltra;

namespace {

// Reads the TextRole of every row in row order, so a comparison checks both which toasts are shown
// and their order.
QStringList texts(const ToastModel& model) {
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) out << model.index(row, 0).data(ToastModel::TextRole).toString();
    return out;
}

// A one-time-code service on loopback that answers every POST with one canned reply and
// remembers the bodies it received.
class FakeCodeService : public QObject {
public:
    // listen() with no port binds a free loopback port. Each accepted socket gets its own
    // readyRead handler with the socket as context, so the handler goes away with the socket.
    explicit FakeCodeService(QByteArray reply) : m_reply(std::move(reply)) {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request can arrive in several pieces, so bytes pile up per socket and the
                    // handler returns until both the headers and the whole body are there.
                    m_pending[socket] += socket->readAll();
                    const QByteArray& data = m_pending[socket];
                    const int headerEnd = data.indexOf("\r\n\r\n");
                    if (headerEnd < 0) return;
                    const QByteArray headers = data.left(headerEnd).toLower();
                    const int at = headers.indexOf("content-length:");
                    // The headers are lowercased, so the name matches whatever its case.
                    // "content-length:" is 15 characters, so the value runs from just after the
                    // colon to the end of that line; "content-length: 17" gives " 17", which trims
                    // to 17. With no such header the length is 0.
                    const int length = at < 0 ? 0 : headers.mid(at + 15, headers.indexOf("\r\n", at) - at - 15).trimmed().toInt();
                    // The +4 skips the blank "\r\n\r\n" line; a body still arriving makes the
                    // handler wait for more reads.
                    if (data.size() < headerEnd + 4 + length) return;
                    // Keeps exactly the bytes the client sent, one entry per request, so the test
                    // can compare the JSON it posted.
                    bodies << data.mid(headerEnd + 4, length);
                    // Every request gets the same canned reply, and the socket closes afterwards,
                    // as the reply's "Connection: close" header says.
                    socket->write(m_reply);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // Built from the port actually bound, so several services can run side by side.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/totp").arg(m_server.serverPort()); }
    QList<QByteArray> bodies;

private:
    QTcpServer m_server;
    QByteArray m_reply;
    // Partial request bytes for each socket, kept until a full request has arrived.
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// Builds a complete HTTP response whose Content-Length is the body size; for example, "<html>"
// gives "Content-Length: 6". Only the status code differs between the test rows.
QByteArray httpReply(int status, const QByteArray& body) {
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

class TestViewModelsInputs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and each data row, so one row's service address from
    // overrideForTesting never reaches the next.
    void cleanup() { Config::resetForTesting(); }

    void toastsKeepThreeForFiveSeconds() {
        ScopedVirtualClock time;
        ToastModel toasts;
        // The tester fails the test if the model's insert, remove or change signals do not match
        // its rows as toasts come and go.
        QAbstractItemModelTester tester(&toasts, QAbstractItemModelTester::FailureReportingMode::QtTest);
        toasts.show(QStringLiteral("a"), {}, QStringLiteral("one"));
        // Makes "one" the oldest toast, 1000 ms older than the rest.
        time.clock.advance(1000);
        toasts.show(QStringLiteral("b"), {}, QStringLiteral("two"));
        toasts.show(QStringLiteral("c"), {}, QStringLiteral("three"));
        toasts.show(QStringLiteral("d"), {}, QStringLiteral("four"));
        // A fourth pushes out the oldest.
        QCOMPARE(texts(toasts), (QStringList{"two", "three", "four"}));
        // The same id replaces its toast in place and starts its time again.
        toasts.show(QStringLiteral("b"), {}, QStringLiteral("two again"));
        QCOMPARE(texts(toasts), (QStringList{"two again", "three", "four"}));
        time.clock.advance(1000);
        toasts.show(QStringLiteral("b"), {}, QStringLiteral("two, third time"));
        // Timeline: "three" and "four" were shown at 1000 ms and "b" last at 2000 ms. At 5999 ms
        // the first two are 4999 ms old, so all three are still shown.
        time.clock.advance(3999);
        QCOMPARE(texts(toasts), (QStringList{"two, third time", "three", "four"}));
        time.clock.advance(1);  // 5,000 ms after c and d
        // At 6000 ms "three" and "four" reach 5000 ms and go; "b" is only 4000 ms old.
        QCOMPARE(texts(toasts), (QStringList{"two, third time"}));
        time.clock.advance(1000);
        // At 7000 ms "b" reaches 5000 ms too, and the area is empty.
        QCOMPARE(toasts.rowCount(), 0);
        // A tap closes at once; server errors share one toast under "error".
        toasts.showServerError({});
        // Both calls share the id "error", so the second replaces the text of the first instead of
        // adding a row.
        toasts.showServerError(QStringLiteral("Write failed"));
        QCOMPARE(toasts.rowCount(), 1);
        QCOMPARE(toasts.index(0, 0).data(ToastModel::TitleRole).toString(), QStringLiteral("Error!"));
        QCOMPARE(toasts.index(0, 0).data(ToastModel::TextRole).toString(), QStringLiteral("Write failed"));
        // With its own id "sync" this error gets a second row, and its empty message shows as
        // "Unknown error".
        toasts.showServerError(QString(), QStringLiteral("Sync"), QStringLiteral("sync"));
        QCOMPARE(toasts.index(1, 0).data(ToastModel::TextRole).toString(), QStringLiteral("Unknown error"));
        // Closing by id removes only the "error" toast and leaves "sync".
        toasts.close(QStringLiteral("error"));
        QCOMPARE(toasts.rowCount(), 1);
    }

    void pinEntry_data() {
        // A length of 0 means any length; then only "ok" completes a PIN.
        QTest::addColumn<int>("length");
        // Each key is passed to append(), except "<", which is backspace, and "ok", which is
        // confirm.
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("completed");
        QTest::addColumn<QString>("masked");
        QTest::newRow("fixed length confirms itself") << 4 << QStringList{"12", "3", "4"} << QStringList{"1234"} << "";
        // The PIN completes at the fourth digit and the entry clears, so "56" is not carried into
        // a new PIN.
        QTest::newRow("extra digits are dropped") << 4 << QStringList{"123456"} << QStringList{"1234"} << "";
        // Only digits count: "1a", "2 3" and "x" add 1, 2 and 3, which leaves three masked digits
        // and no PIN.
        QTest::newRow("non-digits ignored") << 4 << QStringList{"1a", "2 3", "x"} << QStringList{} << "•••";
        // "12", then backspace, leaves "1"; "34" then fills the three digits as "134".
        QTest::newRow("backspace") << 3 << QStringList{"12", "<", "34"} << QStringList{"134"} << "";
        QTest::newRow("any length waits for OK") << 0 << QStringList{"123456"} << QStringList{} << "••••••";
        QTest::newRow("any length with OK") << 0 << QStringList{"12345678", "ok"} << QStringList{"12345678"} << "";
        QTest::newRow("OK without digits") << 0 << QStringList{"ok"} << QStringList{} << "";
        // Each completed PIN clears the entry, so the next two digits make a second PIN.
        QTest::newRow("two attempts") << 2 << QStringList{"12", "34"} << QStringList{"12", "34"} << "";
    }
    void pinEntry() {
        QFETCH(int, length);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, completed);
        QFETCH(QString, masked);
        PinEntry entry;
        entry.setLength(length);
        QStringList pins;
        connect(&entry, &PinEntry::completed, this, [&pins](const QString& pin) { pins << pin; });
        for (const QString& key : keys) {
            if (key == QLatin1String("<"))
                entry.backspace();
            else if (key == QLatin1String("ok"))
                entry.confirm();
            else
                entry.append(key);
        }
        QCOMPARE(pins, completed);
        // One bullet for each digit still waiting; it is empty after a completion.
        QCOMPARE(entry.masked(), masked);
    }

    void codesAreReadFromPictures() {
        const QString text = QString::fromStdString(LoginCode{"2.0.0", "app", "house-7", "admin"}.text());
        const QImage drawn = renderQrImage(text, 6);
        QVERIFY(!drawn.isNull());
        QCOMPARE(decodeQrImage(drawn), text);

        // A photo-like picture: the code smaller, off-centre, on grey, in a JPEG file.
        QImage photo(900, 700, QImage::Format_RGB32);
        photo.fill(QColor(0x9a, 0x9a, 0x9a));
        // The QPainter is a temporary, so it is destroyed and has finished drawing before the
        // picture is saved. The 400×400 target scales the code down.
        QPainter(&photo).drawImage(QRect(380, 160, 400, 400), drawn);
        QTemporaryDir dir;
        const QString jpeg = dir.filePath(QStringLiteral("code.jpg"));
        // Quality 85 adds JPEG artefacts, so the decoder must cope with lossy pixels.
        QVERIFY(photo.save(jpeg, "JPG", 85));
        QCOMPARE(decodeQrFile(jpeg), text);
        QCOMPARE(decodeQrFile(QUrl::fromLocalFile(jpeg).toString()), text);

        // No code, not a picture, no file: InvalidQrFileError.
        QImage blank(200, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        const QString blankPath = dir.filePath(QStringLiteral("blank.png"));
        QVERIFY(blank.save(blankPath));
        QFile notPicture(dir.filePath(QStringLiteral("code.png")));
        QVERIFY(notPicture.open(QIODevice::WriteOnly));
        notPicture.write("not a picture");
        notPicture.close();
        // A readable picture without a code, non-image bytes under a .png name, and a path that
        // does not exist must all throw InvalidQrFileError.
        for (const QString& path : {blankPath, notPicture.fileName(), dir.filePath(QStringLiteral("missing.png"))})
            QVERIFY_THROWS_EXCEPTION(InvalidQrFileError, decodeQrFile(path));
    }

    void sharedPinIsRedeemedForItsCode_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        // Only a 200 reply with a "qr" field yields a code. Other 200 replies and a 404 read as a
        // wrong PIN, and a 503 as a network error.
        QTest::newRow("redeemed") << httpReply(200, R"({"qr":"2.0.0|app|h|admin12345"})") << "2.0.0|app|h|admin12345" << "";
        QTest::newRow("answer without code") << httpReply(200, R"({"ok":false})") << "" << "Invalid PIN!";
        QTest::newRow("garbage answer") << httpReply(200, "<html>") << "" << "Invalid PIN!";
        QTest::newRow("refused PIN") << httpReply(404, R"({"error":"unknown"})") << "" << "Invalid PIN!";
        QTest::newRow("service failure") << httpReply(503, "") << "" << "Network error!";
    }
    void sharedPinIsRedeemedForItsCode() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, code);
        QFETCH(QString, error);
        FakeCodeService service(reply);
        // Sends the client to the fake service; cleanup() removes the override again.
        Config::overrideForTesting({{"totpServerBaseAddress", service.url().toStdString()}});
        SharedPinClient client;
        QCOMPARE(client.length(), 5);
        QSignalSpy received(&client, &SharedPinClient::codeReceived);
        QSignalSpy failed(&client, &SharedPinClient::errorChanged);
        {
            // Only the debounce runs in virtual time. After this scope the HTTP round trip is
            // awaited in real time by the QTRY macros.
            ScopedVirtualClock time;
            client.submit(QStringLiteral("11111"));
            time.clock.advance(499);
            // This second submit comes at 499 ms and restarts the wait.
            client.submit(QStringLiteral("12345"));  // debounced: only the last goes out
            time.clock.advance(499);
            // At 998 ms, 499 ms after the last submit, nothing has been sent yet, but the client
            // already reports busy.
            QVERIFY(client.busy());
            // At 999 ms the 500 ms after the last submit are over, and "12345" is posted.
            time.clock.advance(1);
        }
        if (code.isEmpty()) {
            QTRY_VERIFY(!client.error().isEmpty());
            QCOMPARE(client.error(), error);
            QCOMPARE(received.size(), 0);
        } else {
            // QTRY_* runs the event loop until the reply has been handled or the time limit
            // passes.
            QTRY_COMPARE(received.size(), 1);
            QCOMPARE(received.at(0).at(0).toString(), code);
            QCOMPARE(client.error(), QString());
        }
        QVERIFY(!client.busy());
        // Exactly one request reached the service: the debounced "11111" never did.
        QCOMPARE(service.bodies.size(), 1);
        QCOMPARE(service.bodies.at(0), QByteArray(R"({"totp":"12345"})"));
    }

    void unreachableServiceIsANetworkError() {
        QTcpServer closed;
        // Binding and then closing a port gives an address where nothing listens, so the
        // connection is refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();  // nothing listens there any more
        Config::overrideForTesting(
            {{"totpServerBaseAddress", QStringLiteral("http://127.0.0.1:%1/totp").arg(port).toStdString()}});
        SharedPinClient client;
        {
            ScopedVirtualClock time;
            client.submit(QStringLiteral("12345"));
            // Exactly 500 ms after the only submit, the request goes out.
            time.clock.advance(500);
        }
        // The refusal arrives asynchronously, so the check retries until the error text appears.
        QTRY_COMPARE(client.error(), QStringLiteral("Network error!"));
    }
};

QTEST_MAIN(TestViewModelsInputs)
#include "test_viewmodels_inputs.moc"
