/*
 * Holds the user's asset nodes by id and downloads their content through a bounded queue.
 * Documents, restores and single adds fill m_map; fetchAssets and prioritizeAssets put ids on
 * m_queue. pump starts up to the configured number of downloads, and downloadEnded records
 * failures, schedules retries with doubling delays and pumps again. Waiters from fetchAssets all
 * resolve together once the queue and the in-flight set are empty. Each id's state change goes
 * through notify, which refreshes the thread-shared picture snapshot and emits assetChanged; the
 * shared alive flag stops callbacks from acting after destruction.
 */
#include "assets/user/UserAssets.h"

#include "assets/user/AssetContent.h"
#include "assets/user/AssetErrors.h"
#include "assets/user/UserAssetPictures.h"
#include "core/Config.h"
#include "core/DeepMerge.h"
#include "core/events/EventBus.h"
#include "core/log/Log.h"

#include <algorithm>

namespace veltra {

namespace {

std::string textOf(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_string() ? std::string(asView(v->get_string())) : std::string();
}

// Content in a saved or embedded record: a usable data URL or SVG text.
bool recordHasContent(const json::object& record) {
    // Parsing the record as a node counts SVG text in data.content as content even when no data
    // URL is stored.
    return AssetNode::fromJSON({}, record)->hasContent();
}

// The class name of a core error ("" for anything else).
std::string errorName(const std::exception_ptr& error) {
    // Rethrowing is the only way to inspect the exception's type; exceptions that are not
    // BasicError give an empty name.
    try {
        std::rethrow_exception(error);
    } catch (const BasicError& e) {
        return e.name();
    } catch (...) {
        return {};
    }
}

QString qid(const std::string& id) { return QString::fromStdString(id); }

}  // namespace

// The picture store is shared-owned from the start, which lookupFunction's shared_from_this
// requires.
UserAssets::UserAssets(QObject* parent) : QObject(parent), m_pictures(std::make_shared<UserAssetPictures>()) {}

UserAssets::~UserAssets() {
    // Callbacks of what is cancelled below must not touch the list any more.
    *m_alive = false;
    cancelAllRetries();
    // The running map is moved out before cancelling, so cancellation callbacks cannot erase
    // entries from the map being iterated.
    auto running = std::move(m_running);
    for (auto& [id, d] : running) d.result.cancel();
    // Each pending waiter is cancelled, so its holders see a cancellation rather than a result
    // that never settles.
    for (auto& w : m_waiters) w.result.cancel();
}

json::object UserAssets::mergeAssets(const json::object& cached, const json::object& server) {
    // An empty server map keeps the cache whole; otherwise only ids the server lists survive.
    if (server.empty()) return cached;
    json::object out;
    for (const auto& [key, value] : server) {
        // Non-object server entries are dropped, not merged.
        if (!value.is_object()) continue;
        const json::object& remote = value.get_object();
        const auto* local = cached.if_contains(key);
        if (!local || !local->is_object()) {
            out[key] = remote;
            continue;
        }
        const json::object& kept = local->get_object();
        // A cached record that holds content under a different md5 is stale, so the server record
        // replaces it outright. Otherwise the two are deep-merged, with the cached record as the
        // base and the server's record over it.
        const bool stale = recordHasContent(kept) && textOf(kept, "md5") != textOf(remote, "md5");
        out[key] = stale ? remote : deepMerge(kept, remote);
    }
    return out;
}

void UserAssets::setConfig(json::object config) {
    m_config = std::move(config);
    Q_EMIT changed();
}

void UserAssets::restore(const json::value& assets) {
    // Downloads, retries and waiters are cleared before the map is replaced, so nothing from the
    // old set writes into the new one.
    clearFetchAssets();
    m_map.clear();
    m_pictures->clear();
    m_config = {};
    // A non-object value leaves the list empty.
    if (!assets.is_object()) return;
    const json::object& record = assets.get_object();
    if (const auto* c = record.if_contains("config"); c && c->is_object()) m_config = c->get_object();
    if (const auto* map = record.if_contains("map"); map && map->is_object())
        for (const auto& [key, value] : map->get_object())
            if (value.is_object()) {
                const std::string id(key);
                m_map[id] = AssetNode::fromJSON(id, value.get_object());
                // Each restored id is notified so the picture store and the views see it.
                notify(id);
            }
}

std::vector<AssetNodePtr> UserAssets::addFromDocument(const json::object& assets) {
    // The config is replaced whenever one is present, even if the map turns out to be empty.
    if (const auto* c = assets.if_contains("config"); c && c->is_object()) m_config = c->get_object();
    const auto* mapValue = assets.if_contains("map");
    // An absent or empty map returns before the sweep below, so existing nodes are not dropped.
    if (!mapValue || !mapValue->is_object() || mapValue->get_object().empty()) return {};
    const json::object& server = mapValue->get_object();

    std::vector<AssetNodePtr> added;
    std::set<std::string> listed;
    for (const auto& [key, value] : server) {
        if (!value.is_object()) continue;
        const std::string id(key);
        const json::object& remote = value.get_object();
        listed.insert(id);
        const AssetNodePtr existing = getAsset(id);
        // An existing node is kept and merged unless it holds content under a different md5. A
        // node with no content yet merges even when its md5 changed, since it has nothing stale to
        // throw away.
        if (existing && !(existing->hasContent() && existing->md5() != textOf(remote, "md5"))) {
            existing->mergeServerRecord(remote);
            notify(id);
            continue;
        }
        AssetNodePtr node = AssetNode::fromJSON(id, remote);
        // removeNode also cancels the old node's download, retry and queue place before the fresh
        // node takes its id.
        if (existing) removeNode(id);
        m_map[id] = node;
        added.push_back(node);
        notify(id);
    }
    // Ids absent from this document are removed; they are collected first because removeNode
    // erases from m_map.
    std::vector<std::string> dropped;
    for (const auto& [id, node] : m_map)
        if (!listed.count(id)) dropped.push_back(id);
    for (const auto& id : dropped) removeNode(id);

    // The added count covers only new or replaced nodes, not merged ones.
    publish("user:assets:add:complete", json::object{{"added", added.size()}}, LogLvl::TRACE);
    Q_EMIT changed();
    return added;
}

std::vector<AssetNodePtr> UserAssets::addAssets(const json::object& map) {
    std::vector<AssetNodePtr> added;
    for (const auto& [key, value] : map) {
        const std::string id(key);
        // Ids already listed are never touched here, unlike in addFromDocument.
        if (!value.is_object() || m_map.count(id)) continue;
        AssetNodePtr node = AssetNode::fromJSON(id, value.get_object());
        m_map[id] = node;
        added.push_back(node);
        notify(id);
    }
    publish("user:assets:add:complete", json::object{{"added", added.size()}}, LogLvl::TRACE);
    // The change is signalled only when something was added.
    if (!added.empty()) Q_EMIT changed();
    return added;
}

AssetNodePtr UserAssets::addAsset(const std::string& id, const json::object& record) {
    if (AssetNodePtr existing = getAsset(id)) return existing;
    AssetNodePtr node = AssetNode::fromJSON(id, record);
    m_map[id] = node;
    notify(id);
    Q_EMIT changed();
    return node;
}

std::string UserAssets::addBlobAsset(const std::string& id, const QByteArray& bytes) {
    // A ready node returns its URL without re-encoding; a node that is not ready is replaced.
    if (AssetNodePtr existing = getAsset(id); existing && existing->isReady()) return existing->base64();
    // The node is built and filled outside the map, so a failed encode leaves any existing entry
    // untouched.
    AssetNodePtr node = AssetNode::fromJSON(id, json::object{{"id", id}, {"type", "static"}, {"md5", id}});
    try {
        applyBlobBytes(*node, bytes, id);
    } catch (const BasicError& e) {
        Log::warn("user:assets:blob:error", json::object{{"id", id}, {"error", e.toJSON()}});
        // An empty string tells the caller the bytes could not be stored.
        return {};
    }
    // The old entry goes through removeNode so its download and retry are cancelled.
    if (m_map.count(id)) removeNode(id);
    m_map[id] = node;
    notify(id);
    publish("user:assets:fetch:result", json::object{{"id", id}, {"length", node->base64().size()}}, LogLvl::TRACE);
    Q_EMIT changed();
    return node->base64();
}

AssetNodePtr UserAssets::getAsset(const std::string& id) const {
    const auto it = m_map.find(id);
    return it == m_map.end() ? nullptr : it->second;
}

bool UserAssets::isLoading(const QString& id) const {
    const AssetNodePtr node = getAsset(id.toStdString());
    // Loading means listed, not ready and not failed; an unknown id is never loading.
    return node && !node->isReady() && !hasFailed(node->id());
}

bool UserAssets::needsDownload(const std::string& id) const {
    const AssetNodePtr node = getAsset(id);
    // Ids the default predicate claims are never downloaded, whether or not they are ready.
    return node && !(m_isDefault && m_isDefault(id)) && !node->isReady();
}

bool UserAssets::isQueued(const std::string& id) const {
    return std::find(m_queue.begin(), m_queue.end(), id) != m_queue.end();
}

void UserAssets::removeFromQueue(const std::string& id) {
    m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), id), m_queue.end());
}

