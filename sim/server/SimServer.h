#pragma once
// The simulated automation server: the installation's components and storage, the
// client sessions, and the command dispatch that answers their requests. It knows
// nothing of sockets: endpoints (local WebSocket, relay) open sessions and hand over
// what arrives; tests may drive sessions directly.
//
// Requests before a successful login (other than login and ping) are refused; while a
// user's PIN is still owed, only the requests the client makes before asking for it
// are served. A request the server does not implement is answered with an error that
// names it. Faults (Faults) may turn any answer into an error, delay it or drop it.
#include "core/Clock.h"
#include "core/Json.h"
#include "session/protocol/Message.h"
#include "session/transport/TransportPath.h"
#include "sim/components/ComponentStore.h"
#include "sim/installation/Installation.h"
#include "sim/installation/PinGuard.h"
#include "sim/peer/ServerPeerSeam.h"
#include "sim/server/EventBurst.h"
#include "sim/server/Faults.h"
#include "sim/server/Handlers.h"
#include "sim/server/ServerStorage.h"
#include "sim/server/SimSession.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace veltra::sim {

class SignalingLink;

class SimServer : public QObject {
    Q_OBJECT
public:
    SimServer(std::shared_ptr<Installation> installation, std::uint64_t seed, QObject* parent = nullptr);
    ~SimServer() override;

    Installation& installation() { return *m_installation; }
    const Installation& installation() const { return *m_installation; }
    const std::string& project() const { return m_installation->project; }
    ComponentStore& components() { return *m_components; }
    ServerStorage& storage() { return m_storage; }
    Faults& faults() { return m_faults; }
    EventBurst& burst() { return *m_burst; }

    // --- features and server information ---
    const json::object& features() const { return m_features; }
    bool feature(std::string_view name) const;
    // Merges changes into the features and pushes featuresEvent with them.
    void setFeatures(const json::object& changes);
    // The address the server reports for itself (ipMap).
    void setListenAddress(const QString& address) { m_listenAddress = address; }
    json::object serverInfo() const;

    // --- WebRTC ---
    void setPeerFactory(std::shared_ptr<SimServerPeerFactory> factory) { m_peerFactory = std::move(factory); }
    SimServerPeerFactory* peerFactory() const { return m_peerFactory.get(); }
    void setIceServers(json::array servers) { m_iceServers = std::move(servers); }
    const json::array& iceServers() const { return m_iceServers; }

    // --- sessions ---
    SimSession* openSession(SimSession::Origin origin, SignalingLink* link);
    // Ends a session (its peer closes); the object is deleted later.
    void closeSession(SimSession* session);
    std::vector<SimSession*> sessions() const;
    SimSession* session(std::uint64_t id) const;
    SimSession* sessionByDevice(std::string_view deviceId) const;

    // A complete request from a session, on the path it came.
    void handleMessage(SimSession& session, const Message& request, TransportPath path);
    // Answers a request that could not be read (no cmd, broken payload).
    void refuseMalformed(SimSession& session, const Message& partial, const std::string& reason, TransportPath path);

    // --- events ---
    // Sends event to every unlocked session that passes filter (all when none).
    void broadcast(const Message& event, const std::function<bool(const SimSession&)>& filter = {});
    // Pushes any event: to sessions of user, of deviceId, or all unlocked sessions.
    int pushEvent(const std::string& cmd, json::value data, const std::string& user = {},
                  const std::string& deviceId = {});
    // The user's sessions are told (userExpiredEvent) and logged out.
    int expireUser(const std::string& name);
    // The device's session is told (sessionExpiredEvent) and logged out.
    int expireSession(const std::string& deviceId, const std::string& reason);
    // Every session is told that the server goes down (serverQuitEvent).
    void announceQuit();
    // The next widget-command answer event for one session, after its write's answer.
    void sendCommandEvent(SimSession& session, const std::string& componentId, json::object command,
                          const json::value& msgId);

    // The wrong-PIN counter of a user's login PIN.
    PinGuard& pinGuard(const std::string& user) { return m_pinGuards[user]; }

    // A new login token (hex).
    std::string newToken();

    std::uint64_t requestsHandled() const { return m_requests; }
    std::uint64_t eventsSent() const;
    std::uint64_t eventsDropped() const;
    json::object status() const;

Q_SIGNALS:
    void sessionOpened(quint64 id);
    void sessionClosed(quint64 id);
    void sessionLoggedIn(quint64 id);

private:
    friend struct RequestContext;
    void componentChanged(SimComponent& component, const json::object& members);
    void answer(SimSession& session, const Message& request, TransportPath path, Answer answer);
    void flushDeferred();

    std::shared_ptr<Installation> m_installation;
    std::unique_ptr<ComponentStore> m_components;
    ServerStorage m_storage;
    Faults m_faults;
    std::unique_ptr<EventBurst> m_burst;
    HandlerMap m_handlers;
    json::object m_features;
    QString m_listenAddress = QStringLiteral("127.0.0.1");
    std::shared_ptr<SimServerPeerFactory> m_peerFactory;
    json::array m_iceServers;
    std::map<std::string, PinGuard> m_pinGuards;

    std::vector<SimSession*> m_sessions;
    std::uint64_t m_nextSession = 1;
    std::uint64_t m_requests = 0;
    std::uint64_t m_closedEventsSent = 0;
    std::uint64_t m_closedEventsDropped = 0;

    // Events caused while a request is handled go out after its answer.
    int m_handling = 0;
    std::vector<std::pair<Message, std::function<bool(const SimSession&)>>> m_deferred;
};

}  // namespace veltra::sim
