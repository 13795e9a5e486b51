#pragma once
// One account's session with the automation server: the connection race, the login on
// the node that won it (a retry loop bounded in time), the connection listeners that
// turn losses into reconnections, the heartbeat, the resume probe, and the server's
// lifecycle events. The account (User) drives the loading that follows each login
// answer; this class only reports the answer.
//
// Losses end in a quick race, at once (heartbeat dead, signaling error, resume probe
// dead) or after the last quick retry pause (server or signaling gone without error).
// Stale loops and timers are neutralised by generations and node identity checks.
#include "core/Clock.h"
#include "core/Json.h"
#include "core/LoginCode.h"
#include "core/PCancelable.h"
#include "core/events/EventHub.h"
#include "services/data/SessionContext.h"
#include "services/lifecycle/DeviceIdentity.h"
#include "session/race/CandidateList.h"
#include "session/race/ConnectionRace.h"
#include "session/transport/ConnectionNode.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace veltra {

class SessionHeartbeat;

class UserSession : public QObject, public SessionContext {
    Q_OBJECT
public:
    explicit UserSession(DeviceIdentity device, QObject* parent = nullptr);
    ~UserSession() override;

    // --- what the account tells the session ---
    // The login code; the race appends its project to every address and the login
    // sends its user. The code must be valid (LoginCode::parse).
    void setLoginCode(const QString& qr);
    const QString& loginCode() const { return m_qr; }
    void setCandidateInput(const CandidateInput& input) { m_candidateInput = input; }
    // Whether the model still has an active account; a login attempt without one ends
    // as cancelled.
    void setAccountActiveCheck(std::function<bool()> check) { m_accountActive = std::move(check); }
    void setInterfaceId(std::string id) { m_interfaceId = std::move(id); }
    void setDemo(bool demo) { m_demo = demo; }
    // The server's apiVersion from the last login answer (error toasts need above 0).
    int serverVersion() const { return m_serverVersion; }

    // --- connection ---
    // Disconnects (keeping a live call), then races the candidates of the code (the
    // stored one when qr is empty). The attempt stays pending until reset.
    PCancelable<void> connect(const QString& qr = {}, bool quick = false);
    // Closes the active node and resets the session.
    void disconnect(bool endCall = true);
    // Stops the heartbeat, cancels a scheduled reconnect and the connection attempt,
    // clears every node of the race.
    void reset();

    void startHeartbeat();
    void stopHeartbeat();
    bool isHeartbeatRunning() const;
    // The connection is dead: stop the heartbeat, report disconnected, quick race.
    void onHeartbeatDead();
    // After the last quick retry pause: a quick race unless a node is active and up.
    // The pause leaves the relay time to report the server back on the same socket.
    void scheduleReconnect();
    // The node's own socket closed: nothing can come back on it, so the quick race
    // starts after the first quick pause instead.
    void scheduleReconnectAfterSocketLoss();
    bool isReconnectScheduled() const { return m_reconnectTimer.isActive(); }
    // The window is visible again: probe node (null: the node that answered the login).
    void probeResumedConnection(ConnectionNode* node = nullptr);

    // checkPassword {password}, debounced by 500 ms: the answer, or false for an error
    // answer or a text answer. MissingConnectionError without an active node.
    PCancelable<json::value> checkLoginPassword(const QString& password);
    // writePassword {password, newPassword}, the same answer rule.
    PCancelable<json::value> writeLoginPassword(const QString& password, const QString& newPassword);

    // A request on the active node; MissingConnectionError without one.
    PCancelable<Reply> request(std::string_view cmd, const Payload& payload = {},
                               ForceChannel force = ForceChannel::None);
    // The answer's data; fails with VoskCommandError for an error answer and with
    // MissingConnectionError when no answer came.
    PCancelable<json::value> requestData(std::string_view cmd, const Payload& payload = {});
    // The heartbeat command (ping when the server keeps the app alive, else features)
    // on node, over the forced path, limited to timeoutMs: true when any answer came.
    PCancelable<bool> sendHeartbeatCommand(ConnectionNode* node, ForceChannel force, std::int64_t timeoutMs);

