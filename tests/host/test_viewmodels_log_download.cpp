// "Download logs" of "Edit user" at the view-model level: the controller packs the log,
// asks the view where to save it (the view's file dialog), and writes the gzip file the
// view names, or gives up when the view cancels or the file cannot be written.
#include "core/Clock.h"
#include "core/LoginCode.h"
#include "core/events/EventBus.h"
#include "core/log/Logs.h"
#include "host/viewmodels/EditUserController.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

using namespace veltra;

namespace {

// Window bits 15+16 make zlib expect a gzip header and trailer. Failures return a marker string
// instead of aborting, so the content checks fail with readable text.
QString gunzip(const QByteArray& bytes) {
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return QStringLiteral("<inflateInit2 failed>");
    // zlib's input pointer is not const; inflate only reads through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    QByteArray out;
    char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        // Keeps what this round produced: the chunk size minus the output space inflate left
        // unused.
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    // Only Z_STREAM_END means a whole stream. A truncated or corrupt one ends the loop with
    // another status.
    return status == Z_STREAM_END ? QString::fromUtf8(out) : QStringLiteral("<not a complete gzip stream>");
}

// The user name with its space turned into an underscore, then the virtual clock's start time in
// ISO form with ':' and '.' changed to '-', then the suffix.
constexpr const char* kExpectedName = "Veltra_Control-Anna_Maria-2023-11-14T22-13-20-000Z-logs.log.gz";

// Members are built in order, clock, logs, then editor, and destroyed in reverse, so the editor
// goes before the logger it points to.
struct Harness {
    ScopedVirtualClock time{1'700'000'000'000};  // 2023-11-14T22:13:20.000Z
    Logs logs;
    EditUserController editor;

    Harness() {
        // Empty sinks keep the console quiet and keep logger failures out of the output.
        logs.setConsoleSink([](LogLvl, std::string_view, std::string_view) {});
        logs.setFailureSink([](std::string_view) {});
        logs.setUserNameProvider([] { return std::string("Anna Maria"); });
        logs.setConfig(json::object{{"enableDebugLogs", true}});
        logs.releaseBootLogs();
        editor.setLogs(&logs);
    }
    // Flushes first, so lines logged just before are searched too; any line containing the tag
    // counts.
    bool logged(std::string_view tag) {
        logs.flush();
        for (const auto& line : logs.lines())
            if (line.text.find(tag) != std::string::npos) return true;
        return false;
    }
};

}  // namespace

