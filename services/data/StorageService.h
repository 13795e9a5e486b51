#pragma once
// The server-side storage of the user's preferences: two command families (shared and
// plain), text and byte values, key deletion and set events.
//
// Addresses are built from their parts, never split from a joined text, so a project id
// or user name containing "/" cannot point a request at another table or key.
#include "core/Json.h"
#include "core/PCancelable.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <string>

namespace veltra {

class NodeEventRouter;
class SessionContext;

enum class StorageFamily { Shared, Plain };

struct StorageAddress {
    std::string dbName;  // the project id
    std::string table;   // "USER_" + user name
    std::string key;     // the entry's name

    static StorageAddress forUser(const std::string& projectId, const std::string& userName, const std::string& name);
    // "{dbName}/{table}/{key}", for logs only.
    std::string text() const { return dbName + "/" + table + "/" + key; }
    json::object toJson() const { return {{"dbName", dbName}, {"table", table}, {"key", key}}; }
    bool operator==(const StorageAddress&) const = default;
};

// A set event: the address for a text event, the bytes for a byte event.
struct StorageEvent {
    StorageFamily family = StorageFamily::Shared;
    std::optional<StorageAddress> address;
    std::optional<QByteArray> bytes;
};

class StorageService {
public:
    StorageService(SessionContext& context, NodeEventRouter& router);
    ~StorageService();
    StorageService(const StorageService&) = delete;
    StorageService& operator=(const StorageService&) = delete;

    StorageAddress address(const std::string& name) const;

    // A demo account never touches the server storage: these yield null / nothing.
    PCancelable<json::value> setString(const StorageAddress& address, const std::string& value, StorageFamily family);
    PCancelable<json::value> setBinary(const StorageAddress& address, const QByteArray& value, StorageFamily family);
    // The stored text; nullopt when absent, for a demo account, or when the server
    // answers "Command not implemented yet" (logged as "session:storage:get:error").
    PCancelable<std::optional<std::string>> getString(const StorageAddress& address, StorageFamily family);
    PCancelable<std::optional<QByteArray>> getBinary(const StorageAddress& address, StorageFamily family);
    PCancelable<bool> deleteKey(const StorageAddress& address, StorageFamily family);

    // Follows the set events of one family (again: replaces the listener).
    void listenStorageEvent(std::function<void(const StorageEvent&)> listener, StorageFamily family);

private:
    SessionContext& m_context;
    NodeEventRouter& m_router;
    std::string m_key = "data:storage";
};

}  // namespace veltra
