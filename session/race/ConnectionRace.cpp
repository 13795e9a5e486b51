/*
 * Runs one connection attempt at a time over a list of candidate addresses, keeping one Entry per
 * key that holds the ConnectionNode, its three timers, its wait connections and an identity
 * serial. connectTo creates the entries and calls connectNode on each one. connectNode arms the
 * time limit and dials; onAttemptSettled then turns the node's result into an announcement, a wait
 * for the server, an early redial or a deletion; retryLater pauses and then either starts the next
 * attempt or deletes the node. Every callback carries the entry's serial, and most also carry the
 * attempt number they were started for, and they do nothing once currentEntry no longer matches.
 * Limits and pauses come from config; a quick race looks them up by attempt index.
 */
#include "session/race/ConnectionRace.h"

#include "core/Config.h"
#include "core/log/Log.h"
#include "session/SessionErrors.h"
#include "session/transport/ConnectionNode.h"

#include <QPointer>

namespace veltra {

namespace {

std::string str(const QString& s) { return s.toStdString(); }

// Rethrows only to test the error's type. A WebsocketConnectError is an address that did not
// answer, which is logged at debug level; anything else is logged as an error.
bool isWebsocketConnectError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const WebsocketConnectError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Example: if connectRace.quick.timeouts were [500, 1000], index 1 gives 1000 and index 2 falls
// back to connectRace.timeout. Negative indexes also fall back.
std::int64_t listEntryOr(std::string_view listKey, int index, std::string_view fallbackKey) {
    const json::array& list = CONFIG.list(listKey);
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) return list[index].to_number<std::int64_t>();
    return CONFIG.integer(fallbackKey);
}

}  // namespace

ConnectionRace::ConnectionRace(QObject* parent) : QObject(parent) {}

// Resetting here cancels the pending attempt and releases every node while the race is still
// whole, before Qt deletes its children.
ConnectionRace::~ConnectionRace() { reset(); }

PCancelable<void> ConnectionRace::connect(const QString& projectId, const CandidateInput& input, bool quick) {
    return connectTo(buildCandidateList(input), projectId, quick);
}

PCancelable<void> ConnectionRace::connectTo(const QStringList& candidates, const QString& projectId, bool quick) {
    // reset runs before the serial is bumped, so the previous attempt's cancel handler still
    // matches and clears the old nodes.
    reset();
    m_quick = quick;
    // Counts restart with each race, so every candidate's first attempt uses index 0 of the quick
    // lists.
    m_attemptCounts.clear();
    PCancelable<void> attempt;
    // The serial lets a cancel handler of an older attempt that fires later leave a newer
    // attempt's nodes alone.
    const std::uint64_t attemptSerial = ++m_attemptSerial;
    m_attempt = attempt;
    attempt.onCancel([this, attemptSerial] {
        if (attemptSerial == m_attemptSerial) clearConnectionNodes();
    });
    Log::info("user:session:connect", json::object{{"quick", quick}, {"candidates", candidates.size()}});

    for (const QString& key : candidates) {
        // A duplicate candidate is skipped, so a key keeps the position of its first occurrence.
        if (m_nodes.contains(key)) continue;
        auto entry = std::make_unique<Entry>();
        entry->node = new ConnectionNode(key, projectId, this);
        // Serials and attempt numbers come from the same counter, which starts at 1. Neither is
        // ever 0, so attempt 0 can mean "none".
        entry->serial = m_nextSerial++;
        const std::uint64_t serial = entry->serial;
        QObject::connect(entry->node, &ConnectionNode::signalingConnect, this, [this, key, serial] {
            // The key is added once when the socket opens and removed by dropKey when it closes.
            // Events from a node that has since been replaced are ignored.
            if (currentEntry(key, serial) && !m_activeConnections.contains(key)) m_activeConnections << key;
        });
        QObject::connect(entry->node, &ConnectionNode::signalingDisconnect, this, [this, key, serial] {
            if (currentEntry(key, serial)) dropKey(key);
        });
        m_order << key;
        m_nodes.emplace(key, std::move(entry));
    }
    // A copy is iterated so that callbacks removing keys from m_order during the loop do not
    // disturb it.
    for (const QString& key : QStringList(m_order)) connectNode(key);
    return attempt;
}