// --- the queue ---

PCancelable<std::vector<AssetNodePtr>> UserAssets::fetchAssets(const std::vector<std::string>& ids) {
    // Each call starts retries afresh: pending retry timers and counts are dropped and all failure
    // marks cleared, so ids asked for again are downloaded anew.
    cancelAllRetries();
    m_retries.clear();
    // Ids whose failed or waiting state changes are gathered so that each is notified once.
    std::set<std::string> touched(m_failed.begin(), m_failed.end());
    m_failed.clear();
    // What is still queued or in flight stays waiting: its download is coming.
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (isQueued(*it) || m_inFlight.count(*it)) {
            ++it;
        } else {
            touched.insert(*it);
            it = m_waiting.erase(it);
        }
    }
    for (const auto& id : ids) {
        if (!needsDownload(id)) continue;
        m_waiting.insert(id);
        touched.insert(id);
        // An id already queued or downloading is not queued twice.
        if (!isQueued(id) && !m_inFlight.count(id)) m_queue.push_back(id);
    }
    for (const auto& id : touched) notify(id);

    // Each call adds its own waiter. It resolves with the nodes of its ids that are still listed,
    // once the whole queue drains, whether or not their downloads succeeded.
    Waiter waiter{ids, PCancelable<std::vector<AssetNodePtr>>()};
    m_waiters.push_back(waiter);
    // If nothing needs downloading, pump resolves the waiter straight away.
    pump();
    return waiter.result;
}

