/*
 * Converts the account list to and from its shareable file text. exportText filters the accounts
 * and wraps each id and config in the typed, versioned envelope. parse checks an imported text's
 * envelope first, then sorts each entry into added, updated or rejected by comparing it with the
 * accounts present now. parse changes no account itself, so its result can be shown before apply
 * hands it to Users. File problems and rejected entries are logged as they are found.
 */
#include "services/persistence/UserListFile.h"

#include "core/LoginCode.h"
#include "core/SemVer.h"
#include "core/log/Log.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"

namespace veltra::UserListFile {

namespace {

// Empty for a missing key or a non-string value, so {"id": 5} reads as no id.
std::string stringAt(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_string() ? std::string(asView(v->get_string())) : std::string();
}

const json::object* configOf(const json::value& entry) {
    if (!entry.is_object()) return nullptr;
    const auto* c = entry.get_object().if_contains("config");
    return c && c->is_object() ? &c->get_object() : nullptr;
}

// Only a JSON true counts; the string "true" or the number 1 leaves the account exported.
bool isTrue(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_bool() && v->get_bool();
}

}  // namespace

std::string exportText(const json::array& list) {
    json::array out;
    for (const json::value& entry : list) {
        const json::object* config = configOf(entry);
        // Entries without an object config, and those marked hideShareAccount, are left out;
        // top-level members other than id and config are dropped.
        if (!config || isTrue(*config, "hideShareAccount")) continue;
        out.push_back(json::object{{"id", stringAt(entry.get_object(), "id")}, {"config", *config}});
    }
    return json::serialize(json::object{{"type", "userList"}, {"version", "veltra-1.25.2"}, {"list", std::move(out)}});
}

UserListImport parse(std::string_view text, const json::array& existing) {
    UserListImport result;
    bool ok = false;
    const json::value file = parseJsonOrNull(text, &ok);
    const json::object* root = ok && file.is_object() ? &file.get_object() : nullptr;
    if (!root) {
        result.fileProblem = "not JSON";
    } else if (stringAt(*root, "type") != "userList") {
        result.fileProblem = "not a user list";
    } else if (const std::string version = stringAt(*root, "version");
               version.rfind("veltra-", 0) != 0 || !SemVer::parse(version.substr(7))) {
        result.fileProblem = "unknown version";
    } else if (!root->contains("list") || !root->at("list").is_array()) {
        result.fileProblem = "no list";
    }
    // The first failing check names the problem; the result then has validFile false and empty
    // lists.
    if (!result.fileProblem.empty()) {
        Log::error("users:import:invalid", json::object{{"error", result.fileProblem}});
        return result;
    }
    result.validFile = true;

    auto reject = [&](const std::string& id, const std::string& reason) {
        result.rejected.push_back(json::object{{"id", id}, {"reason", reason}});
    };
    for (const json::value& entry : root->at("list").get_array()) {
        const json::object* config = configOf(entry);
        const std::string id = entry.is_object() ? stringAt(entry.get_object(), "id") : std::string();
        if (!config || id.empty()) {
            reject(id, "not an account record");
            continue;
        }
        const std::string qr = stringAt(*config, "qrCode");
        // Only whether it throws matters here; the exception's message becomes the rejection
        // reason.
        try {
            LoginCode::parse(qr);
        } catch (const std::exception& e) {
            reject(id, e.what());
            continue;
        }
        // An id match is preferred, and the loop keeps the last account with that id. Only without
        // one does a login-code match count, so an entry with a new id but a known code becomes an
        // update of that account.
        const json::value* current = nullptr;
        for (const json::value& acc : existing)
            if (acc.is_object() && stringAt(acc.get_object(), "id") == id) current = &acc;
        if (!current) {
            for (const json::value& acc : existing)
                if (const json::object* c = configOf(acc); c && stringAt(*c, "qrCode") == qr) current = &acc;
        }
        if (!current) {
            json::object record = *config;
            record["id"] = id;
            result.added.push_back(std::move(record));
            continue;
        }
        const json::object* currentConfig = configOf(*current);
        const json::value none = nullptr;
        auto member = [&none](const json::object* c, std::string_view k) -> const json::value& {
            const json::value* v = c ? c->if_contains(k) : nullptr;
            return v ? *v : none;
        };
        if (stringAt(currentConfig ? *currentConfig : json::object{}, "qrCode") != qr) {
            reject(id, "would change the login code of an existing account");
            continue;
        }
        // Checked only when the import names staticAddress; an absent address on the existing
        // account reads as null, so importing an address against none is rejected, while importing
        // null passes.
        if (config->contains("staticAddress") && member(config, "staticAddress") != member(currentConfig, "staticAddress")) {
            reject(id, "would change the server address of an existing account");
            continue;
        }
        // Uses the existing account's id, so an update found by login code lands on that account,
        // not under the imported id.
        result.updated.push_back(json::object{{"id", stringAt(current->get_object(), "id")}, {"config", *config}});
    }
    if (!result.rejected.empty()) Log::warn("users:import:rejected", result.rejected);
    return result;
}

int apply(Users& users, const UserListImport& import) {
    int changed = 0;
    for (const json::value& entry : import.updated) {
        const json::object& e = entry.get_object();
        // Updates whose account no longer exists are skipped and not counted.
        if (User* user = users.getUserNode(QString::fromStdString(stringAt(e, "id")))) {
            json::object config = e.at("config").get_object();
            config.erase("id");
            user->setConfig(config);
            ++changed;
        }
    }
    for (const json::value& record : import.added) {
        const PCancelable<User*> done = users.registerUser(record.get_object(), false);
        // Counted only when registration has resolved at once with a user; a registration still
        // pending is not counted.
        if (done.isResolved() && done.value()) ++changed;
    }
    // The log reports the sizes parse produced, which can exceed the returned count.
    Log::info("users:import", json::object{{"added", import.added.size()}, {"updated", import.updated.size()},
                                           {"rejected", import.rejected.size()}});
    return changed;
}

}  // namespace veltra::UserListFile
