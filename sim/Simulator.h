#pragma once
// The whole simulator: the server with its installation, the local WebSocket endpoint,
// the relay endpoint and the control port, as the veltra-sim executable runs them and
// as tests and benchmarks run them in-process.
#include "core/Json.h"
#include "sim/installation/Installation.h"
#include "sim/server/SimServer.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace veltra::sim {

class ControlPort;
class SignalingEndpoint;

struct SimulatorOptions {
    // The installation: given in memory, else read from this file, else the sample.
    std::shared_ptr<Installation> installation;
    QString installationPath;
    // Replaces the installation's project id (and so every endpoint path and QR code).
    QString project;
    QHostAddress listen = QHostAddress::LocalHost;
    int localPort = 5947;  // -1: no local endpoint; 0: a free port
    int relayPort = -1;    // -1: no relay; 0: a free port
    int controlPort = -1;  // -1: no control port; 0: a free port (always on loopback)
    std::uint64_t seed = 1;
    json::array iceServers;  // TURN/STUN servers of the server's peer (deployment file)
};

class Simulator : public QObject {
    Q_OBJECT
public:
    // The version field of the login codes the simulator prints.
    static constexpr const char* kLoginCodeVersion = "2.0.0";

    explicit Simulator(SimulatorOptions options, QObject* parent = nullptr);
    ~Simulator() override;

    // Loads the installation and opens the endpoints; false with a reason on failure.
    bool start(QString* error = nullptr);

    SimServer& server() { return *m_server; }
    SignalingEndpoint* local() const { return m_local; }
    SignalingEndpoint* relay() const { return m_relay; }
    ControlPort* control() const { return m_control; }

    // {local, relay, control, project, users: [{name, label, qr, state, pin}]}
    json::object readyInfo() const;
    // "VELTRA-SIM READY " followed by readyInfo() as JSON.
    std::string readyLine() const;
    // The login code of a user of the installation.
    std::string loginCode(const std::string& user) const;

    // Runs one control request ({op, ...}); answers {ok: true, ...} or {ok: false, error}.
    json::object execute(const json::object& request);

    // The server goes down (serverQuitEvent to every client, endpoints closed, the
    // server leaves the relay) and comes back after downMs with the same state.
    void restart(std::int64_t downMs);
    // The server says it quits, then quitRequested is emitted after delayMs.
    void quit(std::int64_t delayMs);

Q_SIGNALS:
    void quitRequested();
    void restarted();

private:
    bool openLocal(QString* error);
    json::object dataChannelOp(const json::object& request);

    SimulatorOptions m_options;
    std::unique_ptr<SimServer> m_server;
    SignalingEndpoint* m_local = nullptr;
    SignalingEndpoint* m_relay = nullptr;
    ControlPort* m_control = nullptr;
    quint16 m_localPort = 0;
    bool m_down = false;
};

}  // namespace veltra::sim