PCancelable<std::vector<AssetNodePtr>> UserAssets::fetchAllAssets() {
    std::vector<std::string> ids;
    ids.reserve(m_map.size());
    for (const auto& [id, node] : m_map) ids.push_back(id);
    return fetchAssets(ids);
}

void UserAssets::prioritizeAssets(const std::vector<std::string>& ids) {
    std::vector<std::string> front;
    for (const auto& id : ids) {
        // In-flight ids and ids needing no download are skipped, and duplicates in the list are
        // taken once.
        if (m_inFlight.count(id) || !needsDownload(id)) continue;
        if (std::find(front.begin(), front.end(), id) != front.end()) continue;
        removeFromQueue(id);
        // A pending retry and the failure mark are dropped, since the id goes to the front now.
        cancelRetry(id);
        m_retries.erase(id);
        m_failed.erase(id);
        m_waiting.insert(id);
        front.push_back(id);
    }
    // The ids go to the head in their given order: ids [a, b] with queue [c] give [a, b, c].
    m_queue.insert(m_queue.begin(), front.begin(), front.end());
    for (const auto& id : front) notify(id);
    pump();
}

void UserAssets::pump() {
    if (m_pumping) return;  // a download that ended synchronously; the loop below goes on
    m_pumping = true;
    // A configured concurrency of zero or below still allows one download at a time.
    const std::size_t limit = std::size_t(std::max<std::int64_t>(1, CONFIG.integer("assetFetchConcurrency")));
    // A local copy of the flag lets the loop check it even if a synchronous callback destroyed
    // this object.
    auto alive = m_alive;
    while (*alive && m_inFlight.size() < limit && !m_queue.empty()) {
        const std::string id = m_queue.front();
        m_queue.pop_front();
        const AssetNodePtr node = getAsset(id);
        // Entries removed, already ready or already downloading since they were queued are
        // skipped; their waiting mark is cleared unless a download still runs.
        if (!node || node->isReady() || m_inFlight.count(id)) {
            if (!m_inFlight.count(id) && m_waiting.erase(id)) notify(id);
            continue;
        }
        m_inFlight.insert(id);
        // A download can settle synchronously inside this call; m_pumping makes the nested pump in
        // downloadEnded return at once, and this loop carries on with the queue.
        fetchAsset(node).onSettled([this, alive, id](const PCancelable<AssetNodePtr>& result) {
            if (*alive) downloadEnded(id, result);
        });
    }
    // After destruction during the loop no member may be touched, so m_pumping and the waiters are
    // left alone.
    if (!*alive) return;
    m_pumping = false;
    // Waiters resolve only here and in clearFetchAssets, once the queue and the in-flight set are
    // both empty.
    resolveDrainedWaiters();
}

