#pragma once
// A network namespace of the test's own, joined to this one by a veth pair with private
// addresses of the test's choosing (10.213.N.1 here, 10.213.N.2 inside), for UDP TURN
// tests: a TURN server bound to 127.0.0.1 cannot serve libnice over UDP, one inside the
// namespace can. Nothing is routed beyond the pair: the namespace has no other link and
// no default route. Needs the right to run `ip netns add` (root); create() says why not
// otherwise. Removed (with its veth) when the object dies.
//
// Header-only and without Q_OBJECT.
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace veltra::test {

class TestNetns {
public:
    TestNetns() {
        const qint64 pid = QCoreApplication::applicationPid();
        m_name = QStringLiteral("vlt%1").arg(pid);
        m_hostLink = QStringLiteral("vlth%1").arg(pid % 100000);
        m_innerLink = QStringLiteral("vltn%1").arg(pid % 100000);
        const int subnet = int(pid % 200) + 20;
        m_hostAddress = QStringLiteral("10.213.%1.1").arg(subnet);
        m_innerAddress = QStringLiteral("10.213.%1.2").arg(subnet);
    }
    ~TestNetns() { remove(); }
    TestNetns(const TestNetns&) = delete;
    TestNetns& operator=(const TestNetns&) = delete;

    // Creates the namespace and the pair; false with the reason when it cannot.
    bool create(QString* why) {
        if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty()) {
            *why = QStringLiteral("the `ip` tool (iproute2) is missing");
            return false;
        }
        remove();
        QString output;
        if (!run({"netns", "add", m_name}, &output)) {
            *why = QStringLiteral("`ip netns add` is not permitted here (needs root): ") + output.trimmed();
            return false;
        }
        m_created = true;
        const QString hostCidr = m_hostAddress + QStringLiteral("/30");
        const QString innerCidr = m_innerAddress + QStringLiteral("/30");
        const bool ok = run({"link", "add", m_hostLink, "type", "veth", "peer", "name", m_innerLink}, &output) &&
                        run({"link", "set", m_innerLink, "netns", m_name}, &output) &&
                        run({"addr", "add", hostCidr, "dev", m_hostLink}, &output) &&
                        run({"link", "set", m_hostLink, "up"}, &output) &&
                        run({"netns", "exec", m_name, "ip", "addr", "add", innerCidr, "dev", m_innerLink}, &output) &&
                        run({"netns", "exec", m_name, "ip", "link", "set", m_innerLink, "up"}, &output) &&
                        run({"netns", "exec", m_name, "ip", "link", "set", "lo", "up"}, &output);
        if (!ok) {
            *why = QStringLiteral("setting up the veth pair failed: ") + output.trimmed();
            remove();
        }
        return ok;
    }

    void remove() {
        if (!m_created) return;
        QString ignored;
        run({"link", "del", m_hostLink}, &ignored);  // also removes the inner end
        run({"netns", "del", m_name}, &ignored);
        m_created = false;
    }

    const QString& name() const { return m_name; }
    const QString& hostAddress() const { return m_hostAddress; }
    const QString& innerAddress() const { return m_innerAddress; }
    // The prefix that runs a program inside the namespace.
    QStringList execPrefix() const { return {QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), m_name}; }

private:
    static bool run(const QStringList& args, QString* output) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("ip"), args);
        if (!p.waitForFinished(5000)) return false;
        *output = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    static bool run(std::initializer_list<QString> args, QString* output) { return run(QStringList(args), output); }

    QString m_name;
    QString m_hostLink;
    QString m_innerLink;
    QString m_hostAddress;
    QString m_innerAddress;
    bool m_created = false;
};

}  // namespace veltra::test
