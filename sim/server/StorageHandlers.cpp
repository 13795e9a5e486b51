// The two storage families (storage... and storageShared...) with their set events, and
// the password store. A user reaches only the table "USER_{name}" of this project;
// values changed are announced to every session of the same user.
#include "core/log/Log.h"
#include "session/protocol/Commands.h"
#include "session/protocol/WsEnvelope.h"
#include "sim/server/Handlers.h"
#include "sim/server/SimServer.h"

namespace veltra::sim {

namespace {

using Family = ServerStorage::Family;

// Reads dbName, table and key, with a missing text becoming empty. The first reason is given only
// when key is empty; after that, any db other than the served project, or any table other than
// "USER_" plus the session's user name, is refused. For example, user anna may reach table
// "USER_anna" but not "USER_bob". On failure the reason is written through the pointer, which must
// not be null, and nullopt is returned.
std::optional<ServerStorage::Address> ownAddress(RequestContext& ctx, std::string* reason) {
    ServerStorage::Address a{ctx.text("dbName").value_or(""), ctx.text("table").value_or(""),
                             ctx.text("key").value_or("")};
    if (a.key.empty()) {
        *reason = "a storage request needs dbName, table and key";
        return std::nullopt;
    }
    if (a.db != ctx.server.project() || a.table != "USER_" + ctx.session.userName()) {
        *reason = "Forbidden storage address " + a.db + "/" + a.table;
        return std::nullopt;
    }
    return a;
}

// Nothing is sent here: the broadcast is stored in ctx.after. The lambda captures the server
// pointer, a copy of the user name and the event by value, so it keeps no reference to ctx or the
// session. Its filter matches every session with the same user name, the requester's own included.
// Assigning ctx.after replaces whatever an earlier call stored there.
void announceToUser(RequestContext& ctx, std::string_view eventName, Message event) {
    SimServer* server = &ctx.server;
    event.cmd = std::string(eventName);
    ctx.after = [server, user = ctx.session.userName(), event = std::move(event)] {
        server->broadcast(event, [&user](const SimSession& s) { return s.userName() == user; });
    };
}

Answer setString(RequestContext& ctx, Family family) {
    std::string reason;
    const auto address = ownAddress(ctx, &reason);
    if (!address) return Answer::fail(reason);
    // The value must be present and be a JSON string; a number, null or record is refused.
    const json::value* value = ctx.payload().if_contains("value");
    if (!value || !value->is_string()) return Answer::fail("a string value is required");
    // The entry is stored as text (binary flag false, no bytes).
    ctx.server.storage().set(family, *address, {false, std::string(asView(value->get_string())), {}});
    Message event;
    // The string event carries only the address, not the new value, so receivers must read it
    // back.
    event.data = json::object{{"dbName", address->db}, {"table", address->table}, {"key", address->key}};
    announceToUser(ctx, family == Family::Plain ? cmd::storageSetStringEvent : cmd::storageSharedSetStringEvent,
                   std::move(event));
    return Answer::ok(true);
}

Answer setBinary(RequestContext& ctx, Family family) {
    std::string reason;
    const auto address = ownAddress(ctx, &reason);
    if (!address) return Answer::fail(reason);
    QByteArray bytes;
    // Raw request bytes take precedence over a "value" field; a string value is decoded as a data
    // URL or base64, and a decode failure refuses the request.
    if (ctx.request.bytes) {
        bytes = *ctx.request.bytes;
    } else if (const json::value* v = ctx.payload().if_contains("value"); v && v->is_string()) {
        bool ok = false;
        bytes = WsEnvelope::decodeDataUrl(asView(v->get_string()), &ok);
        if (!ok) return Answer::fail("the value is not base64");
    } else {
        return Answer::fail("a byte value is required");
    }
    ctx.server.storage().set(family, *address, {true, {}, bytes});
    Message event;
    event.data = json::object{{"dbName", address->db}, {"table", address->table}, {"key", address->key}};
    // The bytes were copied into storage first, so they can be moved into the event, which carries
    // the new value.
    event.bytes = std::move(bytes);
    announceToUser(ctx, family == Family::Plain ? cmd::storageSetBinaryEvent : cmd::storageSharedSetBinaryEvent,
                   std::move(event));
    return Answer::ok(true);
}

Answer getString(RequestContext& ctx, Family family) {
    std::string reason;
    const auto address = ownAddress(ctx, &reason);
    if (!address) return Answer::fail(reason);
    const ServerStorage::Entry* entry = ctx.server.storage().get(family, *address);
    // A key that was never set answers an empty string rather than failing; only a binary entry is
    // refused.
    if (entry && entry->binary) return Answer::fail("the stored value is binary");
    return Answer::ok(json::value(entry ? entry->text : std::string()));
}

Answer getBinary(RequestContext& ctx, Family family) {
    std::string reason;
    const auto address = ownAddress(ctx, &reason);
    if (!address) return Answer::fail(reason);
    const ServerStorage::Entry* entry = ctx.server.storage().get(family, *address);
    // Unlike getString, a text entry is not refused: its text is answered as bytes. A missing key
    // answers an empty byte array.
    if (entry && !entry->binary) return Answer::ofBytes(QByteArray::fromStdString(entry->text));
    return Answer::ofBytes(entry ? entry->bytes : QByteArray());
}

Answer deleteKey(RequestContext& ctx, Family family) {
    std::string reason;
    const auto address = ownAddress(ctx, &reason);
    if (!address) return Answer::fail(reason);
    // Answers true without checking whether the key existed, and unlike the set handlers announces
    // no event.
    ctx.server.storage().removeKey(family, *address);
    return Answer::ok(true);
}

// This handler applies the same project and "USER_" table rule as ownAddress but checks it inline,
// because ownAddress would also demand a key.
Answer deleteTable(RequestContext& ctx, Family family) {
    const std::string db = ctx.text("dbName").value_or("");
    const std::string table = ctx.text("table").value_or("");
    if (db != ctx.server.project() || table != "USER_" + ctx.session.userName())
        return Answer::fail("Forbidden storage address " + db + "/" + table);
    ctx.server.storage().removeTable(family, db, table);
    return Answer::ok(true);
}

// Registered for both families, it refuses every request whatever its payload.
Answer deleteDatabase(RequestContext&) { return Answer::fail("Forbidden: a user may not delete the database"); }

// A password key is the installation's, or a user's when prefixed with "{user}_".
std::optional<std::string> passwordKey(RequestContext& ctx, std::string* reason) {
    // A key is refused only when it starts with another user's name followed by "_". With users
    // anna and bob and the session of anna, "bob_wifi" is refused, while "anna_wifi" and the
    // unprefixed "wifi" are accepted.
    std::string key = ctx.text("key").value_or("");
    if (key.empty()) {
        *reason = "a password needs a key";
        return std::nullopt;
    }
    for (const SimUser& other : ctx.server.installation().users)
        if (other.name != ctx.session.userName() && key.starts_with(other.name + "_")) {
            *reason = "Forbidden: the password of another user";
            return std::nullopt;
        }
    return key;
}

Answer writePasswordStorage(RequestContext& ctx) {
    std::string reason;
    const auto key = passwordKey(ctx, &reason);
    if (!key) return Answer::fail(reason);
    // A missing old or new value is passed as an empty string, and writePassword's result is
    // answered unchanged.
    return Answer::ok(ctx.server.storage().writePassword(*key, ctx.text("old").value_or(""),
                                                        ctx.text("value").value_or("")));
}

Answer hasPasswordStorage(RequestContext& ctx) {
    std::string reason;
    const auto key = passwordKey(ctx, &reason);
    if (!key) return Answer::fail(reason);
    return Answer::ok(ctx.server.storage().hasPassword(*key));
}

Answer checkPasswordStorage(RequestContext& ctx) {
    std::string reason;
    const auto key = passwordKey(ctx, &reason);
    if (!key) return Answer::fail(reason);
    // With no digest stored, false is answered before the guard is consulted.
    const std::string digest = ctx.server.storage().passwordDigest(*key);
    if (digest.empty()) return Answer::ok(false);
    // The guard is named "storage:" plus the key, so each password has its own guard. An empty
    // result means a match and answers true; "LOCKED" answers a failure; any other text answers
    // false.
    const std::string refused = ctx.server.pinGuard("storage:" + *key).check(ctx.text("value").value_or(""), digest);
    if (refused == "LOCKED") return Answer::fail("Too many wrong passwords, try again later", true);
    return Answer::ok(refused.empty());
}

// Turns a handler with a Family argument into a capture-free one-argument function, with the
// family fixed at compile time, so it fits the handler map.
template <Answer (*F)(RequestContext&, Family), Family family>
Answer bound(RequestContext& ctx) {
    return F(ctx, family);
}

}  // namespace

// The plain and shared commands map to the same functions and differ only in the Family argument.
// Both database deletions and the three password commands have no family.
void registerStorageHandlers(HandlerMap& handlers) {
    handlers.emplace(cmd::storageSetString, bound<setString, Family::Plain>);
    handlers.emplace(cmd::storageSetBinary, bound<setBinary, Family::Plain>);
    handlers.emplace(cmd::storageGetString, bound<getString, Family::Plain>);
    handlers.emplace(cmd::storageGetBinary, bound<getBinary, Family::Plain>);
    handlers.emplace(cmd::storageDeleteKey, bound<deleteKey, Family::Plain>);
    handlers.emplace(cmd::storageDeleteTable, bound<deleteTable, Family::Plain>);
    handlers.emplace(cmd::storageDeleteDatabase, deleteDatabase);
    handlers.emplace(cmd::storageSharedSetString, bound<setString, Family::Shared>);
    handlers.emplace(cmd::storageSharedSetBinary, bound<setBinary, Family::Shared>);
    handlers.emplace(cmd::storageSharedGetString, bound<getString, Family::Shared>);
    handlers.emplace(cmd::storageSharedGetBinary, bound<getBinary, Family::Shared>);
    handlers.emplace(cmd::storageSharedDeleteKey, bound<deleteKey, Family::Shared>);
    handlers.emplace(cmd::storageSharedDeleteTable, bound<deleteTable, Family::Shared>);
    handlers.emplace(cmd::storageSharedDeleteDatabase, deleteDatabase);
    handlers.emplace(cmd::writePasswordStorage, writePasswordStorage);
    handlers.emplace(cmd::hasPasswordStorage, hasPasswordStorage);
    handlers.emplace(cmd::checkPasswordStorage, checkPasswordStorage);
}

}  // namespace veltra::sim
