/*
 * Builds and runs the simulator. start takes or loads the installation, applies any project
 * override, creates the SimServer and then opens the local, relay and control endpoints that the
 * options ask for, all of which use m_server. The control port sends every request to execute,
 * which dispatches on the op text to the server, its faults, components, burst and users, and
 * answers with okReply or errorReply records. restart and quit both announce the quit first and
 * then act from clock timers, guarded by a QPointer so that a Simulator destroyed in the meantime
 * is never touched.
 */
#include "sim/Simulator.h"

#include "core/LoginCode.h"
#include "core/log/Log.h"
#include "sim/net/ControlPort.h"
#include "sim/net/SignalingEndpoint.h"
#include "session/transport/DataChannel.h"

#include <QPointer>

namespace veltra::sim {

namespace {

// Starts from ok: true and copies each member of extra over it, so an extra key named ok would
// replace the flag.
json::object okReply(const json::object& extra = {}) {
    json::object reply{{"ok", true}};
    for (const auto& [key, value] : extra) reply[key] = value;
    return reply;
}

json::object errorReply(std::string error) { return json::object{{"ok", false}, {"error", std::move(error)}}; }

// Gives an empty string both when the key is missing and when its value is not text, so callers
// treat absent and wrongly typed members alike.
std::string textMember(const json::object& o, std::string_view key) {
    const json::value* v = o.if_contains(key);
    return v && v->is_string() ? std::string(asView(v->get_string())) : std::string();
}

// The checks run in order, so a disabled user reports disabled even when it is also inactive or
// pending; ready is reported only when none of them apply.
const char* userState(const SimUser& u) {
    if (!u.enabled) return "disabled";
    if (!u.active) return "inactive";
    if (u.deviceAuthorization == SimUser::DeviceAuthorization::Pending) return "pendingDevices";
    return "ready";
}

}  // namespace

Simulator::Simulator(SimulatorOptions options, QObject* parent) : QObject(parent), m_options(std::move(options)) {}

Simulator::~Simulator() {
    // Endpoints first: their sessions belong to the server.
    delete m_local;
    delete m_relay;
    delete m_control;
    m_server.reset();
}

// On a failed load or a bad project, m_server stays null and false is returned with the message. A
// later endpoint failure also returns false, but it leaves the server and any endpoints already
// opened in place.
bool Simulator::start(QString* error) {
    try {
        // An installation given in memory wins over the path, and an empty path falls back to the
        // sample.
        std::shared_ptr<Installation> installation = m_options.installation;
        if (!installation)
            installation = Installation::load(m_options.installationPath.isEmpty() ? Installation::samplePath()
                                                                                   : m_options.installationPath);
        if (!m_options.project.isEmpty()) {
            // Example: "my-site_1.v2" passes, "my site" fails because of the space, and any name
            // of 129 characters fails on size.
            const std::string project = m_options.project.toStdString();
            // The same rule as a project read from a file.
            if (project.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.") !=
                    std::string::npos ||
                project.size() > 128)
                throw InstallationError("--project may hold only letters, digits, \"-\", \"_\" and \".\"");
            installation->project = project;
        }
        m_server = std::make_unique<SimServer>(std::move(installation), m_options.seed);
    } catch (const BasicError& e) {
        // Only BasicError and the types derived from it become a reason here; other exceptions
        // propagate out of start.
        if (error) *error = QString::fromStdString(e.message());
        return false;
    }
    m_server->setListenAddress(m_options.listen.toString());
    m_server->setIceServers(m_options.iceServers);

    // A port of 0 binds a free port and -1 skips the endpoint entirely.
    if (m_options.localPort >= 0 && !openLocal(error)) return false;
    if (m_options.relayPort >= 0) {
        m_relay = new SignalingEndpoint(SignalingEndpoint::Mode::Relay, *m_server, this);
        if (!m_relay->listen(m_options.listen, static_cast<quint16>(m_options.relayPort), error)) return false;
    }
    if (m_options.controlPort >= 0) {
        // The lambda captures this. The ControlPort is parented to the Simulator and is deleted in
        // the destructor before the server.
        m_control = new ControlPort([this](const json::object& request) { return execute(request); }, this);
        if (!m_control->listen(static_cast<quint16>(m_options.controlPort), error)) return false;
    }
    Log::info("sim:start", [this] { return json::value(readyInfo()); });
    return true;
}

// The endpoint is created once and reused across restarts. The first listen uses the option's
// port, and the port actually bound is kept in m_localPort so that a reopen binds the same one.
// Example: localPort 0 may bind 53012, and after a restart the endpoint listens on 53012 again.
bool Simulator::openLocal(QString* error) {
    if (!m_local) m_local = new SignalingEndpoint(SignalingEndpoint::Mode::Local, *m_server, this);
    const quint16 port = m_localPort ? m_localPort : static_cast<quint16>(m_options.localPort);
    if (!m_local->listen(m_options.listen, port, error)) return false;
    m_localPort = m_local->port();
    return true;
}

std::string Simulator::loginCode(const std::string& user) const {
    // Built from the fixed version, the literal "app", the server's current project and the user
    // name, so a --project override changes every code.
    return LoginCode{kLoginCodeVersion, "app", m_server->project(), user}.text();
}

// Needs a started server. Each user's style is read with at() from the interface document's
// config.style, so the document must hold that path.
json::object Simulator::readyInfo() const {
    json::array users;
    for (const SimUser& u : m_server->installation().users)
        users.push_back(json::object{{"name", u.name},
                                     {"label", u.label},
                                     {"qr", loginCode(u.name)},
                                     {"state", userState(u)},
                                     {"pin", u.requirePassword()},
                                     {"style", u.interface->document.at("config").at("style")}});
    json::object info{{"project", m_server->project()}};
    // local is null both when there is no endpoint and while it is closed during a restart,
    // whereas relay is listed whenever it exists.
    info["local"] = m_local && m_local->isListening() ? json::value(m_local->url().toStdString()) : json::value(nullptr);
    info["relay"] = m_relay ? json::value(m_relay->url().toStdString()) : json::value(nullptr);
    info["control"] = m_control ? json::value(QStringLiteral("127.0.0.1:%1").arg(m_control->port()).toStdString())
                                : json::value(nullptr);
    info["users"] = std::move(users);
    return info;
}

std::string Simulator::readyLine() const { return "VELTRA-SIM READY " + json::serialize(readyInfo()); }

// Calls made while down are ignored. Fifty ms after the quit notice the local endpoint closes and
// the relay reports the server as gone. downMs later the local endpoint reopens on the same port,
// the relay reconnects, m_down clears and restarted is emitted. Example: downMs 2000 gives an
// outage of about 2050 ms.
void Simulator::restart(std::int64_t downMs) {
    if (m_down) return;
    m_down = true;
    m_server->announceQuit();
    Log::info("sim:restart", json::object{{"downMs", downMs}});
    // Let the quit notice leave before the sockets close.
    QPointer<Simulator> self(this);
    clock().schedule(50, [self, downMs] {
        if (!self) return;
        if (self->m_local) self->m_local->close();
        if (self->m_relay) self->m_relay->setServerConnected(false);
        clock().schedule(downMs, [self] {
            if (!self) return;
            QString error;
            // A failed reopen is only logged; the restart still completes and restarted is still
            // emitted.
            if (self->m_local && !self->openLocal(&error))
                Log::error("sim:restart:listen:failed", json::object{{"error", error.toStdString()}});
            if (self->m_relay) self->m_relay->setServerConnected(true);
            self->m_down = false;
            Log::info("sim:restart:ready", nullptr);
            Q_EMIT self->restarted();
        });
    });
}

// Each call announces the quit and schedules its own quitRequested; nothing is shut down here.
void Simulator::quit(std::int64_t delayMs) {
    m_server->announceQuit();
    QPointer<Simulator> self(this);
    clock().schedule(delayMs, [self] {
        if (self) Q_EMIT self->quitRequested();
    });
}

// An empty deviceId applies the action to every session. Sessions without a data channel are
// skipped and not counted, and the reply's sessions is the number that were changed.
json::object Simulator::dataChannelOp(const json::object& request) {
    const std::string action = textMember(request, "action");
    const std::string deviceId = textMember(request, "deviceId");
    if (action != "stall" && action != "resume" && action != "close")
        return errorReply("action must be stall, resume or close");
    int n = 0;
    for (SimSession* s : m_server->sessions()) {
        if (!deviceId.empty() && s->deviceId() != deviceId) continue;
        if (!s->dataChannel()) continue;
        if (action == "close")
            s->closeDataChannel();
        else
            s->setDataChannelStalled(action == "stall");
        ++n;
    }
    Log::info("sim:fault:datachannel", json::object{{"action", action}, {"sessions", n}});
    return okReply({{"sessions", n}});
}

// Ops are matched by exact text. Each branch checks its members before it touches the server and
// returns at once.
json::object Simulator::execute(const json::object& request) {
    const std::string op = textMember(request, "op");
    SimServer& server = *m_server;
    const json::value* data = request.if_contains("data");

    if (op == "status") {
        json::object status = server.status();
        status["relayServerConnected"] = m_relay ? json::value(m_relay->serverConnected()) : json::value(nullptr);
        return okReply({{"status", std::move(status)}});
    }
    if (op == "push") {
        const std::string name = textMember(request, "cmd");
        if (name.empty()) return errorReply("push needs a cmd");
        // data defaults to an empty record, and an empty user or deviceId is passed on unchanged;
        // pushEvent's result is answered as sessions.
        const int n = server.pushEvent(name, data ? *data : json::value(json::object{}), textMember(request, "user"),
                                       textMember(request, "deviceId"));
        return okReply({{"sessions", n}});
    }
    if (op == "features") {
        const json::value* features = request.if_contains("features");
        if (!features || !features->is_object()) return errorReply("features needs a record of named booleans");
        // Every value is checked before setFeatures, so a single non-boolean rejects the whole
        // record and nothing is applied.
        for (const auto& [name, value] : features->get_object())
            if (!value.is_bool()) return errorReply("feature " + std::string(name) + " must be true or false");
        server.setFeatures(features->get_object());
        return okReply({{"features", server.features()}});
    }
    if (op == "fault") {
        std::string reason;
        auto rule = FaultRule::fromJson(request, &reason);
        if (!rule) return errorReply(reason);
        return okReply({{"id", server.faults().add(std::move(*rule))}});
    }
    if (op == "removeFault") {
        const json::value* id = request.if_contains("id");
        if (!id || !id->is_number()) return errorReply("removeFault needs an id");
        // The id is truncated to int, so 2.7 removes fault 2.
        return server.faults().remove(static_cast<int>(id->to_number<double>())) ? okReply() : errorReply("no such fault");
    }
    if (op == "clearFaults") {
        server.faults().clear();
        // Clearing the faults also releases every data-channel stall.
        for (SimSession* s : server.sessions()) s->setDataChannelStalled(false);
        return okReply();
    }
    if (op == "heartbeat") {
        const json::value* answer = request.if_contains("answer");
        if (!answer || !answer->is_bool()) return errorReply("heartbeat needs answer: true or false");
        server.faults().setAnswersHeartbeats(answer->get_bool());
        return okReply();
    }
    if (op == "dataChannel") return dataChannelOp(request);
    if (op == "relay") {
        const json::value* connected = request.if_contains("connected");
        // The relay check comes first, so without a relay the error names that even when connected
        // is malformed.
        if (!m_relay) return errorReply("the simulator runs without a relay (--relay-port)");
        if (!connected || !connected->is_bool()) return errorReply("relay needs connected: true or false");
        m_relay->setServerConnected(connected->get_bool());
        return okReply({{"connected", m_relay->serverConnected()}});
    }
    if (op == "expireUser") {
        const std::string user = textMember(request, "user");
        if (user.empty()) return errorReply("expireUser needs a user");
        return okReply({{"sessions", server.expireUser(user)}});
    }
    if (op == "expireSession") {
        const std::string deviceId = textMember(request, "deviceId");
        if (deviceId.empty()) return errorReply("expireSession needs a deviceId");
        return okReply({{"sessions", server.expireSession(deviceId, textMember(request, "reason"))}});
    }
    if (op == "authorizeDevice" || op == "user") {
        // The user op names the user by name, while authorizeDevice names it by user.
        SimUser* user = server.installation().user(textMember(request, op == "user" ? "name" : "user"));
        if (!user) return errorReply("unknown user");
        if (op == "authorizeDevice") {
            const std::string deviceId = textMember(request, "deviceId");
            if (deviceId.empty()) return errorReply("authorizeDevice needs a deviceId");
            // Authorizing a device adds its id and leaves deviceAuthorization unchanged.
            user->grantedDevices.insert(deviceId);
            return okReply();
        }
        // enabled and active are each optional. A non-boolean ends the request with an error, but
        // an enabled value already applied stays applied.
        for (const char* key : {"enabled", "active"})
            if (const json::value* v = request.if_contains(key)) {
                if (!v->is_bool()) return errorReply(std::string(key) + " must be true or false");
                (std::string_view(key) == "enabled" ? user->enabled : user->active) = v->get_bool();
            }
        // This is checked after enabled and active, so an invalid value still leaves those two
        // updated.
        if (const json::value* v = request.if_contains("deviceAuthorization")) {
            if (textIs(*v, "granted"))
                user->deviceAuthorization = SimUser::DeviceAuthorization::Granted;
            else if (textIs(*v, "pending"))
                user->deviceAuthorization = SimUser::DeviceAuthorization::Pending;
            else
                return errorReply("deviceAuthorization must be granted or pending");
        }
        return okReply({{"state", userState(*user)}});
    }
    if (op == "write") {
        const std::string id = textMember(request, "component");
        json::object state;
        // value and config are passed as given. The write is refused when neither is present or
        // component is empty, and any text returned by write becomes the error.
        if (const json::value* v = request.if_contains("value")) state["value"] = *v;
        if (const json::value* v = request.if_contains("config")) state["config"] = *v;
        if (id.empty() || state.empty()) return errorReply("write needs a component and a value or config");
        const std::string error = server.components().write(id, state);
        return error.empty() ? okReply() : errorReply(error);
    }
    if (op == "read") {
        const SimComponent* c = server.components().find(textMember(request, "component"));
        if (!c) return errorReply("unknown component");
        return okReply({{"state", c->stateRecord()}});
    }
    if (op == "burst") {
        const json::value* rate = request.if_contains("rate");
        const json::value* duration = request.if_contains("durationMs");
        if (!rate || !rate->is_number() || !duration || !duration->is_number())
            return errorReply("burst needs rate and durationMs");
        std::vector<std::string> ids;
        // A missing or non-array components list and any non-text entries are ignored, and the
        // resulting list, which may be empty, goes to burst().start as it is.
        if (const json::value* list = request.if_contains("components"); list && list->is_array())
            for (const json::value& id : list->get_array())
                if (id.is_string()) ids.emplace_back(asView(id.get_string()));
        std::string reason;
        // durationMs is truncated to whole milliseconds.
        if (!server.burst().start(rate->to_number<double>(), static_cast<std::int64_t>(duration->to_number<double>()),
                                  ids, &reason))
            return errorReply(reason);
        return okReply();
    }
    if (op == "stopBurst") {
        server.burst().stop();
        return okReply({{"burst", server.burst().toJSON()}});
    }
    if (op == "quit" || op == "restart") {
        const json::value* ms = request.if_contains(op == "quit" ? "delayMs" : "downMs");
        // quit waits 200 ms and restart stays down 2000 ms by default, and a non-number counts as
        // missing. Example: downMs 90000 is allowed and 3600001 is rejected.
        const std::int64_t delay = ms && ms->is_number() ? static_cast<std::int64_t>(ms->to_number<double>())
                                                         : (op == "quit" ? 200 : 2000);
        if (delay < 0 || delay > 3'600'000) return errorReply("the delay must be between 0 and 3600000 ms");
        if (op == "quit")
            quit(delay);
        else
            restart(delay);
        return okReply();
    }
    return errorReply(op.empty() ? "a request needs an op" : "unknown op " + op);
}

}  // namespace veltra::sim
