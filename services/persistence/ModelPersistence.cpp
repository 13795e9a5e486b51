/*
 * Saves the model, the settings, the users list and, for each account, its node, interface and
 * assets to LocalStorage, each through its own DebouncedWriter keyed by entry and user id. Bus
 * topics listed in topicTable trigger these writers, and a per-user entry goes to the active
 * account. When a writer fires, write() takes a fresh record from PersistenceSource, turns it into
 * text through SecretRecords::scrub and stores it. followTopics connects the bus. flushAll runs on
 * destruction and, once flushOnApplicationQuit has been called, when the application quits.
 */
#include "services/persistence/ModelPersistence.h"

#include "core/Config.h"
#include "core/log/Log.h"
#include "services/persistence/SecretScrubber.h"
#include "services/persistence/StoreKeys.h"

#include <QCoreApplication>

namespace veltra {

namespace {

using Entry = ModelPersistence::Entry;

// A bus topic and the entries it marks for saving.
struct TopicEntries {
    const char* topic;
    std::vector<Entry> entries;
};

const std::vector<TopicEntries>& topicTable() {
    using E = Entry;
    // Built once on first call; one entry may be triggered by many topics, and its debounced
    // writer merges them.
    static const std::vector<TopicEntries> table{
        {"localization:active:set", {E::Model}},
        {"model:ready", {E::Model}},
        {"user:change", {E::Model, E::Settings, E::Users}},
        {"user:delete:storage", {E::Model, E::Settings, E::Users}},
        {"user:login:canceled", {E::Model, E::Users}},
        {"user:login:success", {E::Model, E::Users, E::UserNode, E::UserInterface}},
        {"user:logout", {E::Model, E::Users}},
        {"user:ready", {E::Model, E::Users, E::UserNode, E::UserInterface, E::UserAssets}},
        {"users:remove", {E::Model, E::Settings, E::Users}},
        {"users:active", {E::Model, E::Settings, E::Users}},
        {"theme:config:update", {E::Model, E::Settings}},
        {"logs:config:update", {E::Model, E::Settings}},
        {"settings:set", {E::Settings}},
        {"session:storage:set:response", {E::UserNode}},
        {"user:interface:remote:load", {E::UserInterface}},
        {"user:assets:add:complete", {E::UserAssets}},
        {"user:assets:fetch:result", {E::UserAssets}},
    };
    return table;
}

// Empty when data is not an object or has no string id; callers treat empty as no account.
std::string idOf(const json::value& data) {
    if (data.is_object())
        if (const auto* id = data.get_object().if_contains("id"); id && id->is_string())
            return std::string(asView(id->get_string()));
    return {};
}

}  // namespace

ModelPersistence::ModelPersistence(LocalStorage& storage, SecretStore& secrets, PersistenceSource& source,
                                   QObject* parent)
    : QObject(parent), m_storage(storage), m_source(source), m_secretRecords(secrets) {}

// Pending writes are flushed before unsubscribing, while the source can still supply records.
ModelPersistence::~ModelPersistence() {
    flushAll();
    if (m_bus)
        for (const auto& [topic, key] : m_subscriptions) m_bus->unsubscribe(topic, key);
}

void ModelPersistence::followTopics(EventBus& bus) {
    m_bus = &bus;
    // Each subscription is named "persistence:<topic>", such as "persistence:users:remove", so the
    // destructor removes exactly these.
    const std::string key = "persistence";
    for (const TopicEntries& t : topicTable()) {
        const std::vector<Entry> entries = t.entries;
        const std::string topic = t.topic;
        bus.subscribe(
            topic,
            [this, entries, topic](const json::value& data) {
                // The account's files first, while its records are still in memory.
                if (topic == "users:remove") {
                    // The removed account's files go first: pending writers are canceled and
                    // entries deleted before the triggers below.
                    const std::string id = idOf(data);
                    if (!id.empty()) {
                        removeUserFiles(id);
                        // user:delete:storage is itself in the table, so it also triggers Model,
                        // Settings and Users.
                        m_bus->publish("user:delete:storage", json::object{{"event", data}, {"id", id}});
                    }
                }
                for (Entry e : entries) trigger(e);
                // The account that was active may be replaced now: its pending files
                // are written for it, before anything else changes.
                if (topic == "users:active" || topic == "user:logout") {
                    // Flushes the per-user writers of every account, not only of the one being
                    // replaced.
                    for (auto& [slot, w] : m_writers)
                        if (isPerUser(slot.first)) w->flush();
                }
            },
            key + ":" + topic);
        m_subscriptions.emplace_back(topic, key + ":" + topic);
    }
}

void ModelPersistence::flushOnApplicationQuit() {
    // UniqueConnection keeps repeated calls from flushing twice at quit.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ModelPersistence::flushAll, Qt::UniqueConnection);
}

DebouncedWriter& ModelPersistence::writer(Entry entry, const std::string& userId) {
    // Writers are made on first use; the assets writer takes its delay from a separate config key.
    auto& slot = m_writers[{entry, userId}];
    if (!slot) {
        const std::int64_t delay = entry == Entry::UserAssets ? CONFIG.integer("debounceAssetSaveToFileTimeout")
                                                              : CONFIG.integer("debounceSaveToFileTimeout");
        slot = std::make_unique<DebouncedWriter>(delay, [this, entry, userId] { write(entry, userId); });
    }
    return *slot;
}

void ModelPersistence::trigger(Entry entry) {
    // Shared entries live under an empty user id.
    if (!isPerUser(entry)) {
        writer(entry, {}).trigger();
        return;
    }
    // With no active account, a per-user trigger is dropped.
    if (const auto active = m_source.activeUserId(); active && !active->empty()) writer(entry, *active).trigger();
}

void ModelPersistence::triggerForUser(Entry entry, const std::string& userId) {
    // Shared entries and empty ids are ignored here.
    if (isPerUser(entry) && !userId.empty()) writer(entry, userId).trigger();
}

void ModelPersistence::save(const std::string& reason) {
    Log::info("model:save", json::object{{"reason", reason}});
    // Calls runNow on the three shared writers and, with an active account, on its three per-user
    // writers, instead of triggering them.
    for (Entry e : {Entry::Model, Entry::Settings, Entry::Users}) writer(e, {}).runNow();
    if (const auto active = m_source.activeUserId(); active && !active->empty())
        for (Entry e : {Entry::UserNode, Entry::UserInterface, Entry::UserAssets}) writer(e, *active).runNow();
}

void ModelPersistence::flushAll() {
    // Writers first, then storage, so what they wrote reaches the medium before return.
    for (auto& [slot, w] : m_writers) w->flush();
    m_storage.flush();
}

void ModelPersistence::flushUser(const std::string& userId) {
    for (auto& [slot, w] : m_writers)
        if (slot.second == userId) w->flush();
}

void ModelPersistence::removeUserFiles(const std::string& userId) {
    for (Entry e : {Entry::UserNode, Entry::UserInterface, Entry::UserAssets}) {
        // Canceling keeps a pending write from storing the entries again after they are deleted.
        if (auto it = m_writers.find({e, userId}); it != m_writers.end()) it->second->cancel();
    }
    for (const std::string& key :
         {StoreKeys::userNode(userId), StoreKeys::userInterface(userId), StoreKeys::userAssets(userId)}) {
        // Deleting writes null under the key; forget drops the secrets kept for it.
        m_storage.deleteItem(key);
        m_secretRecords.forget(key);
    }
}

void ModelPersistence::reset() {
    Log::info("model:reset");
    // Pending writes are canceled before the clear so none recreates an entry; the flush makes the
    // clear reach the medium.
    for (auto& [slot, w] : m_writers) w->cancel();
    m_storage.clearData();
    m_storage.flush();
}

bool ModelPersistence::hasPendingWrites() const {
    for (const auto& [slot, w] : m_writers)
        if (w->isPending()) return true;
    return false;
}

void ModelPersistence::write(Entry entry, const std::string& userId) {
    switch (entry) {
    case Entry::Model: {
        json::object record = m_source.modelRecord();
        // Settings are saved under their own key, so they are taken out of the model record.
        record.erase("Settings");
        Log::trace("model:write:storage");
        const std::string key = StoreKeys::model();
        m_storage.setItemText(key, m_secretRecords.scrub(key, std::move(record)));
        return;
    }
    case Entry::Settings: {
        Log::trace("settings:write:storage");
        const std::string key = StoreKeys::settings();
        m_storage.setItemText(key, m_secretRecords.scrub(key, m_source.settingsRecord()));
        return;
    }
    case Entry::Users: {
        Log::trace("users:write:storage");
        const std::string key = StoreKeys::users();
        m_storage.setItemText(key, m_secretRecords.scrub(key, json::object{{"list", m_source.userList()}}));
        return;
    }
    case Entry::UserNode: {
        auto node = m_source.userNode(userId);
        // Without a node, nothing is written and the stored entry stays as it was.
        if (!node) return;
        Log::info("user:write", json::object{{"id", userId}});
        Log::trace("user:write:storage", json::object{{"id", userId}});
        const std::string key = StoreKeys::userNode(userId);
        m_storage.setItemText(key, m_secretRecords.scrub(key, std::move(*node)));
        return;
    }
    case Entry::UserInterface: writeInterface(userId); return;
    case Entry::UserAssets: {
        auto assets = m_source.userAssets(userId);
        if (!assets) return;
        const std::string key = StoreKeys::userAssets(userId);
        std::string text = m_secretRecords.scrub(key, std::move(*assets));
        Log::trace("user:assets:write:storage", json::object{{"id", userId}, {"length", text.size()}});
        m_storage.setItemText(key, std::move(text));
        return;
    }
    }
}

void ModelPersistence::writeInterface(const std::string& userId) {
    auto snapshot = m_source.userInterface(userId);
    if (!snapshot) return;
    const std::string key = StoreKeys::userInterface(userId);
    // A record is built when there is a parsed document or no server text; with neither, ui is
    // stored as null.
    if (snapshot->document || !snapshot->serverText) {
        json::object record{{"id", userId}, {"uiMd5", snapshot->uiMd5},
                            {"ui", snapshot->document ? *snapshot->document : json::value(nullptr)}};
        std::string text = m_secretRecords.scrub(key, std::move(record));
        Log::trace("user:interface:write:storage", json::object{{"id", userId}, {"length", text.size()}});
        m_storage.setItemText(key, std::move(text));
        return;
    }
    // The server's text goes out as it came; only its secrets are taken out, on the
    // worker, and handed back here for the secret store.
    std::shared_ptr<const std::string> ui = snapshot->serverText;
    Log::trace("user:interface:write:storage", json::object{{"id", userId}, {"length", ui->size()}});
    // Yields {"id":"u1","uiMd5":"abc","ui": with both values escaped by the serializer; the body
    // and a closing brace complete the record.
    const std::string head =
        "{\"id\":" + json::serialize(json::value(userId)) + ",\"uiMd5\":" + json::serialize(json::value(snapshot->uiMd5)) +
        ",\"ui\":";
    // produce may run on the store's worker, so it touches only ui, head, key and its locals; this
    // is used only to queue keepSecrets back onto this object's thread.
    m_storage.setItemProduced(key, [this, ui, head, key]() {
        std::string scrubbed;
        json::object secrets;
        // The cheap check spares a parse; if it finds nothing, parsing fails or no secret is
        // found, the server's text is stored unchanged.
        if (SecretScrubber::mayContainSecrets(*ui)) {
            bool ok = false;
            json::value doc = parseJsonOrNull(*ui, &ok);
            if (ok) {
                secrets = SecretScrubber::extract(doc);
                if (!secrets.empty()) scrubbed = json::serialize(doc);
            }
        }
        QMetaObject::invokeMethod(
            this, [this, key, secrets] { m_secretRecords.keepSecrets(key, secrets); }, Qt::QueuedConnection);
        const std::string& body = secrets.empty() ? *ui : scrubbed;
        std::string text;
        // One extra byte is reserved for the closing brace.
        text.reserve(head.size() + body.size() + 1);
        text += head;
        text += body;
        text += '}';
        return text;
    });
}

}  // namespace veltra