void ConnectionRace::reset() {
    // m_attempt is emptied before the cancel, so hasConnectionAttempt is already false while the
    // cancel handlers run.
    if (auto attempt = std::exchange(m_attempt, std::nullopt)) attempt->cancel();
    clearConnectionNodes();
    m_activeConnections.clear();
}

bool ConnectionRace::hasConnectionAttempt() const { return m_attempt && m_attempt->isPending(); }

ConnectionRace::Entry* ConnectionRace::currentEntry(const QString& key, std::uint64_t serial) const {
    auto it = m_nodes.find(key);
    // A key that was deleted and added again gets a new serial, so callbacks bound to the old node
    // find nothing here.
    return it != m_nodes.end() && it->second->serial == serial ? it->second.get() : nullptr;
}

// A race that is not quick uses the same limit for every attempt.
std::int64_t ConnectionRace::attemptLimit(int index) const {
    return m_quick ? listEntryOr("connectRace.quick.timeouts", index, "connectRace.timeout")
                   : CONFIG.integer("connectRace.timeout");
}

std::int64_t ConnectionRace::retryDelay(int index) const {
    return m_quick ? listEntryOr("connectRace.quick.retryDelays", index, "connectRace.retryDelay")
                   : CONFIG.integer("connectRace.retryDelay");
}

// --- one node's attempts -----------------------------------------------------------------

void ConnectionRace::connectNode(const QString& key) {
    auto it = m_nodes.find(key);
    if (it == m_nodes.end()) return;
    Entry& entry = *it->second;
    // The previous attempt's waits and timers are stopped first, so only this attempt's callbacks
    // can act.
    stopWaiting(entry);
    entry.retry.stop();
    entry.redial.stop();
    // The index is the count before the increment: the first attempt is 0 and the second is 1.
    const int index = m_attemptCounts[key]++;
    entry.attemptIndex = index;
    // A fresh attempt number makes any result still outstanding from the previous dial fail the
    // check in onAttemptSettled.
    entry.attempt = m_nextSerial++;
    const std::uint64_t serial = entry.serial;
    const std::uint64_t attempt = entry.attempt;
    const std::int64_t limit = attemptLimit(index);
    Log::debug("user:session:connection:attempt",
               json::object{{"address", str(key)}, {"attempt", index}, {"limit", limit}, {"quick", m_quick}});

    // Only the limit ends the attempt, also for a socket that fails early.
    entry.limitEndsAt = clock().monotonicMs() + limit;
    // The limit acts only if this same attempt is still running; a settled attempt has attempt set
    // to 0 and never matches.
    entry.limit.start(limit, [this, key, serial, attempt] {
        Entry* current = currentEntry(key, serial);
        if (current && current->attempt == attempt) retryLater(key, *current, "timeout");
    });
    dial(key, entry);
}

void ConnectionRace::dial(const QString& key, Entry& entry) {
    // ConnectionNode::connect first clears the node's previous socket and cancels its task, then
    // opens a new one.
    const PCancelable<std::optional<bool>> task = entry.node->connect();
    task.onSettled([guard = QPointer<ConnectionRace>(this), key, serial = entry.serial,
                    attempt = entry.attempt](const auto& settled) {
        // The QPointer drops the result if the race itself was destroyed before the node's task
        // settled.
        if (guard) guard->onAttemptSettled(key, serial, attempt, settled);
    });
}

bool ConnectionRace::redialsEarly(const QString& key) const {
    // The relay is recognised by comparing the key with the configured cloud address, which is
    // read from config on every call.
    return m_quick && key != DiscoverySettings::fromConfig().cloudAddress;
}

