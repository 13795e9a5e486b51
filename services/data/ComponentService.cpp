/*
 * Wraps the session's component commands and fans componentEvent messages out to subscribed
 * behaviours. The constructor registers a componentEvent handler and a connection-lost handler on
 * the NodeEventRouter under the key "data:components". m_routes maps a component id to an ordered
 * list of (behaviour id, subscriber) pairs: listenComponent adds or replaces entries,
 * unlistenComponent removes them and drops empty lists, and handleMessage and connectionLost only
 * read the map. Reads and history calls go through sessionCall, while componentWrite sends through
 * the active node and turns an error reply into a ComponentAnswer rather than a failure.
 */
#include "services/data/ComponentService.h"

#include "core/IsoTime.h"
#include "core/log/Log.h"
#include "services/data/NodeEventRouter.h"
#include "services/data/SessionContext.h"
#include "services/data/SessionRequest.h"
#include "session/SessionErrors.h"
#include "session/protocol/Commands.h"
#include "session/transport/ConnectionNode.h"

namespace veltra {

ComponentService::ComponentService(SessionContext& context, NodeEventRouter& router)
    : m_context(context), m_router(router), m_key("data:components") {
    m_router.follow(cmd::componentEvent, m_key, [this](const Message& m) { handleMessage(m); });
    m_router.onConnectionLost(m_key, [this] { connectionLost(); });
}

ComponentService::~ComponentService() {
    m_router.unfollow(cmd::componentEvent, m_key);
    m_router.onConnectionLost(m_key, {});
}

// Sends every id in one componentReadAll call; each value in the answer may be JSON text, a record
// or null, and is normalised per id. Example: {a:"", b:"{\"v\":1}", c:"{oops"} becomes {a:null,
// b:{v:1}}, with c logged and absent.
PCancelable<json::object> ComponentService::readComponentList(const std::vector<std::string>& ids) {
    json::array list;
    list.reserve(ids.size());
    for (const auto& id : ids) list.emplace_back(id);
    return sessionCall(m_context, "session:component:read:all", cmd::componentReadAll,
                       json::object{{"components", std::move(list)}})
        .then([](const json::value& answer) {
            json::object out;
            // Any answer that is not an object gives an empty map, so callers see no states
            // instead of an error.
            if (!answer.is_object()) return out;
            out.reserve(answer.get_object().size());
            for (const auto& [id, text] : answer.get_object()) {
                // Null and empty text both become an explicit null entry, which keeps the id
                // present in the result.
                if (text.is_null() || (text.is_string() && text.get_string().empty())) {
                    out[id] = nullptr;
                    continue;
                }
                if (!text.is_string()) {
                    out[id] = text;  // already a record
                    continue;
                }
                bool ok = false;
                json::value state = parseJsonOrNull(asView(text.get_string()), &ok);
                // An unparsable entry is skipped entirely, so its id is missing from the result
                // rather than null.
                if (!ok) {
                    Log::warn("component:read:invalid", json::object{{"id", id}, {"value", text}});
                    continue;
                }
                out[id] = std::move(state);
            }
            return out;
        });
}

PCancelable<json::value> ComponentService::componentRead(const std::string& componentId) {
    return sessionCall(m_context, "session:component:read", cmd::componentRead, json::object{{"component", componentId}})
        .then([](const json::value& answer) {
            // Non-string answers such as records or null pass through unchanged; only text is
            // parsed, and empty text means no state.
            if (!answer.is_string()) return answer;
            if (answer.get_string().empty()) return json::value(nullptr);
            return parseJsonOrNull(asView(answer.get_string()));
        });
}

PCancelable<ComponentAnswer> ComponentService::componentWrite(const std::string& componentId, json::object fields,
                                                              std::optional<QByteArray> blob) {
    // Defaults are set first, and the loop below overwrites any of type, timestamp or component
    // that fields also contains.
    json::object payload{{"type", "write"}, {"timestamp", nowIso()}, {"component", componentId}};
    for (auto& [key, value] : fields) payload[key] = std::move(value);  // a timestamp replaces the first
    Log::debug("session:component:write", payload);
    ConnectionNode* node = m_context.activeNode();
    // Without an active node the write fails immediately and nothing is sent.
    if (!node)
        return PCancelable<ComponentAnswer>::rejected(
            MissingConnectionError("Missing connection", json::object{{"cmd", cmd::componentWrite}}));
    // With a blob, the request is a record holding the payload plus a "blob" part; without one,
    // the payload is sent alone.
    Payload request = blob ? Payload::record(std::move(payload), {{"blob", *blob}}) : Payload(std::move(payload));
    return node->sendCommand(cmd::componentWrite, request).then([componentId](const Reply& reply) {
        ComponentAnswer answer;
        // Error replies resolve instead of rejecting, with the error text, the showMessage flag
        // and the whole message in the answer. A reply with no answer resolves with hasAnswer
        // false and no data.
        if (reply.isError()) {
            answer.error = reply.message.errorText();
            answer.showMessage = reply.message.showMessage;
            answer.data = reply.message.toJSON();
            Log::warn("session:component:write:error", json::object{{"id", componentId}, {"error", answer.error}});
        } else if (!reply.hasAnswer()) {
            answer.hasAnswer = false;
            Log::warn("session:component:write:response:failed", json::object{{"id", componentId}});
        } else {
            answer.data = reply.data();
            Log::debug("session:component:write:response", answer.data);
        }
        return answer;
    });
}

PCancelable<bool> ComponentService::listenComponent(const std::string& componentId, const std::string& behaviourId,
                                                    ComponentSubscriber subscriber) {
    Log::debug("session:component:listen", json::object{{"id", componentId}, {"behaviorId", behaviourId}});
    // A demo account has no server: its components never send events.
    if (m_context.isDemo()) return PCancelable<bool>::resolved(false);
    // This check runs before anything is stored, so a failed listen leaves m_routes unchanged.
    if (!m_context.activeNode()) {
        Log::warn("session:component:listen:error", json::object{{"id", componentId}, {"behaviorId", behaviourId}});
        return PCancelable<bool>::rejected(MissingConnectionError("Missing connection"));
    }
    // The router is asked to attach on every successful listen, before the subscriber is stored.
    m_router.attach();
    auto entry = std::make_shared<ComponentSubscriber>(std::move(subscriber));
    // operator[] creates the component's list on the first listen. A behaviour already in the list
    // has its subscriber replaced in place, so each behaviour id appears at most once and keeps
    // its position; a new one is appended.
    SubscriberList& list = m_routes[componentId];
    for (auto& [id, existing] : list)
        if (id == behaviourId) {
            existing = std::move(entry);
            return PCancelable<bool>::resolved(true);
        }
    list.emplace_back(behaviourId, std::move(entry));
    return PCancelable<bool>::resolved(true);
}

void ComponentService::unlistenComponent(const std::string& componentId, const std::string& behaviourId) {
    auto it = m_routes.find(componentId);
    if (it == m_routes.end()) return;
    // Removing a behaviour that is not listed changes nothing.
    std::erase_if(it->second, [&](const auto& e) { return e.first == behaviourId; });
    if (it->second.empty()) m_routes.erase(it);  // the last follower takes the route with it
}

std::size_t ComponentService::subscriberCount(const std::string& componentId) const {
    auto it = m_routes.find(componentId);
    return it == m_routes.end() ? 0 : it->second.size();
}

// Drops messages that are not objects or that lack a string component id, and ignores components
// nobody follows. The event carries every field except component and type, plus the message's
// bytes.
void ComponentService::handleMessage(const Message& message) {
    if (!message.data.is_object()) {
        Log::warn("session:component:listen:event:invalid",
                  json::object{{"cmd", message.cmd}, {"bytes", message.bytes ? message.bytes->size() : 0}});
        return;
    }
    const json::object& data = message.data.get_object();
    const json::value* idValue = data.if_contains("component");
    if (!idValue || !idValue->is_string()) {
        Log::warn("session:component:listen:event:invalid", json::object{{"reason", "no component"}});
        return;
    }
    const std::string_view id = asView(idValue->get_string());
    auto it = m_routes.find(std::string(id));
    if (it == m_routes.end()) {
        Log::trace("session:component:listen:event:unknown", json::object{{"id", id}});
        return;
    }
    ComponentEvent event;
    event.data.reserve(data.size());
    for (const auto& [key, value] : data)
        if (key != "component" && key != "type") event.data.emplace(key, value);
    event.blob = message.bytes;
    // With one subscriber the shared_ptr is copied before the call, so the subscriber outlives the
    // callback even if that callback unlistens it.
    if (it->second.size() == 1) {
        auto subscriber = it->second.front().second;
        if (subscriber->onEvent) subscriber->onEvent(event);
        return;
    }
    // Subscribers are copied first because a callback may listen or unlisten, which would
    // invalidate iteration over the live vector. Each one in the snapshot is still called, even if
    // it was removed meanwhile.
    std::vector<std::shared_ptr<ComponentSubscriber>> snapshot;
    snapshot.reserve(it->second.size());
    for (const auto& [behaviourId, s] : it->second) snapshot.push_back(s);
    for (const auto& s : snapshot)
        if (s->onEvent) s->onEvent(event);
}

// Every subscriber of every component gets connectionLost. They are collected first so a handler
// that changes m_routes cannot disturb the walk, and the routes themselves are kept.
void ComponentService::connectionLost() {
    std::vector<std::shared_ptr<ComponentSubscriber>> all;
    for (const auto& [id, list] : m_routes)
        for (const auto& [behaviourId, s] : list) all.push_back(s);
    for (const auto& s : all)
        if (s->connectionLost) s->connectionLost();
}

// The increment comes first, so ids run "1", "2", and so on; the counter belongs to this service
// and is never reset.
std::string ComponentService::nextMessageId() { return std::to_string(++m_messageCounter); }
bool ComponentService::hasFeature(std::string_view name) const { return m_context.hasFeature(name); }
bool ComponentService::isDemo() const { return m_context.isDemo(); }
std::string ComponentService::userName() const { return m_context.userName(); }
void ComponentService::recordActivity(const json::object& entry) { m_context.recordActivity(entry); }
void ComponentService::showErrorNotice(const std::string& key, const std::string& title, const std::string& text) {
    m_context.showErrorNotice(key, title, text);
}

PCancelable<json::value> ComponentService::readComponentHistory(std::int64_t fromMs, std::int64_t toMs,
                                                                json::array keys) {
    // Millisecond bounds are converted to ISO time strings before sending.
    return sessionCall(m_context, "session:component:history:read", cmd::componentHistoryRead,
                       json::object{{"from", isoTime(fromMs)}, {"to", isoTime(toMs)}, {"keys", std::move(keys)}});
}

PCancelable<json::value> ComponentService::readSupportedComponentsHistory() {
    return sessionCall(m_context, "session:component:history:supported:read", cmd::componentsHistorySupportedRead);
}

PCancelable<json::value> ComponentService::readEnabledComponentsHistory() {
    return sessionCall(m_context, "session:component:history:enabled:read", cmd::componentsHistoryEnabledRead);
}

// The answer is reduced to a bool with truthy.
PCancelable<bool> ComponentService::writeEnabledComponentsHistory(const std::string& componentId, bool active) {
    return sessionCall(m_context, "session:component:history:enabled:write", cmd::componentsHistoryEnabledWrite,
                       json::object{{"id", componentId}, {"active", active}})
        .then([](const json::value& v) { return truthy(v); });
}

// Registers under the same key as the componentEvent handler. Only object payloads reach the
// listener, and an empty listener is never called.
void ComponentService::followRecords(std::string_view cmd, RecordListener listener) {
    m_router.follow(cmd, m_key, [listener = std::move(listener)](const Message& m) {
        if (m.data.is_object() && listener) listener(m.data);
    });
}

void ComponentService::listenSupportedComponentsHistory(RecordListener listener) {
    followRecords(cmd::componentsHistorySupportedEvent, std::move(listener));
}

void ComponentService::listenEnabledComponentsHistory(RecordListener listener) {
    followRecords(cmd::componentsHistoryEnabledEvent, std::move(listener));
}

}  // namespace veltra
