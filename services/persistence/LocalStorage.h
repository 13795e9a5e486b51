#pragma once
// The local store of the application: the persistent store (a file in the per-user
// application data folder) and the temporary store of a temporary session (memory
// only). A temporary session reads and writes only the temporary store.
//
// Values are compact JSON texts. A missing entry reads as an empty record; an entry
// that cannot be read or is not JSON is reported under the reader's tag and reads as an
// empty record. Deleting an entry writes null under its key.
#include "core/Json.h"
#include "services/persistence/KeyValueStore.h"

#include <QObject>

#include <memory>
#include <string>

namespace veltra {

class LocalStorage : public QObject {
    Q_OBJECT
public:
    enum class Kind { Persistent, Temporary };

    // persistent: nullptr for the SQLite file at defaultFilePath().
    explicit LocalStorage(std::unique_ptr<KeyValueStore> persistent = {},
                          std::unique_ptr<KeyValueStore> temporary = {}, QObject* parent = nullptr);
    ~LocalStorage() override;

    // "{AppDataLocation}/veltra.sqlite": named after the application's maker word.
    static QString defaultFilePath();

    // Opens both stores; ready when either opened (storage:ready, else storage:error).
    bool init();
    bool isReady() const { return m_ready; }
    // A temporary session: every operation goes to the temporary store.
    void setTemporarySession(bool temporary) { m_temporarySession = temporary; }
    bool isTemporarySession() const { return m_temporarySession; }

    StoredEntry getItem(std::string_view key, Kind kind = Kind::Persistent);
    // The entry as a JSON value: null when missing or deleted. An unreadable or invalid
    // entry is reported under errorTag with the key and reads as null; *failed is set.
    json::value readValue(std::string_view key, std::string_view errorTag, bool* failed = nullptr,
                          Kind kind = Kind::Persistent);
    // Like readValue, but anything other than a JSON object reads as an empty record.
    json::object readRecord(std::string_view key, std::string_view errorTag, bool* failed = nullptr,
                            Kind kind = Kind::Persistent);

    void setItem(std::string key, const json::value& value, Kind kind = Kind::Persistent);
    void setItemText(std::string key, std::string text, Kind kind = Kind::Persistent);
    // Large records: produce runs on the store's worker where there is one.
    void setItemProduced(std::string key, KeyValueStore::Producer produce, Kind kind = Kind::Persistent);
    void deleteItem(std::string key, Kind kind = Kind::Persistent);
    // The keys of present (not deleted) entries that end with suffix.
    std::vector<std::string> keysEndingWith(std::string_view suffix, Kind kind = Kind::Persistent);
    // Clears both stores.
    void clearData();
    // Clears the temporary store.
    void clearSessionData();
    // Returns once every write has reached its medium.
    void flush();

    // One store itself, whatever the session.
    KeyValueStore& store(Kind kind);

private:
    Kind route(Kind kind) const { return m_temporarySession ? Kind::Temporary : kind; }

    std::unique_ptr<KeyValueStore> m_persistent;
    std::unique_ptr<KeyValueStore> m_temporary;
    bool m_ready = false;
    bool m_temporarySession = false;
};

}  // namespace veltra
