/*
 * Puts LocalStorage over two KeyValueStores, by default a SQLite file for persistent data and an
 * in-memory store for temporary data. init opens both and must run first. Every read and write
 * then goes through route(), which sends it to the temporary store during a temporary session. An
 * operation on a store that did not open does nothing, or reads as missing. Deleting writes the
 * text null instead of removing the key, so readValue reads null and keysEndingWith skips such
 * keys.
 */
#include "services/persistence/LocalStorage.h"

#include "core/log/Log.h"
#include "services/persistence/MemoryKeyValueStore.h"
#include "services/persistence/SqliteKeyValueStore.h"

#include <QDir>
#include <QStandardPaths>

namespace veltra {

LocalStorage::LocalStorage(std::unique_ptr<KeyValueStore> persistent, std::unique_ptr<KeyValueStore> temporary,
                           QObject* parent)
    : QObject(parent), m_persistent(std::move(persistent)), m_temporary(std::move(temporary)) {
    // Null arguments get the default media.
    if (!m_persistent) m_persistent = std::make_unique<SqliteKeyValueStore>(defaultFilePath());
    if (!m_temporary) m_temporary = std::make_unique<MemoryKeyValueStore>();
    // Only a SQLite store reports failed writes, through a signal; write returns nothing, so the
    // log is the only trace of a failure.
    if (auto* sqlite = dynamic_cast<SqliteKeyValueStore*>(m_persistent.get())) {
        connect(sqlite, &SqliteKeyValueStore::writeFailed, this, [](const QString& key, const QString& problem) {
            Log::error("storage:write:error", json::object{{"key", key.toStdString()}, {"error", problem.toStdString()}});
        });
    }
}

// Flushes before the stores are destroyed, so queued writes reach their medium.
LocalStorage::~LocalStorage() { flush(); }

QString LocalStorage::defaultFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("veltra.sqlite"));
}

bool LocalStorage::init() {
    Log::trace("init:BrowserStorage");
    bool any = false;
    // Each store is opened on its own; one failing does not keep the other closed.
    for (auto [name, st] : {std::pair{"local", m_persistent.get()}, std::pair{"session", m_temporary.get()}}) {
        QString problem;
        const bool opened = st->open(&problem);
        if (opened) {
            any = true;
            Log::trace("storage:browser:ready", json::object{{"name", name}, {"medium", st->medium().toStdString()}});
            // A store that opened but still gave a problem recovered from it, and that problem is
            // logged.
            if (!problem.isEmpty())
                Log::error("storage:browser:recovered",
                           json::object{{"name", name}, {"error", problem.toStdString()}});
        } else {
            Log::error("storage:browser:ready:error", json::object{{"name", name}, {"error", problem.toStdString()}});
        }
    }
    // A quarantined path means a file was moved aside, reported under storage:corrupt with where
    // it went.
    if (auto* sqlite = dynamic_cast<SqliteKeyValueStore*>(m_persistent.get()); sqlite && sqlite->isOpen()) {
        if (!sqlite->quarantinedPath().isEmpty())
            Log::error("storage:corrupt", json::object{{"movedTo", sqlite->quarantinedPath().toStdString()}});
        // A newer schema only logs a warning; the store is still used.
        if (sqlite->foundSchemaVersion() > SqliteKeyValueStore::kSchemaVersion)
            Log::warn("storage:version:newer", json::object{{"found", sqlite->foundSchemaVersion()},
                                                            {"supported", SqliteKeyValueStore::kSchemaVersion}});
        // A file in the user's own data folder is never evicted: the answer to "persist".
        Log::info("storage:browser:persist", json::object{{"persisted", true}});
    }
    // Ready when at least one store opened: if SQLite fails and memory opens, init returns true
    // and storage:ready logs local false, session true.
    m_ready = any;
    if (any)
        Log::info("storage:ready", json::object{{"ready", true}, {"local", m_persistent->isOpen()},
                                                {"session", m_temporary->isOpen()}});
    else
        Log::error("storage:error", json::object{{"ready", false}});
    return any;
}

