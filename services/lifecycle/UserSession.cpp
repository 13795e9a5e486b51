/*
 * Owns this device's connection to a server. The connection race picks a node, its nodeReady
 * starts the login loop there, and the login answer attaches listeners, the heartbeat and the
 * peer. Reconnects from a dead heartbeat, a reconnect timer or a lost socket go through connect(),
 * which tears down the previous node through disconnect() and reset() before racing again.
 * Requests go to the active node and fail at once without one, and password checks are batched
 * behind a short debounce.
 */
#include "services/lifecycle/UserSession.h"

#include "core/Config.h"
#include "core/log/Log.h"
#include "services/lifecycle/SessionHeartbeat.h"
#include "services/lifecycle/SessionLoginLoop.h"
#include "session/SessionErrors.h"
#include "session/protocol/Commands.h"

namespace veltra {

namespace {

constexpr std::int64_t kPasswordDebounceMs = 500;

std::string str(const QString& s) { return s.toStdString(); }

// The last pause of a quick race: the wait before a scheduled reconnect.
std::int64_t lastQuickRetryDelay() {
    // Example: with quick delays [500, 2000, 5000], a scheduled reconnect waits 5000 ms and a
    // socket loss waits 500 ms. With no list, both use connectRace.retryDelay.
    const json::array& delays = CONFIG.list("connectRace.quick.retryDelays");
    return delays.empty() ? CONFIG.integer("connectRace.retryDelay") : delays.back().to_number<std::int64_t>();
}

// The first pause of a quick race.
std::int64_t firstQuickRetryDelay() {
    const json::array& delays = CONFIG.list("connectRace.quick.retryDelays");
    return delays.empty() ? CONFIG.integer("connectRace.retryDelay") : delays.front().to_number<std::int64_t>();
}

// An error answer or a text answer counts as false.
json::value passwordAnswer(const Reply& reply) {
    // A missing answer is false as well.
    if (!reply.hasAnswer() || reply.isError() || reply.data().is_string()) return false;
    return reply.data();
}

}  // namespace

// Truthiness in the style of JavaScript: zero, 0.0, an empty string and null are false, while
// every object and array, even an empty one, is true.
bool isTruthyAnswer(const json::value& answer) {
    switch (answer.kind()) {
    case json::kind::bool_: return answer.get_bool();
    case json::kind::int64: return answer.get_int64() != 0;
    case json::kind::uint64: return answer.get_uint64() != 0;
    case json::kind::double_: return answer.get_double() != 0;
    case json::kind::string: return !answer.get_string().empty();
    case json::kind::object:
    case json::kind::array: return true;
    case json::kind::null: return false;
    }
    return false;
}

// The heartbeat keeps a reference to this session, so it is created here and stopped first in the
// destructor.
UserSession::UserSession(DeviceIdentity device, QObject* parent)
    : QObject(parent), m_device(std::move(device)), m_heartbeat(std::make_unique<SessionHeartbeat>(*this)) {
    QObject::connect(&m_race, &ConnectionRace::nodeReady, this, [this](ConnectionNode* node) { loginOnNode(node); });
}

UserSession::~UserSession() {
    m_heartbeat->stop();
    stopLoginLoop();
    // Pending password checks are canceled so their callers are not left waiting.
    for (auto& waiter : m_passwordWaiters) waiter.cancel();
    detachConnectionListeners();
    m_race.reset();
}

void UserSession::setLoginCode(const QString& qr) {
    m_code = LoginCode::parse(str(qr));
    m_qr = qr;
}

void UserSession::setServerFeatures(json::object features) {
    m_features = std::move(features);
    Q_EMIT featuresChanged();
}

void UserSession::showErrorNotice(const std::string& key, const std::string& title, const std::string& text) {
    Q_EMIT errorNotice(QString::fromStdString(key), QString::fromStdString(title), QString::fromStdString(text));
}

void UserSession::recordActivity(const json::object& entry) { Q_EMIT activityRecorded(entry); }

// --- connection --------------------------------------------------------------------------------

PCancelable<void> UserSession::connect(const QString& qr, bool quick) {
    // Tearing down first removes the previous node, heartbeat, reconnect timer and login loop
    // before the race starts. An empty qr keeps the current login code.
    disconnect(false);
    if (!qr.isEmpty()) setLoginCode(qr);
    const QStringList candidates = buildCandidateList(m_candidateInput);
    return m_race.connectTo(candidates, QString::fromStdString(m_code.project), quick);
}

void UserSession::disconnect(bool endCall) {
    // Intercom calls and the push client's web-call flag belong to services that do not
    // exist yet; endCall is kept for them.
    (void)endCall;
    // The node's own disconnect runs before reset() drops the listeners and the race.
    if (ConnectionNode* node = activeNode()) node->disconnect();
    reset();
}

void UserSession::reset() {
    m_heartbeat->stop();
    m_reconnectTimer.stop();
    stopLoginLoop();
    detachConnectionListeners();
    m_race.reset();
}

// A node counts as up while either the WebSocket or the data channel is connected.
bool UserSession::isNodeUp(const ConnectionNode* node) {
    return node && (node->wsConnected() || node->webrtcConnected());
}

bool UserSession::isActiveNodeUp() const { return isNodeUp(activeNode()); }

void UserSession::startHeartbeat() { m_heartbeat->start(); }
void UserSession::stopHeartbeat() { m_heartbeat->stop(); }
bool UserSession::isHeartbeatRunning() const { return m_heartbeat->isRunning(); }

// The dead node is abandoned for a quick race on the stored code; connect() clears what the old
// login set up.
void UserSession::onHeartbeatDead() {
    const ConnectionNode* node = activeNode();
    Log::warn("session:heartbeat:dead", json::object{{"address", node ? str(node->address()) : std::string()}});
    m_heartbeat->stop();
    Q_EMIT disconnected();
    m_events.emit("disconnected", nullptr);
    connect(m_qr, true);
}

void UserSession::scheduleReconnect() { scheduleReconnectAfter(lastQuickRetryDelay()); }

void UserSession::scheduleReconnectAfterSocketLoss() { scheduleReconnectAfter(firstQuickRetryDelay()); }

void UserSession::scheduleReconnectAfter(std::int64_t delayMs) {
    // When the timer fires, a node that came back up in the meantime cancels the reconnect.
    m_reconnectTimer.start(delayMs, [this] {
        if (isActiveNodeUp()) return;
        Log::info("session:reconnect", json::object{{"quick", true}});
        reset();
        connect(m_qr, true);
    });
}

// --- requests ----------------------------------------------------------------------------------

PCancelable<Reply> UserSession::request(std::string_view cmd, const Payload& payload, ForceChannel force) {
    ConnectionNode* node = activeNode();
    if (!node) return PCancelable<Reply>::rejected(MissingConnectionError("Missing active connection!"));
    return node->sendCommand(cmd, payload, false, QStringLiteral("data"), force);
}

PCancelable<json::value> UserSession::requestData(std::string_view cmd, const Payload& payload) {
    const std::string name(cmd);
    return request(cmd, payload).then([name](const Reply& reply) -> json::value {
        // A missing answer is reported as a lost connection, and an error answer as a command
        // error naming the command.
        if (!reply.hasAnswer()) throw MissingConnectionError("No answer to " + name);
        if (reply.isError()) throw VoskCommandError(BasicError::withDetail(name, reply.message.errorText()));
        return reply.data();
    });
}

PCancelable<bool> UserSession::sendHeartbeatCommand(ConnectionNode* node, ForceChannel force,
                                                    std::int64_t timeoutMs) {
    if (!node) return PCancelable<bool>::resolved(false);
    // With the appKeepAlive feature, the configured keep-alive command is sent; otherwise the
    // features command is sent. Only whether an answer came back matters. A timeout or failure
    // becomes false.
    const std::string cmd = hasFeature("appKeepAlive") ? CONFIG.string("heartbeatCmd") : std::string(cmd::features);
    const PCancelable<Reply> sent = node->sendCommand(cmd, json::object{}, false, QStringLiteral("data"), force);
    return withTimeout(sent, timeoutMs, "Heartbeat timeout")
        .then([](const Reply& reply) { return reply.hasAnswer(); })
        .catchError([](std::exception_ptr) { return false; });
}

PCancelable<json::value> UserSession::checkLoginPassword(const QString& password) {
    if (!activeNode()) return PCancelable<json::value>::rejected(MissingConnectionError("Missing active connection!"));
    PCancelable<json::value> result;
    // Each call overwrites the pending password, so all waiters gathered before the flush resolve
    // with the answer for the last password. Example: "a" then "ab" within 500 ms send one check
    // for "ab", and both callers get its result.
    m_passwordToCheck = password;
    m_passwordWaiters.push_back(result);
    m_passwordTimer.start(kPasswordDebounceMs, [this] { flushPasswordCheck(); });
    return result;
}

void UserSession::flushPasswordCheck() {
    // The batch is taken out before the request, so checks started while it is in flight form a
    // new batch.
    auto waiters = std::move(m_passwordWaiters);
    m_passwordWaiters.clear();
    const json::object payload{{"password", str(m_passwordToCheck)}};
    m_passwordToCheck.clear();
    // A failed request rejects every waiter in the batch with the same error.
    request(cmd::checkPassword, payload).onSettled([waiters](const PCancelable<Reply>& reply) {
        for (const auto& waiter : waiters) {
            if (reply.isRejected())
                waiter.reject(reply.error());
            else
                waiter.resolve(passwordAnswer(reply.value()));
        }
    });
}

PCancelable<json::value> UserSession::writeLoginPassword(const QString& password, const QString& newPassword) {
    const json::object payload{{"password", str(password)}, {"newPassword", str(newPassword)}};
    // Password changes are sent at once, without the debounce.
    return request(cmd::writePassword, payload).then([](const Reply& reply) { return passwordAnswer(reply); });
}

}  // namespace veltra
