#pragma once
// Restoring the last session at start: the three main entries read together, the
// migration of old records, the device identity, the account list with each account's
// own file merged in, and the account to log in again. The boot applies the result
// (settings, the Logs/Themes/Localizations/ModelAssets configurations, the device id)
// and registers the accounts (registerRestoredUsers).
#include "core/Json.h"
#include "core/PCancelable.h"
#include "services/persistence/LocalStorage.h"
#include "services/persistence/SecretRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace veltra {

class User;
class Users;

struct RestoreOptions {
    bool restoreLastAppSession = true;  // CONFIG.restoreLastAppSession
    bool temporarySession = false;      // --tmp
    bool loginCodeGiven = false;        // --qr
};

struct RestoredSession {
    bool skipped = false;  // restore switched off or temporary session
    bool empty = false;    // nothing saved
    json::object model;    // app.json after migration
    json::object settings; // appSettings.json after migration
    std::string deviceId;
    bool deviceIdCreated = false;
    // The account to log in again (none with --qr, or restorePreviousUser false).
    std::optional<std::string> activeUserId;
    // Records to register: {id, config, ...the account's own file}.
    json::array users;
};

// "app-veltra-1.25.2-" followed by a ULID.
std::string makeDeviceId();

// Reads and migrates. A device id made here is written to app.json at once, so it is
// kept even when the program ends before its first debounced write.
PCancelable<RestoredSession> restoreData(LocalStorage& storage, SecretRecords& secrets, const RestoreOptions& options);

// The migration of records written before 1.2.6 (hapticLevel 0/1/2 → 0/0.5/1).
// Returns whether anything changed.
bool migrateRecords(json::object& model, json::object& settings);

// Registers every restored account without logging it in. An account that fails is
// reported and passed to failed (title: its label or name) for the "Failed to restore
// user!" notice; the others are still registered. Returns the account to log in again.
User* registerRestoredUsers(Users& users, const RestoredSession& session,
                            const std::function<void(const QString& title)>& failed);

}  // namespace veltra
