// The built program as a user starts it: exit statuses and diagnostics of a failed
// start, the command line, the offscreen screenshot, and a clean quit on SIGTERM.
#include "app/VeltraExecutable.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <sys/types.h>
#endif

namespace {

// When the environment variable VELTRA_EXECUTABLE is set, it overrides the path compiled in
// through VELTRA_EXECUTABLE_PATH. Every test that starts the program gets its path from here.
QString executable() { return qEnvironmentVariable("VELTRA_EXECUTABLE", QStringLiteral(VELTRA_EXECUTABLE_PATH)); }

// Holds the outcome of one run. The defaults -1 and CrashExit stay when the program did not finish
// in time, so such a run fails any check for a normal exit.
struct Run {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
    QString err;
};

Run run(const QStringList& arguments, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(executable(), arguments);
    Run result;
    // A run still going after 60 seconds is killed and reported with a marker in err instead of
    // its output. A hung program therefore fails the test rather than blocking it.
    if (!process.waitForFinished(60'000)) {
        process.kill();
        // Waits for the killed process to end before the QProcess goes out of scope.
        process.waitForFinished();
        result.err = QStringLiteral("<did not finish>");
        return result;
    }
    result.exitCode = process.exitCode();
    result.status = process.exitStatus();
    // Both streams are read only after the process has finished, so they hold everything it wrote.
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// Empty pieces are dropped, so a trailing newline adds no line: "one error\n" counts as one line,
// which the one-line checks below rely on.
QStringList lines(const QString& text) { return text.split(u'\n', Qt::SkipEmptyParts); }

// Whether the process has installed its own handler for signalNumber (Linux only; elsewhere a
// short wait stands in).
bool catchesSignal(qint64 pid, int signalNumber) {
    // Where the status file cannot be opened, as on systems without /proc, it waits 1.5 seconds
    // and reports the handler as present.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        QTest::qWait(1500);
        return true;
    }
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    // Without a SigCgt line it reports not caught, so the caller keeps polling until its timeout.
    return false;
}

}  // namespace

class TestHostProcess : public QObject {
    Q_OBJECT

private:
    // One temporary directory serves the whole test case and holds every deployment file and
    // screenshot. It is removed when the object is destroyed.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() {
        // Fails once at the start, naming the path, instead of letting every test fail on a
        // process that never starts.
        QVERIFY2(QFile::exists(executable()), qPrintable(executable() + " is not built"));
        QVERIFY(m_dir.isValid());
    }