void UserAssets::downloadEnded(const std::string& id, const PCancelable<AssetNodePtr>& result) {
    m_inFlight.erase(id);
    m_waiting.erase(id);
    // Cancellations neither count as failures nor trigger retries; any other rejection marks the
    // id failed.
    if (result.isRejected() && !isCancelError(result.error())) {
        const AssetNodePtr node = getAsset(id);
        // In demo mode a missing connection is expected and is not published.
        const bool quiet = m_demo && errorName(result.error()) == "MissingConnectionError";
        if (!quiet)
            publish("user:assets:error",
                    json::object{{"id", id}, {"type", node ? node->type() : std::string()}, {"error", errorToJSON(result.error())}},
                    LogLvl::WARNING);
        m_failed.insert(id);
        scheduleRetry(id);
    }
    notify(id);
    pump();
}

void UserAssets::scheduleRetry(const std::string& id) {
    Retry& retry = m_retries[id];
    // retry.count counts retries already started; once it reaches assetRetryLimit no timer is set
    // and the id stays failed.
    if (retry.count >= CONFIG.integer("assetRetryLimit")) return;
    // The delay doubles with each retry: with a base of 500 ms, counts 0, 1 and 2 wait 500, 1000
    // and 2000 ms.
    const std::int64_t delayMs = CONFIG.integer("assetRetryBaseDelay") << retry.count;
    // A timer already pending for the id is replaced rather than doubled up.
    if (retry.timer) clock().cancel(retry.timer);
    auto alive = m_alive;
    retry.timer = clock().schedule(delayMs, [this, alive, id, delayMs] {
        if (*alive) retryDue(id, delayMs);
    });
}

void UserAssets::retryDue(const std::string& id, std::int64_t delayMs) {
    Retry& retry = m_retries[id];
    retry.timer = 0;
    if (!m_queue.empty()) {
        // The queue is still busy: wait the same time again.
        auto alive = m_alive;
        retry.timer = clock().schedule(delayMs, [this, alive, id, delayMs] {
            if (*alive) retryDue(id, delayMs);
        });
        return;
    }
    // The attempt counts when it comes due, even if the id then turns out to need no download.
    ++retry.count;
    publish("user:assets:retry", json::object{{"id", id}, {"attempt", retry.count}}, LogLvl::DEBUG);
    // An id that was removed, became ready, is a default asset, or is already downloading or
    // queued needs no retry.
    if (!needsDownload(id) || m_inFlight.count(id) || isQueued(id)) return;
    m_failed.erase(id);
    m_waiting.insert(id);
    m_queue.push_back(id);
    notify(id);
    pump();
}

void UserAssets::resolveDrainedWaiters() {
    // Resolving while anything is queued or downloading would hand out nodes whose content is
    // still missing.
    if (!m_queue.empty() || !m_inFlight.empty() || m_waiters.empty()) return;
    // The waiters are moved out first, so a waiter callback that calls fetchAssets adds to a fresh
    // list rather than the one being iterated.
    auto waiters = std::move(m_waiters);
    m_waiters.clear();
    for (auto& w : waiters) {
        std::vector<AssetNodePtr> records;
        for (const auto& id : w.ids)
            if (AssetNodePtr node = getAsset(id)) records.push_back(node);
        w.result.resolve(std::move(records));
    }
}

