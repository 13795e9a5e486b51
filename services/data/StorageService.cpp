/*
 * Reads and writes server key-value storage by address (database, table, key), in either the user
 * family or the shared family, which selects a different command for each operation. Every
 * operation does nothing for a demo account and resolves to a neutral result: null, nullopt or
 * false. Reads treat the "Command not implemented yet" text, whether in an answer or in an error,
 * as a missing value with a warning. Other errors propagate. listenStorageEvent follows both the
 * string and the binary set events of a family with one handler under m_key, and the destructor
 * removes all four event names.
 */
#include "services/data/StorageService.h"

#include "core/events/EventHub.h"
#include "core/log/Log.h"
#include "services/data/NodeEventRouter.h"
#include "services/data/SessionContext.h"
#include "services/data/SessionRequest.h"
#include "session/protocol/Commands.h"

namespace veltra {

namespace {

constexpr std::string_view kNotImplemented = "Command not implemented yet";

bool shared(StorageFamily f) { return f == StorageFamily::Shared; }

// The text may appear anywhere in the answer or message.
bool notImplemented(std::string_view text) { return text.find(kNotImplemented) != std::string_view::npos; }

}  // namespace

StorageAddress StorageAddress::forUser(const std::string& projectId, const std::string& userName,
                                       const std::string& name) {
    // Example: project "p", user "u1" and name "theme" give the address {"p", "USER_u1", "theme"}.
    return {projectId, "USER_" + userName, name};
}

StorageService::StorageService(SessionContext& context, NodeEventRouter& router) : m_context(context), m_router(router) {}

StorageService::~StorageService() {
    for (auto name : {cmd::storageSetStringEvent, cmd::storageSetBinaryEvent, cmd::storageSharedSetStringEvent,
                      cmd::storageSharedSetBinaryEvent})
        m_router.unfollow(name, m_key);
}

StorageAddress StorageService::address(const std::string& name) const {
    return StorageAddress::forUser(m_context.projectId(), m_context.userName(), name);
}

PCancelable<json::value> StorageService::setString(const StorageAddress& a, const std::string& value,
                                                   StorageFamily family) {
    // A demo account resolves to null without sending anything.
    if (m_context.isDemo()) return PCancelable<json::value>::resolved(nullptr);
    json::object payload = a.toJson();
    // The value goes only into the payload sent; the debug line gets the address alone, so stored
    // values are never logged.
    payload["value"] = value;
    const json::value logged = a.toJson();
    return sessionCall(m_context, "session:storage:set", shared(family) ? cmd::storageSharedSetString : cmd::storageSetString,
                       std::move(payload), &logged)
        .then([](const json::value& answer) {
            Log::debug("session:storage:set:response", answer);
            return answer;
        });
}

PCancelable<json::value> StorageService::setBinary(const StorageAddress& a, const QByteArray& value,
                                                   StorageFamily family) {
    if (m_context.isDemo()) return PCancelable<json::value>::resolved(nullptr);
    const json::value logged = a.toJson();
    // The bytes travel as the binary part of the payload, and only the address is logged.
    return sessionCall(m_context, "session:storage:set",
                       shared(family) ? cmd::storageSharedSetBinary : cmd::storageSetBinary,
                       Payload::record(a.toJson(), {{"value", value}}), &logged)
        .then([](const json::value& answer) {
            Log::debug("session:storage:set:response", answer);
            return answer;
        });
}

PCancelable<std::optional<std::string>> StorageService::getString(const StorageAddress& a, StorageFamily family) {
    if (m_context.isDemo()) return PCancelable<std::optional<std::string>>::resolved(std::nullopt);
    return sessionCall(m_context, "session:storage:get", shared(family) ? cmd::storageSharedGetString : cmd::storageGetString,
                       a.toJson())
        .then([a](const json::value& answer) -> std::optional<std::string> {
            // Any non-string answer, including null from a missing answer, reads as no value.
            if (!answer.is_string()) return std::nullopt;
            const std::string_view text = asView(answer.get_string());
            // A stored string that contains the not-implemented text also reads as nullopt.
            if (notImplemented(text)) {
                Log::warn("session:storage:get:error", json::object{{"address", a.text()}, {"answer", answer}});
                return std::nullopt;
            }
            return std::string(text);
        })
        .catchError([a](std::exception_ptr e) -> std::optional<std::string> {
            // Older servers answer an unknown storage command with an error naming it.
            if (notImplemented(errorMessage(e))) {
                Log::warn("session:storage:get:error", json::object{{"address", a.text()}, {"error", errorMessage(e)}});
                return std::nullopt;
            }
            // Any other error still fails the returned PCancelable.
            std::rethrow_exception(e);
        });
}

PCancelable<std::optional<QByteArray>> StorageService::getBinary(const StorageAddress& a, StorageFamily family) {
    if (m_context.isDemo()) return PCancelable<std::optional<QByteArray>>::resolved(std::nullopt);
    return sessionRequest(m_context, "session:storage:get", shared(family) ? cmd::storageSharedGetBinary : cmd::storageGetBinary,
                          a.toJson())
        .then([a](const Reply& reply) -> std::optional<QByteArray> {
            if (reply.isBytes) {
                QByteArray bytes = reply.bytes();
                // Empty bytes read as no value.
                if (bytes.isEmpty()) return std::nullopt;
                return bytes;
            }
            // Any answer that is not binary gives nullopt; only the not-implemented text adds a
            // warning.
            if (reply.data().is_string() && notImplemented(asView(reply.data().get_string()))) {
                Log::warn("session:storage:get:error", json::object{{"address", a.text()}, {"answer", reply.data()}});
            }
            return std::nullopt;
        })
        .catchError([a](std::exception_ptr e) -> std::optional<QByteArray> {
            if (notImplemented(errorMessage(e))) {
                Log::warn("session:storage:get:error", json::object{{"address", a.text()}, {"error", errorMessage(e)}});
                return std::nullopt;
            }
            std::rethrow_exception(e);
        });
}

PCancelable<bool> StorageService::deleteKey(const StorageAddress& a, StorageFamily family) {
    // A demo account resolves to false without a request.
    if (m_context.isDemo()) return PCancelable<bool>::resolved(false);
    return sessionCall(m_context, "session:storage:delete",
                       shared(family) ? cmd::storageSharedDeleteKey : cmd::storageDeleteKey, a.toJson())
        .then([](const json::value& v) { return truthy(v); });
}

void StorageService::listenStorageEvent(std::function<void(const StorageEvent&)> listener, StorageFamily family) {
    // A demo account gets no subscription, so the listener is never called.
    if (m_context.isDemo()) return;
    // Both registered copies of the handler share one listener.
    auto shared_ = std::make_shared<std::function<void(const StorageEvent&)>>(std::move(listener));
    auto handler = [family, shared_](const Message& m) {
        StorageEvent event;
        event.family = family;
        if (m.bytes) event.bytes = *m.bytes;
        if (m.data.is_object()) {
            const json::object& o = m.data.get_object();
            const auto* db = o.if_contains("dbName");
            const auto* table = o.if_contains("table");
            const auto* key = o.if_contains("key");
            // The address is filled only when dbName, table and key are all strings; otherwise the
            // event keeps a default address.
            if (db && table && key && db->is_string() && table->is_string() && key->is_string())
                event.address = StorageAddress{std::string(asView(db->get_string())),
                                               std::string(asView(table->get_string())),
                                               std::string(asView(key->get_string()))};
        }
        (*shared_)(event);
    };
    // The user and shared families use different event names, so listening to both keeps both.
    // Listening again to the same family replaces its handlers.
    m_router.follow(shared(family) ? cmd::storageSharedSetStringEvent : cmd::storageSetStringEvent, m_key, handler);
    m_router.follow(shared(family) ? cmd::storageSharedSetBinaryEvent : cmd::storageSetBinaryEvent, m_key, handler);
}

}  // namespace veltra