void ConnectionRace::redialEarly(const QString& key, Entry& entry) {
    if (!redialsEarly(key)) return;
    const std::int64_t pause = retryDelay(0);
    // Example: with the limit ending at 5000 ms, now at 4800 ms and a pause of 300 ms, no redial
    // is set up; the limit's timeout retries instead.
    if (clock().monotonicMs() + pause >= entry.limitEndsAt) return;  // the limit ends first
    const std::uint64_t serial = entry.serial;
    const std::uint64_t attempt = entry.attempt;
    entry.redial.start(pause, [this, key, serial, attempt] {
        Entry* current = currentEntry(key, serial);
        // The redial is also skipped once the race has ended or some node's server is connected.
        // The limit or a later retry then settles this node.
        if (!current || current->attempt != attempt || !hasConnectionAttempt() || hasActiveConnection()) return;
        Log::debug("user:session:connection:redial", json::object{{"address", str(key)}, {"attempt", current->attemptIndex}});
        dial(key, *current);
    });
}

void ConnectionRace::onAttemptSettled(const QString& key, std::uint64_t serial, std::uint64_t attempt,
                                      const PCancelable<std::optional<bool>>& task) {
    Entry* entry = currentEntry(key, serial);
    // Results of a replaced node or of a superseded attempt are dropped here.
    if (!entry || entry->attempt != attempt) return;
    if (task.isRejected()) {
        if (isWebsocketConnectError(task.error()))
            Log::debug("user:session:connection:failed",
                       json::object{{"address", str(key)}, {"error", errorMessage(task.error())}});
        else
            Log::error("user:session:connection:error",
                       json::object{{"address", str(key)}, {"error", errorToJSON(task.error())}});
        // A rejected dial does not end the attempt: the limit keeps running, and a quick race may
        // dial again before it ends.
        redialEarly(key, *entry);
        return;
    }
    const std::optional<bool>& serverConnected = task.value();
    if (!serverConnected) {
        // Someone else cancelled the node's socket while its attempt ran.
        deleteConnectionNode(key);
        return;
    }
    // Clearing the attempt number makes any limit or redial callback already queued find no match
    // and do nothing.
    entry->attempt = 0;
    entry->limit.stop();
    entry->redial.stop();
    // false means the signaling socket is open but the relay reports the server absent.
    if (*serverConnected)
        announceReady(*entry);
    else
        waitForServer(key, *entry);
}

void ConnectionRace::waitForServer(const QString& key, Entry& entry) {
    Log::info("user:session:connection:waiting", json::object{{"address", str(key)}});
    const std::uint64_t serial = entry.serial;
    // The node emits serverReconnect only when its server state changes to connected.
    entry.waitForServer = QObject::connect(entry.node, &ConnectionNode::serverReconnect, this, [this, key, serial] {
        Entry* current = currentEntry(key, serial);
        if (!current) return;
        // Both wait connections are cut, so only one of announcing and retrying happens.
        stopWaiting(*current);
        announceReady(*current);
    });
    // A relay that goes away while the server is absent would leave the node waiting
    // for ever: count it as an attempt without result instead.
    entry.waitLoss = QObject::connect(entry.node, &ConnectionNode::signalingDisconnect, this, [this, key, serial] {
        Entry* current = currentEntry(key, serial);
        if (!current) return;
        stopWaiting(*current);
        retryLater(key, *current, "signaling-lost");
    });
}

void ConnectionRace::stopWaiting(Entry& entry) {
    // Disconnecting an empty connection only returns false, so this can run before any wait was
    // set up.
    QObject::disconnect(entry.waitForServer);
    QObject::disconnect(entry.waitLoss);
}

void ConnectionRace::announceReady(Entry& entry) {
    Log::info("user:session:connection:ready", json::object{{"address", str(entry.node->address())}});
    Q_EMIT nodeReady(entry.node);
}

void ConnectionRace::retryLater(const QString& key, Entry& entry, const char* reason) {
    entry.attempt = 0;
    entry.limit.stop();
    entry.redial.stop();
    // The key leaves the active list now, because the socket is closed just below.
    dropKey(key);
    // The pause is looked up by the index of the attempt that just ended: after the first attempt
    // it is retryDelay(0).
    const std::int64_t delay = retryDelay(entry.attemptIndex);
    Log::debug("user:session:connection:retry", json::object{{"address", str(key)},
                                                             {"attempt", entry.attemptIndex},
                                                             {"reason", reason},
                                                             {"delay", delay}});
    // The node's task settles as cancelled here; its attempt is already over.
    entry.node->disconnect();
    const std::uint64_t serial = entry.serial;
    // After the pause the node tries again only while the race runs and no node's server is
    // connected; otherwise it is deleted.
    entry.retry.start(delay, [this, key, serial] {
        if (!currentEntry(key, serial)) return;
        if (hasConnectionAttempt() && !hasActiveConnection())
            connectNode(key);
        else
            deleteConnectionNode(key);
    });
}

