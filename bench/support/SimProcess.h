#pragma once
// The veltra-sim executable as its own process, with its control port: benchmarks that
// measure a client must not count the simulator's work as the client's.
#include "bench/support/EventLoopWait.h"
#include "core/Json.h"
#include "sim/SimExecutable.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QStringList>
#include <QTcpSocket>

namespace veltra::bench {

struct SimProcess {
    QProcess process;
    json::object ready;
    QTcpSocket control;

    // Starts it on free loopback ports (extra: further arguments, e.g. --installation)
    // and connects to its control port once it reports ready.
    bool start(const QStringList& extra = {}) {
        if (!QFileInfo::exists(QStringLiteral(VELTRA_SIM_EXECUTABLE_PATH))) return false;
        process.start(QStringLiteral(VELTRA_SIM_EXECUTABLE_PATH),
                      QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--control-port"),
                                  QStringLiteral("0"), QStringLiteral("--quiet")} +
                          extra);
        if (!process.waitForStarted(10000) || !spinUntil([&] { return process.canReadLine(); }, 20000)) return false;
        const json::value info = parseJsonOrNull(process.readLine().trimmed().mid(17).toStdString());
        if (!info.is_object()) return false;
        ready = info.get_object();
        const QString address = QString::fromStdString(std::string(asView(ready.at("control").as_string())));
        control.connectToHost(QHostAddress::LocalHost, address.section(QLatin1Char(':'), 1).toUShort());
        return control.waitForConnected(5000);
    }
    ~SimProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    json::object ask(const json::object& request) {
        control.write(QByteArray::fromStdString(json::serialize(request)) + '\n');
        if (!spinUntil([&] { return control.canReadLine(); }, 10000)) return {};
        const json::value reply = parseJsonOrNull(control.readLine().trimmed().toStdString());
        return reply.is_object() ? reply.get_object() : json::object{};
    }
    QString localBase() const {
        const QString url = QString::fromStdString(std::string(asView(ready.at("local").as_string())));
        return url.section(QLatin1Char('/'), 0, 2);  // "ws://host:port"
    }
    QString project() const { return QString::fromStdString(std::string(asView(ready.at("project").as_string()))); }
    // The login code of a user of the installation ("" when there is none).
    QString loginCode(std::string_view user) const {
        for (const json::value& u : ready.at("users").as_array())
            if (u.at("name").as_string() == user) return QString::fromStdString(std::string(asView(u.at("qr").as_string())));
        return {};
    }
    // Runs a burst and waits until the server has finished it.
    bool burst(double rate, std::int64_t durationMs) {
        if (ask({{"op", "burst"}, {"rate", rate}, {"durationMs", durationMs}})["ok"] != json::value(true)) return false;
        return spinUntil([&] {
            const json::object s = ask({{"op", "status"}});
            return s.contains("status") && !s.at("status").at("burst").at("running").as_bool();
        }, static_cast<int>(durationMs) + 20000);
    }
};

}  // namespace veltra::bench