void UserAssets::cancelRetry(const std::string& id) {
    const auto it = m_retries.find(id);
    // Only the timer is stopped; the retry count is kept.
    if (it == m_retries.end() || !it->second.timer) return;
    clock().cancel(it->second.timer);
    it->second.timer = 0;
}

void UserAssets::cancelAllRetries() {
    for (auto& [id, retry] : m_retries)
        if (retry.timer) {
            clock().cancel(retry.timer);
            retry.timer = 0;
        }
}

void UserAssets::cancelDownloads(const std::vector<std::string>& ids) {
    std::vector<PCancelable<AssetNodePtr>> results;
    for (const auto& id : ids)
        if (auto it = m_running.find(id); it != m_running.end()) {
            results.push_back(it->second.result);
            m_running.erase(it);
        }
    for (auto& r : results) r.cancel();
}

void UserAssets::clearFetchAssets() {
    cancelAllRetries();
    m_retries.clear();
    m_queue.clear();
    // Every id that was waiting or failed is notified after the reset, so views drop their loading
    // and failed marks.
    std::set<std::string> touched(m_waiting.begin(), m_waiting.end());
    touched.insert(m_failed.begin(), m_failed.end());
    m_waiting.clear();
    m_failed.clear();
    std::vector<std::string> running;
    for (const auto& [id, d] : m_running) running.push_back(id);
    cancelDownloads(running);
    // The in-flight set is emptied here so that resolveDrainedWaiters below sees a drained state.
    m_inFlight.clear();
    for (const auto& id : touched) notify(id);
    // Waiters still pending resolve now, with whatever nodes exist.
    resolveDrainedWaiters();
}

void UserAssets::clear() {
    clearFetchAssets();
    m_map.clear();
    m_pictures->clear();
    m_config = {};
    Q_EMIT changed();
}

void UserAssets::removeNode(const std::string& id) {
    // Everything pending for the id is stopped first, so no download writes into a node that is no
    // longer listed.
    cancelDownloads({id});
    removeFromQueue(id);
    cancelRetry(id);
    m_retries.erase(id);
    m_waiting.erase(id);
    m_failed.erase(id);
    m_map.erase(id);
    // notify is not used because the node is already gone; the picture store drops the id and
    // assetChanged tells the views.
    m_pictures->remove(qid(id));
    Q_EMIT assetChanged(qid(id));
}

// --- one asset's content ---

PCancelable<AssetNodePtr> UserAssets::fetchAsset(const AssetNodePtr& node) {
    PCancelable<AssetNodePtr> wait;
    if (!node) {
        // A null node settles at once with a rejection.
        wait.reject(MissingAssetError("Missing asset!"));
        return wait;
    }
    // Each caller gets its own wait: cancelling it rejects only this wait with AssetLoadCanceled,
    // while the shared download runs on for other callers.
    wait.setCancelError(AssetLoadCanceled("Asset load canceled", json::object{{"id", node->id()}}));
    startDownload(node).onSettled([wait](const PCancelable<AssetNodePtr>& download) {
        if (download.isRejected())
            wait.reject(download.error());
        else
            wait.resolve(download.value());
    });
    return wait;
}