    ConnectionRace& race() { return m_race; }
    bool hasActiveConnection() const { return activeNode() != nullptr; }
    bool hasConnectionAttempt() const { return m_race.hasConnectionAttempt(); }
    // The active node's WebSocket or data channel is up.
    bool isActiveNodeUp() const;
    static bool isNodeUp(const ConnectionNode* node);
    const json::object& serverInfo() const { return m_serverInfo; }
    void setServerInfo(json::object info) { m_serverInfo = std::move(info); }
    const DeviceIdentity& device() const { return m_device; }

    // --- SessionContext ---
    ConnectionNode* activeNode() const override { return m_race.activeConnectionNode(); }
    std::string projectId() const override { return m_code.project; }
    std::string userName() const override { return m_code.user; }
    std::string interfaceId() const override { return m_interfaceId; }
    bool isDemo() const override { return m_demo; }
    const json::object& serverFeatures() const override { return m_features; }
    void setServerFeatures(json::object features) override;
    // Topics: login (the answer, null for an error answer), connected {address},
    // disconnected, stale {address}.
    EventHub& events() override { return m_events; }
    void showErrorNotice(const std::string& key, const std::string& title, const std::string& text) override;
    void recordActivity(const json::object& entry) override;

Q_SIGNALS:
    void connected(veltra::ConnectionNode* node);
    // The login answer (null for an error answer): the account loads from here.
    void loginAnswered(const veltra::json::value& answer);
    void disconnected();
    void stale(veltra::ConnectionNode* node);
    // The login retry loop ended without any answer; the session starts over by itself.
    void loginUnanswered(const QString& error);
    // sessionExpiredEvent for this device.
    void sessionExpired(const QString& reason);
    // userExpiredEvent: the user name it names (empty: this session's own user).
    void userExpired(const QString& userName);
    void featuresChanged();
    // A server error that asks to be shown (id: the message's cmd).
    void errorToast(const QString& id, const QString& text);
    void errorNotice(const QString& key, const QString& title, const QString& text);
    void activityRecorded(const veltra::json::object& entry);

private:
    struct LoginLoop;

    // login on a node (SessionLogin.cpp)
    void loginOnNode(ConnectionNode* node);
    void sendLogin(std::uint64_t generation);
    void onLoginSettled(std::uint64_t generation, const PCancelable<Reply>& reply);
    void loginUnansweredOn(ConnectionNode* node, const std::string& error);
    void onLoginAnswer(ConnectionNode* node, const json::value& answer);
    LoginLoop* currentLoginLoop(std::uint64_t generation) const;
    void stopLoginLoop();
    json::object loginPayload() const;

    // listeners (SessionListeners.cpp)
    void attachConnectionListeners(ConnectionNode* node);
    void detachConnectionListeners();
    void attachGenericErrorListener(ConnectionNode* node);
    void onServerMessage(const Message& message);
    void onConnectionLost(const char* tag, ConnectionNode* node, bool socketClosed);
    void scheduleReconnectAfter(std::int64_t delayMs);
    PCancelable<WebrtcPeer*> buildPeer(ConnectionNode* node, const char* errorTag);

    void flushPasswordCheck();

    DeviceIdentity m_device;
    QString m_qr;
    LoginCode m_code;
    CandidateInput m_candidateInput;
    std::function<bool()> m_accountActive;
    std::string m_interfaceId;
    bool m_demo = false;
    int m_serverVersion = 0;
    json::object m_features;
    json::object m_serverInfo;

    ConnectionRace m_race;
    EventHub m_events;
    Timer m_reconnectTimer;
    std::unique_ptr<SessionHeartbeat> m_heartbeat;
    std::unique_ptr<LoginLoop> m_loginLoop;
    std::uint64_t m_loginGeneration = 0;
    QPointer<ConnectionNode> m_listenedNode;
    std::vector<QMetaObject::Connection> m_listenerConnections;

    // checkPassword debounce
    Timer m_passwordTimer;
    QString m_passwordToCheck;
    std::vector<PCancelable<json::value>> m_passwordWaiters;
};

// Whether a password answer counts as correct: true, a non-zero number, a non-empty
// record or list (text answers and errors count as false before this).
bool isTruthyAnswer(const json::value& answer);

}  // namespace veltra
