// veltra-sim: the simulated automation server and relay.
//
//   veltra-sim [--port 5947] [--relay-port N] [--control-port N] [--project ID]
//              [--installation FILE] [--seed N] [--config FILE] [--listen ADDRESS] [--quiet]
//              [--no-webrtc]
//
// Prints one line "VELTRA-SIM READY {json}" on standard output once every endpoint
// listens (addresses and a login code per user); the log goes to standard error.
#include "core/log/Log.h"
#include "core/log/Logs.h"
#include "session/protocol/WireJson.h"
#include "sim/Simulator.h"
#include "sim/peer/GstServerPeerFactory.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <iostream>

using namespace veltra;
using namespace veltra::sim;

namespace {

// "off" is accepted only when allowOff is set, and gives -1. Otherwise the value must be an
// integer from 0 to 65535, so "70000" fails. On failure the port is left untouched.
bool parsePort(const QString& text, int* port, bool allowOff) {
    if (allowOff && text == QLatin1String("off")) {
        *port = -1;
        return true;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value > 65535) return false;
    *port = value;
    return true;
}

// The deployment file: {"iceServers": [{urls, username, credential}, ...],
// "iceTransportPolicy": "all" | "relay"}. Credentials are kept for the server's peer
// and never logged.
bool readDeploymentFile(const QString& path, SimulatorOptions& options, QString* policy, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    bool ok = false;
    // The parse flag is not checked; only whether the result is a JSON record decides.
    const json::value v = wire::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), &ok);
    const json::object* o = v.if_object();
    if (!o) {
        *error = QStringLiteral("%1 is not a JSON record").arg(path);
        return false;
    }
    // Every member must be known. An iceTransportPolicy with any value other than "all" or "relay"
    // is reported as an unknown member.
    for (const auto& [key, value] : *o) {
        if (key == "iceServers") {
            if (!value.is_array()) {
                *error = QStringLiteral("%1: iceServers must be a list").arg(path);
                return false;
            }
            // The entries of the list are taken as they are, without checking each one.
            options.iceServers = value.get_array();
        } else if (key == "iceTransportPolicy" && value.is_string() &&
                   (value.get_string() == "all" || value.get_string() == "relay")) {
            *policy = QString::fromUtf8(value.get_string().data(), qsizetype(value.get_string().size()));
        } else {
            *error = QStringLiteral("%1: unknown member %2").arg(path, QString::fromUtf8(key.data(), qsizetype(key.size())));
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veltra-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated automation server and relay of Veltra Control."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Local WebSocket port (0: any, off: none)."),
                                        QStringLiteral("port"), QStringLiteral("5947"));
    const QCommandLineOption relayOption(QStringLiteral("relay-port"),
                                         QStringLiteral("Relay signaling port (0: any). No relay without it."),
                                         QStringLiteral("port"));
    const QCommandLineOption controlOption(QStringLiteral("control-port"),
                                           QStringLiteral("Control port on 127.0.0.1 (0: any). None without it."),
                                           QStringLiteral("port"));
    const QCommandLineOption projectOption(QStringLiteral("project"), QStringLiteral("Project id to serve."),
                                           QStringLiteral("id"));
    const QCommandLineOption installationOption(QStringLiteral("installation"),
                                                QStringLiteral("Installation file (default: the sample house)."),
                                                QStringLiteral("file"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the simulated behaviour."),
                                        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption configOption(QStringLiteral("config"),
                                          QStringLiteral("Deployment file (TURN servers of the server's peer)."),
                                          QStringLiteral("file"));
    const QCommandLineOption listenOption(QStringLiteral("listen"),
                                          QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                          QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption quietOption(QStringLiteral("quiet"), QStringLiteral("Log warnings and errors only."));
    const QCommandLineOption noWebrtcOption(QStringLiteral("no-webrtc"),
                                            QStringLiteral("Build no WebRTC peers: clients stay on the WebSocket."));
    parser.addOptions({portOption, relayOption, controlOption, projectOption, installationOption, seedOption,
                       configOption, listenOption, quietOption, noWebrtcOption});
    // QCommandLineParser::process exits the program itself on --help or an unknown option.
    parser.process(app);

    // Prints to standard error and yields exit code 2, which main then returns.
    const auto fail = [](const QString& message) {
        std::cerr << "veltra-sim: " << message.toStdString() << std::endl;
        return 2;
    };

    SimulatorOptions options;
    // --port always has a value (default 5947), while --relay-port and --control-port are parsed
    // only when given; otherwise the options keep their defaults.
    if (!parsePort(parser.value(portOption), &options.localPort, true)) return fail(QStringLiteral("invalid --port"));
    if (parser.isSet(relayOption) && !parsePort(parser.value(relayOption), &options.relayPort, false))
        return fail(QStringLiteral("invalid --relay-port"));
    if (parser.isSet(controlOption) && !parsePort(parser.value(controlOption), &options.controlPort, false))
        return fail(QStringLiteral("invalid --control-port"));
    bool seedOk = false;
    // A non-numeric or negative seed fails the conversion.
    options.seed = parser.value(seedOption).toULongLong(&seedOk);
    if (!seedOk) return fail(QStringLiteral("invalid --seed"));
    if (!options.listen.setAddress(parser.value(listenOption))) return fail(QStringLiteral("invalid --listen"));
    options.project = parser.value(projectOption);
    options.installationPath = parser.value(installationOption);
    // Policy stays "all" unless the deployment file sets it.
    QString policy = QStringLiteral("all");
    if (parser.isSet(configOption)) {
        QString error;
        if (!readDeploymentFile(parser.value(configOption), options, &policy, &error)) return fail(error);
    }

    // The logger is installed only after the arguments are checked, so argument errors go straight
    // to standard error. --quiet turns off debug logs.
    Logs logs;
    logs.setConfig(json::object{{"enableDebugLogs", !parser.isSet(quietOption)}});
    logs.releaseBootLogs();
    Log::setLogger(&logs);

    Simulator simulator(std::move(options));
    QString error;
    if (!simulator.start(&error)) {
        // Cleared so that Log holds no pointer to logs once it goes out of scope.
        Log::setLogger(nullptr);
        return fail(error);
    }
    // With --no-webrtc no factory is set, so no server peer is built.
    if (!parser.isSet(noWebrtcOption)) simulator.server().setPeerFactory(std::make_shared<GstServerPeerFactory>(policy));
    QObject::connect(&simulator, &Simulator::quitRequested, &app, &QCoreApplication::quit);

    // Printed only after start succeeded; std::endl flushes, so a process waiting for the line
    // sees it at once.
    std::cout << simulator.readyLine() << std::endl;
    // Runs until quitRequested quits the application, then flushes the logs before detaching the
    // logger.
    const int code = QCoreApplication::exec();
    logs.flush();
    Log::setLogger(nullptr);
    return code;
}