class TestViewModelsLogDownload : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutLoggerNothingIsOffered() {
        EditUserController editor;
        QVERIFY(!editor.canDownloadLogs());
        QSignalSpy requested(&editor, &EditUserController::logSaveRequested);
        // Without a logger, downloadLogs() asks the view nothing.
        editor.downloadLogs();
        QCOMPARE(requested.count(), 0);
    }

    // What the view answers: a path (written), nothing (cancelled), a path that cannot
    // be written (an error the dialog shows).
    void viewAnswersTheSaveDialog_data() {
        QTest::addColumn<QString>("answer");  // "save", "cancel", "unwritable"
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("loggedTag");
        QTest::newRow("saved") << "save" << true << "logs:download:blob:write";
        QTest::newRow("cancelled") << "cancel" << false << "logs:download:file:canceled";
        QTest::newRow("unwritable") << "unwritable" << false << "logs:download:file:error";
    }
    void viewAnswersTheSaveDialog() {
        QFETCH(QString, answer);
        QFETCH(bool, written);
        QFETCH(QString, loggedTag);
        Harness h;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A WARNING line with the value 42, so the written file can be checked for its formatted
        // line.
        h.logs.log("edit:user:marker", 42, LogLvl::WARNING);
        QVERIFY(h.editor.canDownloadLogs());
        QSignalSpy requested(&h.editor, &EditUserController::logSaveRequested);

        h.editor.downloadLogs();
        QCOMPARE(requested.count(), 1);
        // The request's first argument is the file name offered to the dialog.
        QCOMPARE(requested.front().front().toString(), QString::fromLatin1(kExpectedName));
        QVERIFY(h.editor.logSaveWaiting());
        QVERIFY(h.editor.logFileUrl().isLocalFile());
        QVERIFY(h.editor.logFileUrl().toLocalFile().endsWith(QLatin1String(kExpectedName)));

        // The folders under this path do not exist, so writing fails.
        const QString path = answer == "unwritable" ? dir.filePath(QStringLiteral("missing/folder/logs.gz"))
                                                    : dir.filePath(QLatin1String(kExpectedName));
        if (answer == "cancel")
            h.editor.cancelLogSave();
        else
            QCOMPARE(h.editor.saveLogFile(QUrl::fromLocalFile(path)), written);

        // Every answer, even a failed write, ends the wait.
        QVERIFY(!h.editor.logSaveWaiting());
        QCOMPARE(QFile::exists(path), written);
        QCOMPARE(h.editor.logSaveError().isEmpty(), answer != "unwritable");
        QVERIFY(h.logged(loggedTag.toStdString()));
        if (written) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // 1f 8b are the two magic bytes that begin every gzip file.
            QVERIFY(bytes.startsWith("\x1f\x8b"));
            const QString content = gunzip(bytes);
            QVERIFY2(content.contains(QStringLiteral(" :: WARNING :: edit:user:marker :: 42")), qPrintable(content));
            // The last piece after the split must hold the status line, so the file has no
            // trailing newline.
            QVERIFY(content.split(QLatin1Char('\n')).last().contains(QStringLiteral(" :: INFO :: app:status :: ")));
        }
    }

    // A second download while the first waits for the dialog replaces it: the first ends
    // as cancelled and only the second is written.
    void secondDownloadReplacesTheWaitingOne() {
        Harness h;
        QTemporaryDir dir;
        QSignalSpy requested(&h.editor, &EditUserController::logSaveRequested);
        h.editor.downloadLogs();
        h.editor.downloadLogs();
        QCOMPARE(requested.count(), 2);
        // Starting the second download ended the first as cancelled.
        QVERIFY(h.logged("logs:download:file:canceled"));
        QVERIFY(h.editor.saveLogFile(QUrl::fromLocalFile(dir.filePath(QStringLiteral("second.gz")))));
        // The second save consumed the only waiting download, so another save fails and writes
        // nothing.
        QVERIFY(!h.editor.saveLogFile(QUrl::fromLocalFile(dir.filePath(QStringLiteral("third.gz")))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("third.gz"))));
    }

    // "Verbose logs" shows the logger's setting and is applied when the dialog is saved.
    void verboseLogsFollowTheLogger() {
        Harness h;
        // Debug logs start off, so the change to TRACE below comes only from saving.
        h.logs.setConfig(json::object{{"enableDebugLogs", false}});
        EventBus bus;
        Users users{bus, DeviceIdentity{"device", "Test PC"}};
        // Both candidate sources are turned off, so adding the account starts no network lookups.
        CandidateInput offline;
        offline.cloudNetwork = false;
        offline.mdnsNetwork = false;
        users.setCandidateInput(offline);
        User* account = users.addUserNode(
            json::object{{"qrCode", LoginCode{"2.0.0", "app", "house", "admin"}.text()}, {"label", "house"}});
        h.editor.setUsers(&users);
        h.editor.setUserId(account->id());
        QCOMPARE(h.editor.property("verboseLogs").toBool(), false);

        h.editor.setProperty("verboseLogs", true);
        QVERIFY(!h.logs.config().enableDebugLogs);  // only saving applies it
        QVERIFY(h.editor.save());
        QVERIFY(h.logs.config().enableDebugLogs);
        // With debug logs on, the logger's lowest level is TRACE.
        QCOMPARE(h.logs.minLevel(), LogLvl::TRACE);

        h.editor.setProperty("verboseLogs", false);
        // reload() reads the setting back from the logger and drops the unsaved false.
        h.editor.reload();  // a dialog closed without saving
        QCOMPARE(h.editor.property("verboseLogs").toBool(), true);
    }
};

// Only a core application is created, since nothing here paints or shows windows.
QTEST_GUILESS_MAIN(TestViewModelsLogDownload)
#include "test_viewmodels_log_download.moc"