    void contextFailureExits101() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This variable makes the program fail while creating its application context. The test
        // expects a normal exit with code 101 and exactly one line on stderr.
        env.insert(QStringLiteral("VELTRA_TEST_FAIL_APPLICATION_CONTEXT"), QStringLiteral("1"));
        const Run result = run({}, env);
        QCOMPARE(result.status, QProcess::NormalExit);
        QCOMPARE(result.exitCode, 101);
        QCOMPARE(lines(result.err).size(), 1);
        QVERIFY2(result.err.contains(u"the generated application context failed during creation"),
                 qPrintable(result.err));
    }

    void refusedDeploymentFile_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");  // null = no file
        QTest::newRow("missing") << "missing.json" << QByteArray();
        QTest::newRow("not JSON") << "broken.json" << QByteArray("{\"heartbeat\": ");
        QTest::newRow("not an object") << "list.json" << QByteArray("[1, 2]");
        QTest::newRow("unknown key") << "unknown.json" << QByteArray(R"({"noSuchConstant": 1})");
    }
    void refusedDeploymentFile() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(fileName);
        // A null QByteArray, as in the "missing" row, writes no file. An empty but non-null one
        // would still create an empty file.
        if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QString shot = m_dir.filePath(fileName + ".png");
        // A screenshot path is passed too, so the test can prove the program stopped before
        // drawing. The expected result is exit code 2, one stderr line naming the file, nothing on
        // stdout and no PNG.
        const Run result = run({"--config", path, "--screenshot", shot});
        QCOMPARE(result.status, QProcess::NormalExit);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(lines(result.err).size(), 1);
        QVERIFY2(result.err.contains(path), qPrintable(result.err));
        QVERIFY(result.out.isEmpty());
        QVERIFY(!QFile::exists(shot));
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("outContains");
        QTest::addColumn<QString>("errContains");
        QTest::newRow("version") << QStringList{"--version"} << 0 << "Veltra Control 1.25.2" << "";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--screenshot <FILE>" << "";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << "" << "frobnicate";
        QTest::newRow("missing value") << QStringList{"--config"} << 2 << "" << "config";
        QTest::newRow("stray argument") << QStringList{"extra"} << 2 << "" << "extra";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, outContains);
        QFETCH(QString, errContains);
        // The exit status is not compared here, only the code. An empty outContains or errContains
        // checks nothing, since every string contains the empty string.
        const Run result = run(arguments);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.out.contains(outContains), qPrintable(result.out));
        QVERIFY2(result.err.contains(errContains), qPrintable(result.err));
    }

    void screenshotOfTheFirstPage() {
        const QString shot = m_dir.filePath("first-page.png");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The screenshot must therefore come out with no platform chosen by the caller's
        // environment.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));  // the program goes offscreen by itself
        const Run result = run({"--screenshot", shot, "--tmp", "--qr", "1|2|3|4|00000"}, env);
        QCOMPARE(result.status, QProcess::NormalExit);
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        // On success, stdout holds exactly the path that was written.
        QCOMPARE(result.out.trimmed(), shot);

        const QImage image(shot);
        QCOMPARE(image.size(), QSize(528, 1000));
        QSet<QRgb> colours;
        int backgroundPixels = 0;
        // The page's own colour (the theme's background) shows at the bottom corner.
        const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
        // A grey level below 48 of 255 counts as dark. On failure the message shows the pixel in
        // hex.
        QVERIFY2(qGray(background) < 48, qPrintable(QString::number(background, 16)));
        // Stepping by 2 in both directions samples a quarter of the image: 264 × 500 = 132000
        // pixels.
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QRgb pixel = image.pixel(x, y);
                colours.insert(pixel);
                if (pixel == background) ++backgroundPixels;
            }
        // The dark page with a drawn logo and text on it.
        QVERIFY2(colours.size() > 50, qPrintable(QString::number(colours.size())));
        // 528 × 1000 / 4 / 2 = 66000, so the background must fill more than half of the sampled
        // pixels.
        QVERIFY(backgroundPixels > image.width() * image.height() / 4 / 2);
    }

    void screenshotThatCannotBeWritten() {
        // The folder does not exist, so writing fails. The program must then exit with 1, not the
        // 2 used for refused input, and name the path on stderr.
        const QString shot = m_dir.filePath("no/such/folder/shot.png");
        const Run result = run({"--screenshot", shot});
        QCOMPARE(result.status, QProcess::NormalExit);
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(shot), qPrintable(result.err));
    }

    void signalsQuitThroughTheNormalPath_data() {
        QTest::addColumn<int>("signalNumber");
#if defined(Q_OS_UNIX)
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
#endif
    }
    void signalsQuitThroughTheNormalPath() {
#if defined(Q_OS_UNIX)
        QFETCH(int, signalNumber);
        QProcess process;
        process.start(executable(), {});
        QVERIFY(process.waitForStarted());
        // A signal sent before the program installs its handler would end it by the default
        // action, which counts as a crash. So the test polls for up to 20 seconds until the
        // handler shows up.
        QVERIFY(QTest::qWaitFor([&] { return catchesSignal(process.processId(), signalNumber); }, 20'000));
        QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
        QVERIFY(process.waitForFinished(20'000));
        // A normal exit with code 0 shows the signal led to the program's ordinary quit.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
#else
        QSKIP("Unix signals");
#endif
    }
};

QTEST_MAIN(TestHostProcess)
#include "test_host_process.moc"
