#pragma once
// The connection race: one ConnectionNode per candidate address, all started at once,
// each retried after its own pause, until a node's server answers. A node whose server
// is connected is announced with nodeReady (the login continues there); one whose relay
// reports the server absent waits for the server before it is announced.
//
// The attempt returned by connect() stays pending; cancelling it clears every node.
// Late results of a node that was replaced or deleted meanwhile are ignored.
//
// An attempt ends when its time limit ends. In a quick race (a reconnection) a local
// candidate whose socket fails before that is dialled again after the first quick pause
// while the limit still runs, so a server that restarts is found within about a second
// of listening again rather than after the rest of the limit and the pause. The relay
// keeps the race's own pacing: every client would redial it at once after an outage.
#include "core/Clock.h"
#include "core/PCancelable.h"
#include "session/race/CandidateList.h"
#include "session/transport/ConnectionNode.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace veltra {

class ConnectionRace : public QObject {
    Q_OBJECT
public:
    explicit ConnectionRace(QObject* parent = nullptr);
    ~ConnectionRace() override;

    // Starts a new attempt over the candidates built from input (after reset()).
    PCancelable<void> connect(const QString& projectId, const CandidateInput& input, bool quick = false);
    // The same over a candidate list built by the caller.
    PCancelable<void> connectTo(const QStringList& candidates, const QString& projectId, bool quick = false);
    // Cancels the attempt and clears every node.
    void reset();

    // Starts one attempt of the node under key, limited in time.
    void connectNode(const QString& key);
    // Releases the node under key and forgets it.
    void deleteConnectionNode(const QString& key);
    // Deletes every node except the one under exceptKey.
    void clearConnectionNodes(const QString& exceptKey = {});
    // Clears serverWasConnected, drops every listener of the node and disconnects it.
    static void releaseConnectionNode(ConnectionNode* node);
    // Takes the node out of the race without closing it; the caller owns it (and should
    // delete it with deleteLater).
    ConnectionNode* detachConnectionNode(ConnectionNode* node);

    // The first node, in candidate order, whose server has been seen connected.
    ConnectionNode* activeConnectionNode() const;
    QString activeConnectionUrl() const;
    // Nodes, in candidate order, whose WebSocket or data channel is up.
    QList<ConnectionNode*> connectedConnectionNodeList() const;
    bool hasActiveConnection() const { return activeConnectionNode() != nullptr; }
    // An attempt is running (started and neither cancelled nor reset).
    bool hasConnectionAttempt() const;

    bool isQuick() const { return m_quick; }
    ConnectionNode* node(const QString& key) const;
    // Keys of the nodes, in candidate order.
    QStringList nodeKeys() const;
    // Keys whose signaling socket is open right now.
    QStringList activeConnections() const { return m_activeConnections; }
    // Attempts started for key in this race.
    int attemptCount(const QString& key) const;

Q_SIGNALS:
    // The node's server is connected: the login may start on it.
    void nodeReady(veltra::ConnectionNode* node);

private:
    struct Entry {
        ConnectionNode* node = nullptr;  // child of the race
        std::uint64_t serial = 0;        // identity of this node under its key
        std::uint64_t attempt = 0;       // the running attempt (0: none)
        int attemptIndex = 0;
        std::int64_t limitEndsAt = 0;  // monotonic ms
        Timer limit;
        Timer retry;
        Timer redial;
        QMetaObject::Connection waitForServer;
        QMetaObject::Connection waitLoss;
    };

    Entry* currentEntry(const QString& key, std::uint64_t serial) const;
    std::int64_t attemptLimit(int index) const;
    std::int64_t retryDelay(int index) const;
    void dial(const QString& key, Entry& entry);
    void onAttemptSettled(const QString& key, std::uint64_t serial, std::uint64_t attempt,
                          const PCancelable<std::optional<bool>>& task);
    // A quick race's local candidate whose socket failed early: dial again after the
    // first quick pause when the attempt's limit leaves room for it.
    void redialEarly(const QString& key, Entry& entry);
    bool redialsEarly(const QString& key) const;
    void waitForServer(const QString& key, Entry& entry);
    void stopWaiting(Entry& entry);
    // Ends the node's attempt without a result: disconnect, pause, then retry or delete.
    void retryLater(const QString& key, Entry& entry, const char* reason);
    void announceReady(Entry& entry);
    void dropKey(const QString& key) { m_activeConnections.removeAll(key); }

    std::optional<PCancelable<void>> m_attempt;
    std::uint64_t m_attemptSerial = 0;
    bool m_quick = false;
    QStringList m_order;
    std::map<QString, std::unique_ptr<Entry>> m_nodes;
    std::map<QString, int> m_attemptCounts;
    QStringList m_activeConnections;
    std::uint64_t m_nextSerial = 1;
};

}  // namespace veltra
