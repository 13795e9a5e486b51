// The downloadable bug report: content, status line, gzip container, file name and
// the save route's outcomes.
#include "core/Clock.h"
#include "core/log/LogSaveRoute.h"
#include "core/log/Logs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

using namespace veltra;

namespace {

// Expects a gzip stream, since windowBits 15 + 16 tells zlib to require a gzip header and trailer
// rather than a bare zlib stream. It returns marker text instead of failing, so a QCOMPARE against
// the expected content prints the problem as a plain difference.
QString gunzip(const QByteArray& bytes) {
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return QStringLiteral("<inflateInit2 failed>");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    QByteArray out;
    char chunk[16384];
    int status = Z_OK;
    // Inflates into a 16 KiB buffer per pass until zlib reports anything but Z_OK. A complete
    // stream ends with Z_STREAM_END. Input that stops early ends with another status and yields
    // the second marker.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        // Appends even on the final pass, because the call that returns Z_STREAM_END can still
        // have produced output. The produced amount is the buffer size minus what zlib left in
        // avail_out.
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return QStringLiteral("<not a complete gzip stream>");
    return QString::fromUtf8(out);
}

// A save route that records what it was given and answers as told.
class RecordingRoute final : public LogSaveRoute {
public:
    // Saved, Canceled and Failed settle the returned result at once. Pending hands back the member
    // pending, which the test settles itself.
    enum class Answer { Saved, Canceled, Failed, Pending };
    explicit RecordingRoute(Answer a) : answer(a) {}
    // Records the name and bytes before answering, so a test can inspect what downloadLogFiles
    // passed even when the answer is a rejection.
    PCancelable<void> save(const QString& fileName, const QByteArray& bytes) override {
        name = fileName;
        data = bytes;
        switch (answer) {
        case Answer::Saved:
            return PCancelable<void>::resolved();
        case Answer::Canceled:
            // Cancellation is a CancelError and failure is a BasicError, which lets saveOutcomes
            // expect different log entries for each.
            return PCancelable<void>::rejected(CancelError(kCancelMessage));
        case Answer::Failed:
            return PCancelable<void>::rejected(BasicError("disk full"));
        case Answer::Pending:
            break;
        }
        // contentWaitsForTheSaveRoute resolves this member afterwards and expects the download's
        // own result to follow it.
        return pending;
    }
    Answer answer;
    QString name;
    QByteArray data;
    PCancelable<void> pending;
};

// Silences both sinks so test output stays quiet. It fixes the clock at 1,700,000,000,000 ms, the
// instant every expected status line and file name below contains. time is declared before logs,
// so the clock exists before Logs is built and outlives it.
struct Harness {
    Harness() {
        logs.setConsoleSink([](LogLvl, std::string_view, std::string_view) {});
        logs.setFailureSink([](std::string_view) {});
    }
    ScopedVirtualClock time{1'700'000'000'000};  // 2023-11-14T22:13:20.000Z
    Logs logs;
};

// Splitting on '\n' gives one item per line. The counts checked below therefore also show that the
// content has no trailing newline, which would add an empty last item.
QStringList lines(const std::string& content) {
    return QString::fromStdString(content).split(QLatin1Char('\n'));
}

}  // namespace

Q_DECLARE_METATYPE(RecordingRoute::Answer)

class LogDownloadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Even with nothing logged, the download holds the status line, with the empty status object
    // written as JSON text in quotes. The bytes handed to the route must unzip to exactly that
    // content.
    void emptyLogIsOneStatusLine() {
        Harness h;
        auto route = std::make_shared<RecordingRoute>(RecordingRoute::Answer::Saved);
        h.logs.setSaveRoute(route);
        auto content = h.logs.downloadLogFiles();
        QVERIFY(content.isResolved());
        QCOMPARE(lines(content.value()),
                 QStringList{QStringLiteral("2023-11-14T22:13:20.000Z :: INFO :: app:status :: \"{}\"")});
        QCOMPARE(gunzip(route->data), QString::fromStdString(content.value()));
    }

    void contentIsTheLogThenTheStatus() {
        Harness h;
        auto route = std::make_shared<RecordingRoute>(RecordingRoute::Answer::Saved);
        h.logs.setSaveRoute(route);
        // Entries still in the boot buffer and still waiting are both part of the download.
        h.logs.log("boot:warning", 1, LogLvl::WARNING);
        // Only the WARNING entry appears in the download, which the size check of 2 below
        // confirms. The INFO entry is not part of it.
        h.logs.log("boot:info", 2, LogLvl::INFO);
        // The status holds two secrets, qr and firebaseToken. It also holds a 70,000-character
        // note, longer than the 65,536-unit cut applied to ordinary logged values.
        h.logs.setStatusProvider([] {
            return json::object{{"appVersion", "1.25.2"},
                                {"user", {{"qr", "1|2|p|u|12345"}, {"userId", "u"}}},
                                {"firebaseToken", "abc"},
                                {"note", std::string(70'000, 'n')}};
        });
        auto content = h.logs.downloadLogFiles();
        const QStringList l = lines(content.value());
        QCOMPARE(l.size(), 2);
        QVERIFY(l[0].endsWith(QStringLiteral(" :: WARNING :: boot:warning :: 1")));
        QVERIFY(l[1].contains(QStringLiteral(" :: INFO :: app:status :: ")));
        // The quotes appear escaped because the status object is written as JSON text inside a
        // quoted value.
        QVERIFY(l[1].contains(QStringLiteral("\\\"qr\\\":\\\"********\\\"")));
        QVERIFY(l[1].contains(QStringLiteral("\\\"firebaseToken\\\":\\\"********\\\"")));
        QVERIFY(!l[1].contains(QStringLiteral("12345")));
        // The status line is never cut.
        QVERIFY(!l[1].contains(QStringLiteral("chars)")));
        QVERIFY(l[1].contains(QString(70'000, 'n')));
        QCOMPARE(gunzip(route->data), QString::fromStdString(content.value()));
        // 0x1f 0x8b is the gzip magic number that starts every gzip stream.
        QVERIFY(route->data.startsWith("\x1f\x8b"));
        // The status line is not kept in the log itself.
        QCOMPARE(h.logs.lines().size(), std::size_t(1));
    }

    // Each expected name is the user and then the clock time with ':' and '.' turned into '-'. An
    // empty user becomes "unknown", and spaces become underscores. '/' and non-ASCII characters
    // are percent-encoded as UTF-8 bytes, as in ü → %C3%BC, while '.' stays, so the name holds no
    // '/'.
    void fileName_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("name");
        QTest::newRow("no user") << QString() << "Veltra_Control-unknown-2023-11-14T22-13-20-000Z-logs.log.gz";
        QTest::newRow("spaces") << "Anna Maria" << "Veltra_Control-Anna_Maria-2023-11-14T22-13-20-000Z-logs.log.gz";
        QTest::newRow("separators and non-ASCII are encoded")
            << QStringLiteral("../Jürgen") << "Veltra_Control-..%2FJ%C3%BCrgen-2023-11-14T22-13-20-000Z-logs.log.gz";
    }
    void fileName() {
        QFETCH(QString, user);
        QFETCH(QString, name);
        Harness h;
        auto route = std::make_shared<RecordingRoute>(RecordingRoute::Answer::Saved);
        h.logs.setSaveRoute(route);
        h.logs.setUserNameProvider([user] { return user.toStdString(); });
        // Only the name passed to the route is checked, so the result is ignored.
        h.logs.downloadLogFiles();
        QCOMPARE(route->name, name);
    }

    void saveOutcomes_data() {
        QTest::addColumn<RecordingRoute::Answer>("answer");
        QTest::addColumn<QString>("reported");
        // A successful write is reported at TRACE, a cancel at INFO and a failure at ERROR, each
        // under its own tag.
        QTest::newRow("saved") << RecordingRoute::Answer::Saved << " :: TRACE :: logs:download:blob:write :: ";
        QTest::newRow("canceled") << RecordingRoute::Answer::Canceled << " :: INFO :: logs:download:file:canceled :: ";
        QTest::newRow("failed") << RecordingRoute::Answer::Failed << " :: ERROR :: logs:download:file:error :: ";
    }
    void saveOutcomes() {
        QFETCH(RecordingRoute::Answer, answer);
        QFETCH(QString, reported);
        Harness h;
        // Debug logs are enabled so the TRACE-level success entry can show up in lines().
        h.logs.setConfig({{"enableDebugLogs", true}});
        h.logs.setSaveRoute(std::make_shared<RecordingRoute>(answer));
        auto content = h.logs.downloadLogFiles();
        // The content resolves whatever the save answer was, including a rejected one.
        QVERIFY(content.isResolved());
        QVERIFY(content.value().find("app:status") != std::string::npos);
        // Flushes first so the outcome entry, written after the route answers, is visible in
        // lines(). Exactly one line is then expected, because the status line is not kept.
        h.logs.flush();
        QCOMPARE(h.logs.lines().size(), std::size_t(1));
        QVERIFY(QString::fromStdString(h.logs.lines().back().text).contains(reported));
    }

    void contentWaitsForTheSaveRoute() {
        Harness h;
        auto route = std::make_shared<RecordingRoute>(RecordingRoute::Answer::Pending);
        h.logs.setSaveRoute(route);
        auto content = h.logs.downloadLogFiles();
        // The download stays pending for as long as the route's answer does.
        QVERIFY(content.isPending());
        route->pending.resolve();
        QVERIFY(content.isResolved());
    }

    void withoutRouteTheContentIsStillAnswered() {
        Harness h;
        // With boot logs released and no save route set, the download still answers with only the
        // status line. It also logs a blob:error entry.
        h.logs.releaseBootLogs();
        auto content = h.logs.downloadLogFiles();
        QVERIFY(content.isResolved());
        QCOMPARE(lines(content.value()).size(), 1);
        h.logs.flush();
        QVERIFY(QString::fromStdString(h.logs.lines().back().text).contains(QStringLiteral("logs:download:blob:error")));
    }

    void fileRouteWritesOrCancels() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // intoDirectory saves the file under the given name inside the directory. QTemporaryDir
        // removes it all when the test ends.
        auto route = FileLogSaveRoute::intoDirectory(dir.path());
        QVERIFY(route.save(QStringLiteral("report.log.gz"), QByteArray("bytes")).isResolved());
        QFile file(dir.filePath(QStringLiteral("report.log.gz")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("bytes"));

        // A chooser that returns an empty path counts as the user canceling, so the result is a
        // CancelError.
        FileLogSaveRoute canceled([](const QString&) { return QString(); });
        auto result = canceled.save(QStringLiteral("x"), QByteArray("y"));
        QVERIFY(result.isRejected());
        QVERIFY(isCancelError(result.error()));

        // A path inside directories that do not exist cannot be written. That is reported as a
        // failure, not a cancel.
        FileLogSaveRoute unwritable([&dir](const QString&) { return dir.filePath(QStringLiteral("missing/dir/file")); });
        auto failed = unwritable.save(QStringLiteral("x"), QByteArray("y"));
        QVERIFY(failed.isRejected());
        QVERIFY(!isCancelError(failed.error()));
    }
};

QTEST_GUILESS_MAIN(LogDownloadTest)
#include "test_log_download.moc"