// Does not route, so a caller reaches the persistent store even during a temporary session.
KeyValueStore& LocalStorage::store(Kind kind) { return kind == Kind::Temporary ? *m_temporary : *m_persistent; }

StoredEntry LocalStorage::getItem(std::string_view key, Kind kind) {
    KeyValueStore& st = store(route(kind));
    // An unopened store reads as a default StoredEntry, which is Missing.
    if (!st.isOpen()) return {};
    return st.read(key);
}

json::value LocalStorage::readValue(std::string_view key, std::string_view errorTag, bool* failed, Kind kind) {
    if (failed) *failed = false;
    const StoredEntry entry = getItem(key, kind);
    std::string problem = entry.problem;
    // Present and valid JSON returns the value; a deleted entry holds null and returns null with
    // failed left false.
    if (entry.state == StoredEntry::State::Present) {
        bool ok = false;
        json::value v = parseJsonOrNull(entry.text, &ok);
        if (ok) return v;
        // Present but unparsable and Unreadable both fall through to the failure report, with "not
        // JSON" or the store's own reason.
        problem = "not JSON";
    } else if (entry.state == StoredEntry::State::Missing) {
        return nullptr;
    }
    if (failed) *failed = true;
    Log::error(errorTag, json::object{{"key", std::string(key)}, {"error", problem}});
    return nullptr;
}

json::object LocalStorage::readRecord(std::string_view key, std::string_view errorTag, bool* failed, Kind kind) {
    json::value v = readValue(key, errorTag, failed, kind);
    // Missing, deleted or failed reads are null and give an empty record with nothing more logged;
    // any other kind, such as stored [1,2], is logged as "not a record" and sets failed.
    if (v.is_object()) return std::move(v.get_object());
    if (!v.is_null()) {
        if (failed) *failed = true;
        Log::error(errorTag, json::object{{"key", std::string(key)}, {"error", "not a record"}});
    }
    return {};
}

void LocalStorage::setItem(std::string key, const json::value& value, Kind kind) {
    setItemText(std::move(key), json::serialize(value), kind);
}

void LocalStorage::setItemText(std::string key, std::string text, Kind kind) {
    KeyValueStore& st = store(route(kind));
    // A write to a store that did not open is dropped without a report.
    if (st.isOpen()) st.write(std::move(key), std::move(text));
}

void LocalStorage::setItemProduced(std::string key, KeyValueStore::Producer produce, Kind kind) {
    KeyValueStore& st = store(route(kind));
    // produce is never called when the store did not open.
    if (st.isOpen()) st.writeProduced(std::move(key), std::move(produce));
}

void LocalStorage::deleteItem(std::string key, Kind kind) { setItemText(std::move(key), "null", kind); }

std::vector<std::string> LocalStorage::keysEndingWith(std::string_view suffix, Kind kind) {
    KeyValueStore& target = store(route(kind));
    if (!target.isOpen()) return {};
    // A deleted entry holds null.
    std::vector<std::string> keys;
    // Each candidate key is read back so that deleted entries, whose text is exactly null, are
    // left out.
    for (std::string& key : target.keysEndingWith(suffix))
        if (target.read(key).text != "null") keys.push_back(std::move(key));
    return keys;
}

// Ignores the temporary session and clears both stores.
void LocalStorage::clearData() {
    for (KeyValueStore* st : {m_persistent.get(), m_temporary.get()})
        if (st->isOpen()) st->clear();
}

void LocalStorage::clearSessionData() {
    if (m_temporary->isOpen()) m_temporary->clear();
}

void LocalStorage::flush() {
    for (KeyValueStore* st : {m_persistent.get(), m_temporary.get()})
        if (st->isOpen()) st->flush();
}

}  // namespace veltra
