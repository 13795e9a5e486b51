#pragma once
// The user's assets (the `assets` part of a user): the records of the interface
// document's assets map, their content, and the bounded download queue that fills it.
//
// The network stays outside: the list is given a fetch function that reads an asset's
// bytes by request path (the session's assetRead). Everything runs on the interface
// thread; retries wait on clock(), so tests run in virtual time.
//
// The login fills the list when an interface loads (restore() with the saved assets file,
// then addFromDocument() with the document's `assets`, then fetchAllAssets()) and calls
// clearFetchAssets() at logout. The assets file is toJSON(); it is written after the
// model events this list publishes (user:assets:add:complete, user:assets:fetch:result).
#include "assets/user/AssetNode.h"
#include "core/Clock.h"
#include "core/Json.h"
#include "core/PCancelable.h"
#include "core/log/Log.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace veltra {

class EventBus;
class UserAssetPictures;

class UserAssets : public QObject {
    Q_OBJECT
public:
    // Reads the bytes stored under a request path; empty bytes count as an empty answer.
    using FetchBytes = std::function<PCancelable<QByteArray>(const std::string& request)>;
    // Whether an id is one of the application's default assets (never downloaded).
    using DefaultAssetCheck = std::function<bool(std::string_view id)>;
    using AssetMap = std::map<std::string, AssetNodePtr>;

    explicit UserAssets(QObject* parent = nullptr);
    ~UserAssets() override;

    void setFetch(FetchBytes fetch) { m_fetch = std::move(fetch); }
    void setDefaultAssetCheck(DefaultAssetCheck check) { m_isDefault = std::move(check); }
    // Events go to the model's bus (and so to the log); without one only to the log.
    void setEventBus(EventBus* bus) { m_bus = bus; }
    // A demo account's downloads that fail for lack of a connection are not reported.
    void setDemo(bool demo) { m_demo = demo; }

    // The server's map over the cached one: a cached record is kept with its content
    // unless it has content and the server's md5 differs; the server's members win; ids
    // the server no longer lists are dropped. An absent or empty server map keeps the cache.
    static json::object mergeAssets(const json::object& cached, const json::object& server);

    // The saved assets file's `assets` ({config, map}): replaces the list (running work
    // is cancelled).
    void restore(const json::value& assets);
    // The document's `assets` ({map, config?}): merged over the list as mergeAssets does
    // (records with unchanged content stay the same objects). Returns the records that are
    // new or were replaced; publishes user:assets:add:complete.
    std::vector<AssetNodePtr> addFromDocument(const json::object& assets);
    // Adds records whose ids are not present yet; returns them; publishes user:assets:add:complete.
    std::vector<AssetNodePtr> addAssets(const json::object& map);
    AssetNodePtr addAsset(const std::string& id, const json::object& record);
    // Bytes that came by another route (a camera snapshot) as a "static" asset of the
    // sniffed type; an already ready record answers its content. Returns the data URL.
    std::string addBlobAsset(const std::string& id, const QByteArray& bytes);

    // Queues the ids that exist, are not default assets and are not ready; completes with
    // the records of the ids once the queue has drained (ready, failed or still missing).
    PCancelable<std::vector<AssetNodePtr>> fetchAssets(const std::vector<std::string>& ids);
    PCancelable<std::vector<AssetNodePtr>> fetchAllAssets();
    // Moves the ids to the front of the queue in this order (a page about to be shown).
    void prioritizeAssets(const std::vector<std::string>& ids);
    // One record's content; one download per id at a time, shared by every caller.
    // Fails with AssetFetchCanceled when the download is cancelled, with AssetLoadCanceled
    // when this caller cancels its own wait.
    PCancelable<AssetNodePtr> fetchAsset(const AssetNodePtr& node);
    // Cancels every download and retry and forgets the waiting and failed sets (logout).
    void clearFetchAssets();
    // Empties the list as well.
    void clear();

    AssetNodePtr getAsset(const std::string& id) const;
    bool hasAsset(const std::string& id) const { return m_map.count(id) != 0; }
    bool isWaiting(const std::string& id) const { return m_waiting.count(id) != 0; }
    bool hasFailed(const std::string& id) const { return m_failed.count(id) != 0; }
    const AssetMap& map() const { return m_map; }
    const json::object& config() const { return m_config; }
    void setConfig(json::object config);

    std::size_t inFlightCount() const { return m_inFlight.size(); }
    std::size_t queuedCount() const { return m_queue.size(); }
    // The ids in the queue, front first.
    std::vector<std::string> queuedIds() const { return {m_queue.begin(), m_queue.end()}; }

    // {config, map}; with exportData every record also carries its data.
    json::object toJSON(bool exportData = false) const;

    // What the picture provider reads (shared across threads).
    std::shared_ptr<UserAssetPictures> pictures() const { return m_pictures; }

    // For the views: a record that exists but has no content yet and has not failed.
    Q_INVOKABLE bool isLoading(const QString& id) const;

Q_SIGNALS:
    // A record's content, waiting or failed state changed.
    void assetChanged(const QString& id);
    // The saved form changed (records added, replaced or filled).
    void changed();

private:
    struct Download {
        PCancelable<AssetNodePtr> result;
    };
    struct Waiter {
        std::vector<std::string> ids;
        PCancelable<std::vector<AssetNodePtr>> result;
    };
    struct Retry {
        int count = 0;
        TimerId timer = 0;
    };

    PCancelable<AssetNodePtr> startDownload(const AssetNodePtr& node);
    PCancelable<AssetNodePtr> loadContent(const AssetNodePtr& node);
    void pump();
    void downloadEnded(const std::string& id, const PCancelable<AssetNodePtr>& result);
    void scheduleRetry(const std::string& id);
    void retryDue(const std::string& id, std::int64_t delayMs);
    void resolveDrainedWaiters();
    void cancelRetry(const std::string& id);
    void cancelAllRetries();
    void cancelDownloads(const std::vector<std::string>& ids);
    void removeFromQueue(const std::string& id);
    bool isQueued(const std::string& id) const;
    bool needsDownload(const std::string& id) const;
    void replaceNode(const AssetNodePtr& node);
    void removeNode(const std::string& id);
    void publish(std::string_view topic, json::object data, LogLvl level);
    void notify(const std::string& id);

    FetchBytes m_fetch;
    DefaultAssetCheck m_isDefault;
    EventBus* m_bus = nullptr;
    bool m_demo = false;
    bool m_pumping = false;

    json::object m_config;
    AssetMap m_map;
    std::set<std::string> m_waiting;
    std::set<std::string> m_failed;
    std::deque<std::string> m_queue;
    std::set<std::string> m_inFlight;
    std::map<std::string, Retry> m_retries;
    std::map<std::string, Download> m_running;
    std::vector<Waiter> m_waiters;
    std::shared_ptr<UserAssetPictures> m_pictures;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace veltra