PCancelable<AssetNodePtr> UserAssets::startDownload(const AssetNodePtr& node) {
    const std::string id = node->id();
    // A download already running for the id is shared rather than started again.
    if (auto it = m_running.find(id); it != m_running.end()) return it->second.result;
    // A ready node resolves immediately, without any read.
    if (node->isReady()) return PCancelable<AssetNodePtr>::resolved(node);

    PCancelable<AssetNodePtr> result;
    result.setCancelError(AssetFetchCanceled("Asset fetch canceled", json::object{{"id", id}}));
    m_running[id] = Download{result};
    auto alive = m_alive;
    result.onSettled([this, alive, id](const PCancelable<AssetNodePtr>& settled) {
        if (!*alive) return;
        // The entry is erased only while it still belongs to this download, so a newer download
        // under the same id stays listed.
        if (auto it = m_running.find(id); it != m_running.end() && it->second.result == settled) m_running.erase(it);
    });

    Log::trace("user:assets:fetch", json::object{{"id", id}, {"type", node->type()}, {"md5", node->md5()}});
    PCancelable<AssetNodePtr> work;
    // A throwing loadContent becomes a rejected download instead of an escaping exception.
    try {
        work = loadContent(node);
    } catch (...) {
        work = PCancelable<AssetNodePtr>::rejected(std::current_exception());
    }
    // Cancelling the download also cancels the read underneath it.
    result.onCancel([work] { work.cancel(); });
    work.onSettled([this, alive, node, result](const PCancelable<AssetNodePtr>& done) {
        if (!*alive) return;
        if (done.isRejected()) {
            // Whoever cancelled the read (the connection went away), the download was cancelled.
            if (isCancelError(done.error()))
                result.reject(AssetFetchCanceled("Asset fetch canceled", json::object{{"id", node->id()}}));
            else
                result.reject(done.error());
            return;
        }
        // A download already cancelled neither publishes nor resolves, though the node may already
        // hold the new content.
        if (result.isSettled()) return;
        publish("user:assets:fetch:result", json::object{{"id", node->id()}, {"length", node->base64().size()}},
                LogLvl::TRACE);
        // Listeners are told of the change before the waiting callers resolve.
        Q_EMIT changed();
        result.resolve(node);
    });
    return result;
}

PCancelable<AssetNodePtr> UserAssets::loadContent(const AssetNodePtr& node) {
    if (node->type() == "sprite-icon") {
        // A sprite icon has no file of its own: its picture is cut from the sheet named by
        // spriteId once the sheet has downloaded.
        const std::string spriteId = node->configText("spriteId");
        const AssetNodePtr sheet = getAsset(spriteId);
        if (!sheet)
            return PCancelable<AssetNodePtr>::rejected(
                MissingAssetError("Missing sprite for icon!", json::object{{"id", node->id()}, {"spriteId", spriteId}}));
        Log::trace("user:assets:fetch:sprite", json::object{{"id", node->id()}, {"spriteId", spriteId}});
        // A wait of its own: cancelling this icon leaves the sheet's download to its other icons.
        return fetchAsset(sheet).then([node, sheet](const AssetNodePtr&) {
            applySpriteCut(*node, *sheet);
            return node;
        });
    }
    // Without a reader set, every download other than a sprite icon fails.
    if (!m_fetch) return PCancelable<AssetNodePtr>::rejected(MissingAssetError("No asset reader!"));
    const std::string request = assetRequestPath(*node);
    // SVG assets keep their text as well as the URL; every other type is stored as a base64 data
    // URL.
    const bool svg = node->type() == "svg";
    return m_fetch(request).then([node, request, svg](const QByteArray& bytes) {
        if (svg)
            applySvgBytes(*node, bytes, request);
        else
            applyBlobBytes(*node, bytes, request);
        return node;
    });
}

// --- output ---

json::object UserAssets::toJSON(bool exportData) const {
    json::object map;
    // Each node is exported under its map id.
    for (const auto& [id, node] : m_map) map[id] = node->toJSON(exportData);
    return json::object{{"config", m_config}, {"map", std::move(map)}};
}

void UserAssets::publish(std::string_view topic, json::object data, LogLvl level) {
    // With a bus, the event goes out through it at the given log level; without one it is only
    // logged.
    if (m_bus) {
        PublishOptions options;
        options.logLevel = level;
        m_bus->publish(topic, data, options);
        return;
    }
    Log::publishLog(level, topic, json::value(std::move(data)));
}

void UserAssets::notify(const std::string& id) {
    // The failed flag is read at notify time, so callers update m_failed before notifying.
    if (const AssetNodePtr node = getAsset(id)) m_pictures->update(*node, hasFailed(id));
    Q_EMIT assetChanged(qid(id));
}

}  // namespace veltra