// --- nodes -----------------------------------------------------------------------------------

void ConnectionRace::deleteConnectionNode(const QString& key) {
    auto it = m_nodes.find(key);
    if (it == m_nodes.end()) return;
    // Forget the entry first: whatever the node reports while it is released is ignored.
    std::unique_ptr<Entry> entry = std::move(it->second);
    m_nodes.erase(it);
    m_order.removeAll(key);
    Log::debug("user:session:connection:delete", json::object{{"address", str(key)}});
    dropKey(key);
    entry->limit.stop();
    entry->retry.stop();
    entry->redial.stop();
    stopWaiting(*entry);
    releaseConnectionNode(entry->node);
    // deleteLater keeps the node alive until control returns to the event loop, since this can be
    // reached from callbacks of the node's own task.
    entry->node->deleteLater();
}

void ConnectionRace::clearConnectionNodes(const QString& exceptKey) {
    // Iterates a copy, because deleteConnectionNode removes keys from m_order.
    for (const QString& key : QStringList(m_order))
        if (key != exceptKey) deleteConnectionNode(key);
}

void ConnectionRace::releaseConnectionNode(ConnectionNode* node) {
    if (!node) return;
    // Clearing the flag means a released node is never taken for one whose server was seen
    // connected.
    node->setServerWasConnected(false);
    node->dropListeners();
    // This is ConnectionNode::disconnect, which tears down the peer, the socket and pending
    // requests; it is not QObject::disconnect.
    node->disconnect();
}

ConnectionNode* ConnectionRace::detachConnectionNode(ConnectionNode* node) {
    for (auto it = m_nodes.begin(); it != m_nodes.end(); ++it) {
        if (it->second->node != node) continue;
        const QString key = it->first;
        std::unique_ptr<Entry> entry = std::move(it->second);
        m_nodes.erase(it);
        m_order.removeAll(key);
        dropKey(key);
        entry->limit.stop();
        entry->retry.stop();
        entry->redial.stop();
        stopWaiting(*entry);
        // Only the race's own connections to the node are cut, and clearing the parent keeps the
        // race's destruction from deleting the node.
        QObject::disconnect(node, nullptr, this, nullptr);
        node->setParent(nullptr);
        return node;
    }
    return nullptr;
}

ConnectionNode* ConnectionRace::activeConnectionNode() const {
    for (const QString& key : m_order) {
        auto it = m_nodes.find(key);
        // Candidate order decides which node wins when the servers of several nodes have been seen
        // connected.
        if (it != m_nodes.end() && it->second->node->serverWasConnected()) return it->second->node;
    }
    return nullptr;
}

QString ConnectionRace::activeConnectionUrl() const {
    const ConnectionNode* node = activeConnectionNode();
    return node ? node->address() : QString();
}

QList<ConnectionNode*> ConnectionRace::connectedConnectionNodeList() const {
    QList<ConnectionNode*> nodes;
    for (const QString& key : m_order) {
        auto it = m_nodes.find(key);
        if (it == m_nodes.end()) continue;
        ConnectionNode* node = it->second->node;
        // Either transport counts; both tests also require the node's server to be connected.
        if (node->wsConnected() || node->webrtcConnected()) nodes << node;
    }
    return nodes;
}

ConnectionNode* ConnectionRace::node(const QString& key) const {
    auto it = m_nodes.find(key);
    return it == m_nodes.end() ? nullptr : it->second->node;
}

// Returns a copy, so callers may iterate it while nodes are deleted.
QStringList ConnectionRace::nodeKeys() const { return m_order; }

int ConnectionRace::attemptCount(const QString& key) const {
    auto it = m_attemptCounts.find(key);
    return it == m_attemptCounts.end() ? 0 : it->second;
}

}  // namespace veltra
