#pragma once
// A coturn TURN server for WebRTC tests and benchmarks: long-term credentials with a user
// chosen by the test, listening on one address and relaying on the same one, logging to
// a file in a temporary folder, stopped (and its allocations gone) when the object dies.
//
// On loopback it serves TURN over TCP (libnice's UDP TURN cannot reach a server on
// 127.0.0.1). For UDP, run it inside a network namespace of the test's own
// (TestNetns.h) through `prefix` ("ip netns exec NAME").
//
// Header-only and without Q_OBJECT, so tests and benchmarks can include it.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <memory>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace veltra::test {

class TurnServer {
public:
    struct Options {
        QString address = QStringLiteral("127.0.0.1");
        quint16 port = 0;  // 0: a free one
        QString user = QStringLiteral("veltra-test");
        // Characters that must be percent-encoded in a TURN URI.
        QString password = QStringLiteral("s3cr@t/p%ss+w#rd");
        QString realm = QStringLiteral("veltra.test");
        QStringList prefix;  // e.g. {"ip", "netns", "exec", "ns"}
    };

    TurnServer() = default;
    ~TurnServer() { stop(); }
    TurnServer(const TurnServer&) = delete;
    TurnServer& operator=(const TurnServer&) = delete;

    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("turnserver")).isEmpty(); }

    // A TCP and UDP port on 127.0.0.1 that nothing uses right now.
    static quint16 freeLoopbackPort() {
        for (int attempt = 0; attempt < 20; ++attempt) {
            QTcpServer tcp;
            if (!tcp.listen(QHostAddress::LocalHost, 0)) continue;
            QUdpSocket udp;
            if (udp.bind(QHostAddress::LocalHost, tcp.serverPort())) return tcp.serverPort();
        }
        return 0;
    }

    // Starts coturn and waits until it accepts TCP connections (at most 5 s).
    bool start(Options options) {
        stop();
        m_options = std::move(options);
        if (m_options.port == 0) m_options.port = freeLoopbackPort();
        if (!m_dir) m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid() || m_options.port == 0) return false;
        m_process = std::make_unique<QProcess>();
#ifdef Q_OS_LINUX
        // A test that crashes takes its TURN server with it.
        m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setStandardOutputFile(m_dir->filePath(QStringLiteral("stdout.log")), QIODevice::Append);
        QStringList args = m_options.prefix;
        args << QStringLiteral("turnserver") << QStringLiteral("-n") << QStringLiteral("-v") << QStringLiteral("--no-cli")
             << QStringLiteral("--no-tls") << QStringLiteral("--no-dtls")
             << QStringLiteral("--listening-ip") << m_options.address << QStringLiteral("--relay-ip")
             << m_options.address << QStringLiteral("--listening-port") << QString::number(m_options.port)
             << QStringLiteral("--min-port") << QStringLiteral("20000") << QStringLiteral("--max-port")
             << QStringLiteral("59999") << QStringLiteral("--lt-cred-mech") << QStringLiteral("--user")
             << m_options.user + QLatin1Char(':') + m_options.password << QStringLiteral("--realm") << m_options.realm
             << QStringLiteral("--fingerprint") << QStringLiteral("--allow-loopback-peers")
             << QStringLiteral("--no-multicast-peers") << QStringLiteral("--log-file") << logPath()
             << QStringLiteral("--simple-log") << QStringLiteral("--no-stdout-log") << QStringLiteral("--pidfile")
             << m_dir->filePath(QStringLiteral("turnserver.pid")) << QStringLiteral("--db")
             << m_dir->filePath(QStringLiteral("turndb"));
        const QString program = args.takeFirst();
        m_process->start(program, args);
        if (!m_process->waitForStarted(3000)) return false;
        if (!m_options.prefix.isEmpty()) return waitForLog();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress(m_options.address), m_options.port);
            if (probe.waitForConnected(200)) {
                probe.disconnectFromHost();
                return true;
            }
            if (m_process->state() != QProcess::Running) return false;
            QThread::msleep(20);
        }
        return false;
    }

    void stop() {
        if (!m_process) return;
        if (m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(3000)) {
                m_process->kill();
                m_process->waitForFinished(3000);
            }
        }
        m_process.reset();
    }

    bool isRunning() const { return m_process && m_process->state() == QProcess::Running; }
    quint16 port() const { return m_options.port; }
    const Options& options() const { return m_options; }
    QString logPath() const { return m_dir ? m_dir->filePath(QStringLiteral("turnserver.log")) : QString(); }
    QString log() const {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // "turn:{address}:{port}?transport={transport}".
    QString url(const QString& transport = QStringLiteral("tcp")) const {
        return QStringLiteral("turn:%1:%2?transport=%3").arg(m_options.address).arg(m_options.port).arg(transport);
    }

private:
    // Inside a namespace the server is not reachable from here until routing is up: wait
    // for its log to say it listens.
    bool waitForLog() {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            const QString text = log();
            if (text.contains(QLatin1String("Total General servers")) || text.contains(QLatin1String("IPv4. TCP listener")))
                return true;
            if (m_process->state() != QProcess::Running) return false;
            QThread::msleep(20);
        }
        return false;
    }

    Options m_options;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
};

}  // namespace veltra::test
