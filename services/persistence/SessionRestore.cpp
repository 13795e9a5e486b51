/*
 * Restores the last session at start: app.json, appSettings.json and the user list are read in
 * parallel with secrets put back, old records are migrated, a device id is made sure of, then each
 * listed account's own file is read and deep-merged into its list entry. restoreData resolves to
 * the RestoredSession the boot applies, and registerRestoredUsers then registers each account from
 * it and picks the one to log in again.
 */
#include "services/persistence/SessionRestore.h"

#include "core/DeepMerge.h"
#include "core/SemVer.h"
#include "core/Ulid.h"
#include "core/log/Log.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/persistence/StoreKeys.h"

#include <algorithm>

namespace veltra {

namespace {

// Null for a missing member or one of another type, so the chained lookups below need no type
// checks.
const json::object* objectAt(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_object() ? &v->get_object() : nullptr;
}

std::string stringAt(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_string() ? std::string(asView(v->get_string())) : std::string();
}

// The record of a key, secrets put back; read failures count as an empty record.
PCancelable<json::object> readRecord(LocalStorage& storage, SecretRecords& secrets, const std::string& key,
                                     std::string_view errorTag) {
    json::object record = storage.readRecord(key, errorTag);
    return secrets.restore(key, std::move(record)).then([](const RestoredRecord& r) {
        return r.record.is_object() ? r.record.get_object() : json::object{};
    });
}

}  // namespace

std::string makeDeviceId() { return "app-veltra-1.25.2-" + ulid(); }

bool migrateRecords(json::object& model, json::object& settings) {
    const std::string version = stringAt(model, "appVersion");
    const auto parsed = SemVer::parse(version);
    // Migrates only when appVersion parses, is below 1.2.6 and settings hold hapticLevel; an empty
    // or unparsable version means no migration.
    if (!parsed || !(*parsed < *SemVer::parse("1.2.6")) || !settings.contains("hapticLevel")) return false;
    Log::info("model:restore:migrate:version", json::object{{"from", version}});
    const json::value& level = settings.at("hapticLevel");
    // A non-number throws; restoreData catches it and keeps both records as read.
    if (!level.is_number()) throw BasicError("Invalid hapticLevel", json::object{{"hapticLevel", level}});
    const double v = level.to_number<double>();
    // E.g. 2 or more gives 1, 1.5 gives 0.5, anything below 1 (negatives too) gives 0.
    settings["hapticLevel"] = v >= 2 ? 1.0 : v >= 1 ? 0.5 : 0.0;
    Log::info("model:restore:migrate:result", json::object{{"hapticLevel", settings.at("hapticLevel")}});
    return true;
}

PCancelable<RestoredSession> restoreData(LocalStorage& storage, SecretRecords& secrets, const RestoreOptions& options) {
    // The result for both skip paths: no records and a fresh device id marked as created.
    RestoredSession skipped;
    skipped.skipped = true;
    skipped.deviceId = makeDeviceId();
    skipped.deviceIdCreated = true;
    if (options.temporarySession) {
        Log::info("model:restore:skip:tmp");
        // Only the temporary session calls clearSessionData; a switched-off restore leaves the
        // store as it is.
        storage.clearSessionData();
        return PCancelable<RestoredSession>::resolved(skipped);
    }
    if (!options.restoreLastAppSession) {
        Log::info("model:restore:skip");
        return PCancelable<RestoredSession>::resolved(skipped);
    }

    Log::info("model:restore:read");
    std::vector<PCancelable<json::object>> reads{
        readRecord(storage, secrets, StoreKeys::model(), "model:read:storage:error"),
        readRecord(storage, secrets, StoreKeys::settings(), "settings:read:storage:error"),
        readRecord(storage, secrets, StoreKeys::users(), "users:read:storage:error")};
    LocalStorage* store = &storage;
    SecretRecords* secretRecords = &secrets;
    return all(reads).then([store, secretRecords, options](const std::vector<json::object>& records) -> PCancelable<RestoredSession> {
        RestoredSession out;
        out.model = records[0];
        out.settings = records[1];
        const json::object& userList = records[2];
        try {
            // Migration works on the copies in out; on a throw both are reset from records, so a
            // half-applied change is never kept.
            migrateRecords(out.model, out.settings);
        } catch (const std::exception& e) {
            Log::error("model:restore:migrate:error", json::object{{"error", e.what()}});
            out.model = records[0];
            out.settings = records[1];
        }

        out.deviceId = stringAt(out.model, "deviceId");
        // A made device id is written back together with the rest of the migrated model, scrubbed
        // like any app.json write.
        if (out.deviceId.empty()) {
            out.deviceId = makeDeviceId();
            out.deviceIdCreated = true;
            json::object record = out.model;
            record["deviceId"] = out.deviceId;
            store->setItemText(StoreKeys::model(), secretRecords->scrub(StoreKeys::model(), std::move(record)));
        }

        // Judged on the records as read, so a first start still counts as empty although a device
        // id was just written; that id is still returned.
        if (records[0].empty() && records[1].empty() && userList.empty()) {
            Log::info("model:restore:empty");
            out.empty = true;
            return PCancelable<RestoredSession>::resolved(out);
        }
        Log::info("model:restore:content");

        // The active account is model.Users.config.activeUserId; only a boolean false in
        // restorePreviousUser drops it.
        if (const json::object* users = objectAt(out.model, "Users"))
            if (const json::object* config = objectAt(*users, "config"))
                if (std::string id = stringAt(*config, "activeUserId"); !id.empty()) out.activeUserId = id;
        if (const json::object* config = objectAt(out.settings, "config"))
            if (const auto* keep = config->if_contains("restorePreviousUser"); keep && keep->is_bool() && !keep->get_bool())
                out.activeUserId.reset();

        json::array list;
        if (const auto* l = userList.if_contains("list"); l && l->is_array()) list = l->get_array();
        // An active account with no list gets an entry whose qrCode is its id, so it can still be
        // registered.
        if (out.activeUserId && list.empty()) {
            Log::warn("model:restore:users:empty", json::object{{"id", *out.activeUserId}});
            list.push_back(json::object{{"id", *out.activeUserId}, {"config", {{"qrCode", *out.activeUserId}}}});
        }

        // One promise per list entry, in list order, so files[i] below matches list[i]; entries
        // without an id get an empty record without a read.
        std::vector<PCancelable<json::object>> nodes;
        for (const json::value& entry : list) {
            const std::string id = entry.is_object() ? stringAt(entry.get_object(), "id") : std::string();
            if (id.empty())
                nodes.push_back(PCancelable<json::object>::resolved({}));
            else
                nodes.push_back(readRecord(*store, *secretRecords, StoreKeys::userNode(id), "user:read:storage:error"));
        }
        // A per-user file whose account is not listed is never merged: reported once.
        const std::string userSuffix = StoreKeys::userNode("");
        // Each per-user key is an id followed by the userNode suffix, so cutting the suffix off
        // gives the id.
        for (const std::string& key : store->keysEndingWith(userSuffix)) {
            const std::string id = key.substr(0, key.size() - userSuffix.size());
            const bool listed = std::any_of(list.begin(), list.end(), [&](const json::value& entry) {
                return entry.is_object() && stringAt(entry.get_object(), "id") == id;
            });
            if (!listed) Log::warn("user:read:storage:unlisted", json::object{{"id", id}});
        }
        return all(nodes).then([out, list, options](std::vector<json::object> files) mutable {
            json::array summary;
            for (std::size_t i = 0; i < list.size(); ++i) {
                // Skipping a non-object entry keeps indexes aligned, since its read was already
                // resolved empty.
                if (!list[i].is_object()) {
                    Log::error("users:read:storage:error", json::object{{"error", "entry is not a record"}, {"index", i}});
                    continue;
                }
                // A file that names another account would turn this entry into an account
                // the list does not have: it is reported and the listed record kept.
                const std::string listedId = stringAt(list[i].get_object(), "id");
                const std::string fileId = stringAt(files[i], "id");
                if (!fileId.empty() && fileId != listedId) {
                    Log::warn("user:read:storage:unlisted", json::object{{"id", listedId}, {"fileId", fileId}});
                    files[i].clear();
                }
                json::object merged = deepMerge(list[i].get_object(), files[i]);
                json::object brief{{"id", stringAt(merged, "id")}};
                // label is null when config lacks it; with no config object the brief holds only
                // the id.
                if (const json::object* config = objectAt(merged, "config")) brief["label"] = config->contains("label") ? config->at("label") : nullptr;
                summary.push_back(std::move(brief));
                out.users.push_back(std::move(merged));
            }
            // Login codes stay out of the log.
            Log::info("model:users:list", summary);
            // With a login code given no account is logged in again, yet every restored account is
            // still returned for registration.
            if (options.loginCodeGiven) out.activeUserId.reset();
            return out;
        });
    }).catchError([](std::exception_ptr error) -> RestoredSession {
        Log::error("model:restore:error", errorToJSON(error));
        std::rethrow_exception(error);
    });
}

User* registerRestoredUsers(Users& users, const RestoredSession& session,
                            const std::function<void(const QString& title)>& failed) {
    User* active = nullptr;
    for (const json::value& entry : session.users) {
        // Relies on every session.users entry being an object, which restoreData keeps by skipping
        // non-objects.
        const json::object& record = entry.get_object();
        const json::object* config = objectAt(record, "config");
        json::object registration = config ? *config : json::object{};
        // The registration is the account's config, with the record's id added when config has
        // none.
        if (!registration.contains("id") && !stringAt(record, "id").empty()) registration["id"] = stringAt(record, "id");
        const PCancelable<User*> done = users.registerUser(registration, false);
        // Only a registration resolved at once with a non-null user counts as done; pending or
        // rejected ones are reported below.
        if (done.isResolved() && done.value()) {
            if (session.activeUserId && stringAt(record, "id") == *session.activeUserId) active = done.value();
            continue;
        }
        const std::string label = config ? stringAt(*config, "label") : std::string();
        const std::string name = config ? stringAt(*config, "name") : std::string();
        json::object report{{"id", stringAt(record, "id")}, {"label", label}};
        if (done.isRejected()) report["error"] = errorMessage(done.error());
        Log::error("users:register:all:failed:single", report);
        // The title prefers the label and falls back to the name, which may be empty too.
        if (failed) failed(QString::fromStdString(label.empty() ? name : label));
    }
    return active;
}

}  // namespace veltra
