// The login on the node that won the race, and what the session does with its answer.
#include "core/Config.h"
#include "core/log/Log.h"
#include "services/lifecycle/SessionLoginLoop.h"
#include "services/lifecycle/UserSession.h"
#include "session/SessionErrors.h"
#include "session/protocol/Commands.h"

#include <algorithm>

namespace veltra {

namespace {

// The first pause between login attempts; each failure doubles it.
constexpr std::int64_t kFirstRetryPause = 1000;
// An attempt that starts near the end of the loop still gets this long for its answer.
constexpr std::int64_t kShortestAttempt = 1000;

std::string str(const QString& s) { return s.toStdString(); }

// True only for a real JSON true; a missing key, a string or a number all read as false.
bool member(const json::object* o, std::string_view key) {
    const json::value* v = o ? o->if_contains(key) : nullptr;
    return v && v->is_bool() && v->get_bool();
}

}  // namespace

// The login request body: the device identity plus the username from the parsed login code.
json::object UserSession::loginPayload() const {
    return json::object{{"deviceId", m_device.deviceId},   {"deviceName", m_device.deviceName},
                        {"username", m_code.user},        {"platform", m_device.platform},
                        {"version", m_device.version},    {"userAgent", m_device.userAgent},
                        {"capabilities", json::array{"sipCallEndedPush"}}};
}

// Callbacks carry the generation of their loop. Once stopLoginLoop raises the generation or a new
// loop replaces it, this returns null and the callback stops.
UserSession::LoginLoop* UserSession::currentLoginLoop(std::uint64_t generation) const {
    return m_loginLoop && m_loginLoop->generation == generation ? m_loginLoop.get() : nullptr;
}

// Destroying the loop disconnects its reconnect hook and cancels the pending login; the raised
// generation turns away its timer callbacks.
void UserSession::stopLoginLoop() {
    ++m_loginGeneration;
    m_loginLoop.reset();
}

// Any earlier loop is stopped first, and the generic error listener is attached before the first
// login goes out.
void UserSession::loginOnNode(ConnectionNode* node) {
    stopLoginLoop();
    Q_EMIT connected(node);
    m_events.emit("connected", json::object{{"address", str(node->address())}});
    attachGenericErrorListener(node);

    auto loop = std::make_unique<LoginLoop>();
    loop->generation = m_loginGeneration;
    loop->node = node;
    loop->startedAt = clock().monotonicMs();
    loop->pause = kFirstRetryPause;
    m_loginLoop = std::move(loop);
    sendLogin(m_loginGeneration);
}

void UserSession::sendLogin(std::uint64_t generation) {
    LoginLoop* loop = currentLoginLoop(generation);
    if (!loop) return;
    ConnectionNode* node = loop->node;
    if (!node) {
        stopLoginLoop();
        return;
    }
    // m_accountActive is optional; when it is set and returns false, the loop ends without sending
    // a login.
    if (m_accountActive && !m_accountActive()) {
        Log::info("user:session:login:canceled", json::object{{"address", str(node->address())}});
        stopLoginLoop();
        return;
    }
    if (loop->attempt == 0)
        Log::info("user:session:login", json::object{{"address", str(node->address())}});
    else
        Log::info("user:session:login:retry", json::object{{"address", str(node->address())}, {"attempt", loop->attempt}});

    // The server coming back during the attempt starts the login over.
    QObject::disconnect(loop->restartOnReconnect);
    // The previous attempt's hook was removed just above, so one server reconnect restarts the
    // login once, not once per attempt.
    loop->restartOnReconnect =
        QObject::connect(node, &ConnectionNode::serverReconnect, this, [this, generation, node = QPointer(node)] {
            if (currentLoginLoop(generation) && node) loginOnNode(node);
        });

    // Each attempt gets what is left of the connectRace.retryDelay budget, but at least
    // kShortestAttempt. With a 10000 ms budget and 9500 ms gone, the attempt still waits 1000 ms.
    const std::int64_t limit = CONFIG.integer("connectRace.retryDelay");
    const std::int64_t left = limit - (clock().monotonicMs() - loop->startedAt);
    const PCancelable<Reply> reply = withTimeout(node->sendCommand(cmd::login, loginPayload()),
                                                 std::max(left, kShortestAttempt), "Login timeout");
    loop->pending = reply;
    reply.onSettled([this, generation](const PCancelable<Reply>& settled) { onLoginSettled(generation, settled); });
}

void UserSession::onLoginSettled(std::uint64_t generation, const PCancelable<Reply>& reply) {
    LoginLoop* loop = currentLoginLoop(generation);
    if (!loop) return;
    QObject::disconnect(loop->restartOnReconnect);
    loop->pending.reset();
    ConnectionNode* node = loop->node;

    std::string failure;
    if (reply.isRejected()) {
        // A cancelled login ends the loop quietly, with no retry and no report.
        if (isCancelError(reply.error())) {
            stopLoginLoop();
            return;
        }
        failure = errorMessage(reply.error());
    } else if (!reply.value().hasAnswer()) {
        failure = "No answer to login";
    }
    if (!failure.empty()) {
        const std::int64_t elapsed = clock().monotonicMs() - loop->startedAt;
        // Retries only while the node is up and the next pause still fits the budget. With 10000
        // ms: failures at 1200 and 3300 ms retry after 1000 and 2000 ms. A failure at 6400 ms with
        // a 4000 ms pause gives 10400, so the loop gives up and reports the login unanswered.
        if (isNodeUp(node) && elapsed + loop->pause < CONFIG.integer("connectRace.retryDelay")) {
            Log::warn("user:session:should:retry",
                      json::object{{"address", str(node->address())}, {"error", failure}, {"pause", loop->pause}});
            ++loop->attempt;
            loop->retry.start(loop->pause, [this, generation] { sendLogin(generation); });
            loop->pause *= 2;
            return;
        }
        stopLoginLoop();
        loginUnansweredOn(node, failure);
        return;
    }

    // The reply can arrive after the node was destroyed; the loop then just ends.
    if (!node) {
        stopLoginLoop();
        return;
    }
    const Reply& answer = reply.value();
    json::value data = answer.data();
    // An error answer is still handed on, as null data, so loginAnswered reports a failed login
    // instead of staying silent.
    if (answer.isError()) {
        Log::error("session:login:error",
                   json::object{{"address", str(node->address())}, {"error", answer.message.errorText()}});
        data = nullptr;
    }
    stopLoginLoop();
    // A node with neither channel up gets no listeners, heartbeat or peer.
    if (!isNodeUp(node)) return;
    onLoginAnswer(node, data);
}

// The loop gave up without any answer. The overlay must not wait for ever on
// "Authenticating": the account is told (loginUnanswered, which it shows with RETRY and
// CANCEL), and the session drops the node and starts over after the quick retry pause.
void UserSession::loginUnansweredOn(ConnectionNode* node, const std::string& error) {
    // The address is read before the node is deleted from the race. The reconnect is scheduled
    // before the account hears of the failure.
    const QString address = node ? node->address() : QString();
    Log::error("user:session:login:unanswered", json::object{{"address", str(address)}, {"error", error}});
    if (node) m_race.deleteConnectionNode(address);
    scheduleReconnect();
    Q_EMIT loginUnanswered(QString::fromStdString(error));
}

// Every answer, even null, attaches the listeners and resets the server version from apiVersion (0
// when it is absent or not a number). It also starts the heartbeat, unless the answer is pending
// authentication or heartbeats are disabled.
void UserSession::onLoginAnswer(ConnectionNode* node, const json::value& answer) {
    const json::object* record = answer.if_object();
    // The race is over.
    m_race.clearConnectionNodes(node->address());
    attachConnectionListeners(node);

    m_serverVersion = 0;
    if (const json::value* api = record ? record->if_contains("apiVersion") : nullptr; api && api->is_number())
        m_serverVersion = api->to_number<int>();
    if (CONFIG.integer("heartbeat.maxMisses") > 0 && !member(record, "isPendingAuth")) startHeartbeat();

    const json::value* token = record ? record->if_contains("token") : nullptr;
    // A peer connection is built only for an admitted user: authorized, active and enabled must
    // all be true, and the token must be a non-empty string. Anything else clears the peer.
    const bool admitted = member(record, "authorized") && member(record, "isActive") && member(record, "isEnabled") &&
                          token && token->is_string() && !token->get_string().empty();
    if (admitted)
        buildPeer(node, "session:webrtc:connect:error");
    else
        node->clearWebrtc();

    Q_EMIT loginAnswered(answer);
    m_events.emit("login", answer);
}

}  // namespace veltra
