/*
 * Runs each client request through a fixed chain before any handler: empty cmd, heartbeat
 * suppression, fault rules, login, PIN, then handler lookup. It then sends the answer, runs the
 * handler's after callback and flushes the component events queued while handlers ran. Component
 * changes arrive through the ComponentStore listener and go only to unlocked sessions whose user
 * sees that component. The server owns the raw session pointers in m_sessions. Closing a session
 * removes it, adds its event counters to the closed totals and defers its deletion, so the status
 * counts stay cumulative.
 */
#include "sim/server/SimServer.h"

#include "core/IsoTime.h"
#include "core/log/Log.h"
#include "session/protocol/Commands.h"

#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

namespace veltra::sim {

namespace {

// True when name is a request listed in kCommandCatalogue. handleMessage uses it to tell a
// catalogued but unhandled command from an unknown one.
bool isCatalogueRequest(std::string_view name) {
    return std::any_of(kCommandCatalogue.begin(), kCommandCatalogue.end(),
                       [name](const CommandEntry& e) { return e.request == name; });
}

// Requests served after login while the user's PIN is still owed: what the client asks
// before it shows the PIN pad, the heartbeat, and the PIN itself.
bool servedBeforePin(std::string_view c) {
    return c == cmd::login || c == cmd::ping || c == cmd::checkPassword || c == cmd::userData ||
           c == cmd::features || c == cmd::serverInfo;
}

Message eventMessage(std::string_view name, json::value data) {
    Message m;
    m.cmd = std::string(name);
    m.data = std::move(data);
    return m;
}

// Uses the catalogue's response name when responseOf knows the request. Otherwise it appends
// "Response": an uncatalogued "fooRead" is answered as "fooReadResponse".
std::string responseName(std::string_view request) {
    const std::string_view known = responseOf(request);
    return known.empty() ? std::string(request) + "Response" : std::string(known);
}

}  // namespace

// When the request data is not an object, returns a static empty object, so handlers can look up
// keys without checking the type. The reference stays valid for the whole program.
const json::object& RequestContext::payload() const {
    static const json::object empty;
    const json::object* o = request.data.if_object();
    return o ? *o : empty;
}

// Returns nullopt for a missing key or a value that is not a string, so a number 5 gives nullopt,
// not "5".
std::optional<std::string> RequestContext::text(std::string_view key) const {
    const json::value* v = payload().if_contains(key);
    if (!v || !v->is_string()) return std::nullopt;
    return std::string(asView(v->get_string()));
}

// m_features is a copy held by the server, so setFeatures changes what this server reports without
// touching the Installation's features.
SimServer::SimServer(std::shared_ptr<Installation> installation, std::uint64_t seed, QObject* parent)
    : QObject(parent), m_installation(std::move(installation)), m_features(m_installation->features) {
    m_components = std::make_unique<ComponentStore>(m_installation->components, seed);
    // The listener captures this, so every component change reaches componentChanged. EventBurst
    // is built after the store it takes by reference.
    m_components->setChangeListener(
        [this](SimComponent& component, const json::object& members) { componentChanged(component, members); });
    m_burst = std::make_unique<EventBurst>(*m_components);
    registerLoginHandlers(m_handlers);
    registerDataHandlers(m_handlers);
    registerComponentHandlers(m_handlers);
    registerStorageHandlers(m_handlers);
    registerServiceHandlers(m_handlers);
    registerPositionHandlers(m_handlers);
    registerHistoryHandlers(m_handlers);
    registerWidgetTimerHandlers(m_handlers);
    registerMatterHandlers(m_handlers);
    // Components start only after all handlers are registered and the listener is set.
    m_components->startAll();
}

SimServer::~SimServer() {
    m_burst.reset();
    // Sessions still open are deleted here at once. Closed sessions were handed to deleteLater and
    // are no longer in m_sessions.
    for (SimSession* s : m_sessions) delete s;
    m_sessions.clear();
}

bool SimServer::feature(std::string_view name) const {
    const json::value* v = m_features.if_contains(name);
    // Only a JSON true enables a feature. A missing key, the string "true" or the number 1 all
    // give false.
    return v && v->is_bool() && v->get_bool();
}

void SimServer::setFeatures(const json::object& changes) {
    // Merged key by key: keys absent from changes keep their values, and the event carries only
    // the changes, going to every unlocked session.
    for (const auto& [name, value] : changes) m_features[name] = value;
    Log::info("sim:features:change", changes);
    broadcast(eventMessage(std::string(cmd::featuresEvent), changes));
}

json::object SimServer::serverInfo() const {
    json::object info = m_installation->serverInfo;
    info["ipMap"] = json::object{{"eth0", m_listenAddress.toStdString()}};
    info["time"] = nowIso();
    info["buildTime"] = m_installation->buildTime;
    // Fills these keys with an empty string only when the installation's serverInfo lacks them,
    // and keeps any value it gives.
    for (const char* key : {"publicIp", "localJanusAddress", "remoteJanusAddress"})
        if (!info.contains(key)) info[key] = "";
    return info;
}

std::string SimServer::newToken() {
    // From the system's generator, not the seeded one: a token must not be guessable.
    char buf[65];
    // Four 64-bit draws, each written as 16 hex digits. Each snprintf writes 17 bytes, its
    // terminator being overwritten by the next draw; the last terminator lands in buf[64]. The
    // result is 64 hex characters.
    for (int i = 0; i < 4; ++i)
        std::snprintf(buf + i * 16, 17, "%016llx",
                      static_cast<unsigned long long>(QRandomGenerator::system()->generate64()));
    return std::string(buf, 64);
}

// ---------------------------------------------------------------- sessions

SimSession* SimServer::openSession(SimSession::Origin origin, SignalingLink* link) {
    // Ids come from m_nextSession, which starts at 1 and only grows, so this server never reuses
    // an id.
    auto* session = new SimSession(*this, m_nextSession++, origin, link);
    m_sessions.push_back(session);
    Log::info("sim:session:open", json::object{{"session", session->id()}, {"origin", SimSession::originName(origin)}});
    Q_EMIT sessionOpened(session->id());
    return session;
}

void SimServer::closeSession(SimSession* session) {
    const auto it = std::find(m_sessions.begin(), m_sessions.end(), session);
    // Closing a session not in the list does nothing, so a second close of the same session has no
    // effect.
    if (it == m_sessions.end()) return;
    m_sessions.erase(it);
    // Its counters join the closed totals before it leaves the list, so eventsSent() and
    // eventsDropped() never go down.
    m_closedEventsSent += session->eventsSent();
    m_closedEventsDropped += session->eventsDropped();
    session->detachLink();
    session->logout();
    Log::info("sim:session:close", json::object{{"session", session->id()}});
    Q_EMIT sessionClosed(session->id());
    // Deletion waits for the event loop, so the pointer stays usable until the caller returns.
    session->deleteLater();
}

std::vector<SimSession*> SimServer::sessions() const { return m_sessions; }

SimSession* SimServer::session(std::uint64_t id) const {
    for (SimSession* s : m_sessions)
        if (s->id() == id) return s;
    return nullptr;
}

SimSession* SimServer::sessionByDevice(std::string_view deviceId) const {
    for (SimSession* s : m_sessions)
        if (s->deviceId() == deviceId) return s;
    return nullptr;
}

// ---------------------------------------------------------------- requests

void SimServer::handleMessage(SimSession& session, const Message& request, TransportPath path) {
    // Counts every request that reaches this method, including those later refused, swallowed or
    // failed.
    ++m_requests;
    const std::string& name = request.cmd;
    if (name.empty()) {
        refuseMalformed(session, request, "no cmd", path);
        return;
    }
    // features counts as a heartbeat only while the appKeepAlive feature is off. When faults say
    // heartbeats go unanswered, they are dropped here, before logging and before any fault rule is
    // looked up.
    const bool heartbeat = name == cmd::ping || (name == cmd::features && !feature("appKeepAlive"));
    if (heartbeat && !m_faults.answersHeartbeats()) {
        Log::debug("sim:fault:heartbeat:swallow", json::object{{"session", session.id()}, {"cmd", name}});
        return;
    }
    if (name != cmd::ping)
        Log::debug("sim:request", json::object{{"session", session.id()}, {"cmd", name}, {"id", request.id},
                                               {"path", transportPathName(path)}});

    // The fault rule for this command and device, if any. A swallow rule drops the request with no
    // answer at all.
    const std::optional<FaultRule> fault = m_faults.take(name, session.deviceId());
    if (fault && fault->swallow) {
        Log::info("sim:fault:swallow", json::object{{"session", session.id()}, {"cmd", name}, {"id", request.id}});
        return;
    }

    // The last field collects the handler's optional after callback.
    RequestContext ctx{*this, session, request, path, {}};
    Answer result;
    const auto handler = m_handlers.find(name);
    // The order matters. A fault error comes first, so it can fail even login. Only login and ping
    // pass before login. A logged-in session still owing its PIN gets only the servedBeforePin
    // requests.
    if (fault && !fault->error.empty()) {
        result = Answer::fail(fault->error, fault->showMessage);
    } else if (name != cmd::login && name != cmd::ping && !session.isLoggedIn()) {
        result = Answer::fail("Login required before " + name);
    } else if (session.isLoggedIn() && !session.isUnlocked() && !servedBeforePin(name)) {
        result = Answer::fail("PIN required before " + name);
    } else if (handler != m_handlers.end()) {
        // While m_handling is above zero, componentChanged queues events instead of sending them.
        // The catch sits before the decrement, so a throwing handler still restores the count.
        ++m_handling;
        try {
            result = handler->second(ctx);
        } catch (const std::exception& e) {
            Log::error("sim:request:error", json::object{{"cmd", name}, {"error", e.what()}});
            result = Answer::fail("Internal error in " + name);
        }
        --m_handling;
    } else if (isCatalogueRequest(name)) {
        result = Answer::fail("Command not implemented yet: " + name);
    } else {
        result = Answer::fail("Unknown command: " + name);
    }

    // Events the request caused follow its answer.
    auto deferred = std::move(m_deferred);
    // The vector is moved out and then cleared, so events raised from here on (for example by
    // after) do not join this batch.
    m_deferred.clear();
    auto after = std::move(ctx.after);
    if (fault && fault->delayMs > 0) {
        Log::info("sim:fault:delay", json::object{{"session", session.id()}, {"cmd", name}, {"delayMs", fault->delayMs}});
        // QPointer drops the delayed work if the server is gone. The session is looked up again by
        // id, so one closed during the delay gets no answer, but after and the events still run.
        QPointer<SimServer> self(this);
        clock().schedule(fault->delayMs, [self, sessionId = session.id(), request, path, result = std::move(result),
                                          deferred = std::move(deferred), after = std::move(after)]() mutable {
            if (!self) return;
            if (SimSession* s = self->session(sessionId)) self->answer(*s, request, path, std::move(result));
            if (after) after();
            for (auto& [event, filter] : deferred) self->broadcast(event, filter);
        });
        return;
    }
    // The order is the answer, then the handler's after callback, then the queued component
    // events.
    answer(session, request, path, std::move(result));
    if (after) after();
    for (auto& [event, filter] : deferred) broadcast(event, filter);
}

void SimServer::answer(SimSession& session, const Message& request, TransportPath path, Answer result) {
    // Silent results and requests without an id get no reply.
    if (result.silent || !request.hasId()) return;
    if (request.cmd == cmd::appNavigationEvent) return;  // a request without an answer
    Message reply;
    reply.id = request.id;
    reply.cmd = responseName(request.cmd);
    if (!result.error.empty()) {
        reply.error = result.error;
        reply.showMessage = result.showMessage;
        Log::info("sim:answer:error", json::object{{"session", session.id()}, {"cmd", request.cmd}, {"error", result.error}});
    } else {
        reply.data = std::move(result.data);
        reply.bytes = std::move(result.bytes);
    }
    session.sendAnswer(reply, path);
}

void SimServer::refuseMalformed(SimSession& session, const Message& partial, const std::string& reason,
                                TransportPath path) {
    Log::warn("sim:request:malformed", json::object{{"session", session.id()}, {"id", partial.id},
                                                    {"cmd", partial.cmd}, {"reason", reason}});
    // A malformed request without an id is only logged.
    if (!partial.hasId()) return;
    Message reply;
    reply.id = partial.id;
    // With no cmd there is no response name, so the reply is called "error".
    reply.cmd = partial.cmd.empty() ? std::string("error") : responseName(partial.cmd);
    reply.error = "Malformed request" + (partial.cmd.empty() ? std::string() : " " + partial.cmd) + ": " + reason;
    session.sendAnswer(reply, path);
}

// ---------------------------------------------------------------- events

void SimServer::componentChanged(SimComponent& component, const json::object& members) {
    // type is "config" when the change includes a config member, otherwise "value". The members
    // are copied in afterwards and overwrite these three keys if they share a name.
    json::object data{{"component", component.id()},
                      {"type", members.contains("config") ? "config" : "value"},
                      {"timestamp", cachedIsoTime(component.changedAt())}};
    for (const auto& [key, v] : members) data[key] = v;
    Message event = eventMessage(cmd::componentEvent, std::move(data));
    const std::string id = component.id();
    auto filter = [id](const SimSession& s) { return s.sees(id); };
    // While a handler runs, the event waits in m_deferred until the request is answered.
    if (m_handling > 0)
        m_deferred.emplace_back(std::move(event), std::move(filter));
    else
        broadcast(event, filter);
}

void SimServer::broadcast(const Message& event, const std::function<bool(const SimSession&)>& filter) {
    for (SimSession* s : m_sessions)
        if (s->isUnlocked() && (!filter || filter(*s))) s->sendEvent(event);
}

int SimServer::pushEvent(const std::string& name, json::value data, const std::string& user,
                         const std::string& deviceId) {
    const Message event = eventMessage(name, std::move(data));
    int n = 0;
    for (SimSession* s : m_sessions) {
        // Unlike broadcast, this reaches logged-in sessions whose PIN is still owed. An empty user
        // or deviceId means no restriction. n counts only sends that succeeded.
        if (!s->isLoggedIn()) continue;
        if (!user.empty() && s->userName() != user) continue;
        if (!deviceId.empty() && s->deviceId() != deviceId) continue;
        if (s->sendEvent(event)) ++n;
    }
    Log::info("sim:event:push", json::object{{"cmd", name}, {"sessions", n}});
    return n;
}

int SimServer::expireUser(const std::string& name) {
    int n = 0;
    for (SimSession* s : m_sessions) {
        if (!s->isLoggedIn() || s->userName() != name) continue;
        // The event goes out before logout, because logout drops the peer and with it the data
        // channel. n counts sessions, whether or not the send succeeded.
        s->sendEvent(eventMessage(std::string(cmd::userExpiredEvent), json::object{{"id", name}}));
        s->logout();
        ++n;
    }
    Log::info("sim:user:expire", json::object{{"user", name}, {"sessions", n}});
    return n;
}

int SimServer::expireSession(const std::string& deviceId, const std::string& reason) {
    int n = 0;
    for (SimSession* s : m_sessions) {
        if (!s->isLoggedIn() || s->deviceId() != deviceId) continue;
        s->sendEvent(eventMessage(std::string(cmd::sessionExpiredEvent),
                             json::object{{"deviceId", deviceId}, {"reason", reason}}));
        s->logout();
        ++n;
    }
    Log::info("sim:session:expire", json::object{{"deviceId", deviceId}, {"sessions", n}});
    return n;
}

void SimServer::announceQuit() {
    // Only logged-in sessions are told. None is logged out or closed here.
    for (SimSession* s : m_sessions)
        if (s->isLoggedIn())
            s->sendEvent(eventMessage(std::string(cmd::serverQuitEvent), json::object{}));
    Log::info("sim:server:quit", nullptr);
}

void SimServer::sendCommandEvent(SimSession& session, const std::string& componentId, json::object command,
                                 const json::value& msgId) {
    json::object data{{"component", componentId}, {"type", "command"}, {"timestamp", nowIso()},
                      {"command", std::move(command)}};
    // msgId is included only when the caller gives a non-null one.
    if (!msgId.is_null()) data["msgId"] = msgId;
    session.sendEvent(eventMessage(std::string(cmd::componentEvent), std::move(data)));
}

std::uint64_t SimServer::eventsSent() const {
    // Closed-session totals plus the live sessions' counts.
    std::uint64_t n = m_closedEventsSent;
    for (const SimSession* s : m_sessions) n += s->eventsSent();
    return n;
}

std::uint64_t SimServer::eventsDropped() const {
    std::uint64_t n = m_closedEventsDropped;
    for (const SimSession* s : m_sessions) n += s->eventsDropped();
    return n;
}

json::object SimServer::status() const {
    json::array sessions;
    for (const SimSession* s : m_sessions) sessions.push_back(s->toJSON());
    return json::object{{"project", project()},
                        {"sessions", std::move(sessions)},
                        {"requests", m_requests},
                        {"eventsSent", eventsSent()},
                        {"eventsDropped", eventsDropped()},
                        {"components", m_components->size()},
                        {"features", m_features},
                        {"faults", m_faults.toJSON()},
                        {"burst", m_burst->toJSON()}};
}

}  // namespace veltra::sim
