/*
 * Wraps the server-wide commands in sessionCall or sessionRequest and keeps the latest server info
 * and GPS position. Every event subscription goes through the router under the single key
 * "data:server", so each event name has at most one handler from this service, and listening again
 * replaces it. Server info refreshes in a cycle: fetchServerInfo re-arms the timer on success or
 * failure. When the timer fires, it fetches again if the active node's server is connected and
 * otherwise only re-arms. stopRefresh breaks the cycle until the next fetchServerInfo.
 */
#include "services/data/ServerService.h"

#include "core/Config.h"
#include "core/DeepMerge.h"
#include "core/log/Log.h"
#include "services/data/DataErrors.h"
#include "services/data/NodeEventRouter.h"
#include "services/data/SessionContext.h"
#include "services/data/SessionRequest.h"
#include "session/protocol/Commands.h"
#include "session/transport/ConnectionNode.h"

#include <utility>

namespace veltra {

ServerService::ServerService(SessionContext& context, NodeEventRouter& router) : m_context(context), m_router(router) {}

ServerService::~ServerService() {
    // These four are the only event names this service follows.
    for (auto name : {cmd::featuresEvent, cmd::gpsPositionEvent, cmd::widgetStateTimerListEvent, cmd::widgetStateTimerEvent})
        m_router.unfollow(name, m_key);
}

void ServerService::armRefresh() {
    m_refresh.start(CONFIG.integer("serverInfoRefreshTime"), [this] {
        ConnectionNode* node = m_context.activeNode();
        // A connection state that is not known yet counts as disconnected.
        if (node && node->serverConnected().value_or(false))
            fetchServerInfo();
        else
            armRefresh();  // keep the cycle going until a server is back
    });
}

PCancelable<json::value> ServerService::fetchServerInfo() {
    return sessionCall(m_context, "session:server:info", cmd::serverInfo)
        .then([this](const json::value& info) {
            // Stored before re-arming, so serverInfo() holds the newest answer by the time the
            // next refresh can run.
            m_serverInfo = info;
            armRefresh();
            return info;
        })
        .catchError([this](std::exception_ptr e) -> json::value {
            Log::warn("session:server:info:error", errorToJSON(e));
            armRefresh();
            // Rethrown after re-arming, so callers still see the failure while the cycle
            // continues.
            std::rethrow_exception(e);
        });
}

std::string ServerService::serverAddress(const json::value& info) {
    const json::value* map = info.is_object() ? info.get_object().if_contains("ipMap") : nullptr;
    if (!map || !map->is_object()) return {};
    for (const auto& [name, address] : map->get_object()) {
        if (name != "eth0" && name != "Ethernet") continue;
        if (address.is_string()) return std::string(asView(address.get_string()));
        if (address.is_array() && !address.get_array().empty() && address.get_array()[0].is_string())
            return std::string(asView(address.get_array()[0].get_string()));
    }
    return {};
}

// Collects every interface's addresses, both plain strings and the string elements of arrays, in
// ipMap order; other values are skipped.
QStringList ServerService::serverLocalAddresses(const json::value& info) {
    QStringList out;
    const json::value* map = info.is_object() ? info.get_object().if_contains("ipMap") : nullptr;
    if (!map || !map->is_object()) return out;
    for (const auto& [name, address] : map->get_object()) {
        if (address.is_string()) out << QString::fromStdString(std::string(asView(address.get_string())));
        if (address.is_array())
            for (const auto& a : address.get_array())
                if (a.is_string()) out << QString::fromStdString(std::string(asView(a.get_string())));
    }
    return out;
}

PCancelable<json::object> ServerService::fetchServerFeatures() {
    return sessionCall(m_context, "session:server:features", cmd::features).then([this](const json::value& v) {
        // A non-object answer replaces the features with an empty record, so every hasFeature
        // check turns false.
        json::object features = v.is_object() ? v.get_object() : json::object{};
        m_context.setServerFeatures(features);
        return features;
    });
}

void ServerService::listenServerFeaturesEvent(RecordListener listener) {
    m_router.follow(cmd::featuresEvent, m_key, [this, listener = std::move(listener)](const Message& m) {
        // Non-object events change nothing and are not passed to the listener.
        if (!m.data.is_object()) return;
        // Merges over the current features, so keys missing from the event keep their values.
        m_context.setServerFeatures(deepMerge(m_context.serverFeatures(), m.data.get_object()));
        if (listener) listener(m.data);
    });
}

PCancelable<json::value> ServerService::fetchUserData() {
    // The username comes from the login, not from any argument.
    return sessionCall(m_context, "session:user:data", cmd::userData, json::object{{"username", m_context.userName()}});
}

PCancelable<json::value> ServerService::fetchUserInterface() {
    return sessionCall(m_context, "session:user:interface", cmd::userInterface,
                       json::object{{"username", m_context.userName()}, {"ui", m_context.interfaceId()}});
}

PCancelable<QByteArray> ServerService::fetchAsset(const std::string& id) {
    return sessionRequest(m_context, "session:asset:fetch", cmd::assetRead, json::object{{"asset", id}})
        .then([id](const Reply& reply) -> QByteArray {
            // Accepts either a binary answer or string data converted to bytes; empty bytes from
            // either source are logged and fail.
            QByteArray bytes = reply.isBytes ? reply.bytes() : QByteArray();
            if (!reply.isBytes && reply.data().is_string())
                bytes = QByteArray::fromStdString(std::string(asView(reply.data().get_string())));
            if (bytes.isEmpty()) {
                Log::warn("session:asset:fetch:empty", json::object{{"asset", id}});
                throw AssetError("Missing asset", json::object{{"asset", id}});
            }
            return bytes;
        });
}

// String data is parsed as JSON, and text that does not parse reaches the listener as the raw
// string. The handler is registered even when listener is empty.
void ServerService::follow(std::string_view name, RecordListener listener) {
    m_router.follow(name, m_key, [listener = std::move(listener)](const Message& m) {
        if (!listener) return;
        if (m.data.is_string()) {
            bool ok = false;
            json::value parsed = parseJsonOrNull(asView(m.data.get_string()), &ok);
            listener(ok ? parsed : m.data);
            return;
        }
        listener(m.data);
    });
}

PCancelable<json::value> ServerService::readGpsPosition() {
    return sessionCall(m_context, "session:gps:read", cmd::gpsPositionRead).then([this](const json::value& v) {
        const json::value* position = v.is_object() ? v.get_object().if_contains("position") : nullptr;
        // An answer without a "position" field is kept whole.
        m_gpsPosition = position ? *position : v;
        return m_gpsPosition;
    });
}

PCancelable<json::value> ServerService::writeGpsPosition(json::value position) {
    // Kept at once; a refused write puts back the position the server still has,
    // unless an event or a read has replaced it meanwhile.
    json::value previous = std::exchange(m_gpsPosition, position);
    return sessionCall(m_context, "session:gps:write", cmd::gpsPositionWrite, json::object{{"position", position}})
        .catchError([this, previous = std::move(previous), written = position](std::exception_ptr e) -> json::value {
            // Rolls back only if the cached value is still the one written, so an event or read
            // that arrived meanwhile is kept.
            if (m_gpsPosition == written) m_gpsPosition = previous;
            std::rethrow_exception(e);
        });
}

void ServerService::listenGpsPositionEvent(RecordListener listener) {
    // The cache is updated before the listener runs, and the listener gets the extracted position
    // rather than the record.
    follow(cmd::gpsPositionEvent, [this, listener = std::move(listener)](const json::value& v) {
        const json::value* position = v.is_object() ? v.get_object().if_contains("position") : nullptr;
        m_gpsPosition = position ? *position : v;
        if (listener) listener(m_gpsPosition);
    });
}

PCancelable<json::value> ServerService::readWidgetStateTimerList() {
    return sessionCall(m_context, "session:widget:timer:list", cmd::widgetStateTimerList);
}

void ServerService::listenWidgetStateTimerListEvent(RecordListener listener) {
    // Listeners get each record as it arrives, parsed from JSON text when needed.
    follow(cmd::widgetStateTimerListEvent, std::move(listener));
}

void ServerService::listenWidgetStateTimerEvent(RecordListener listener) {
    follow(cmd::widgetStateTimerEvent, std::move(listener));
}

PCancelable<bool> ServerService::addWidgetStateTimer(const std::string& widgetId, const std::string& componentId,
                                                     std::int64_t totalTime, json::value value) {
    // A new timer starts with its remaining time equal to its total time.
    return sessionCall(m_context, "session:widget:timer:write", cmd::writeWidgetStateTimer,
                       json::object{{"widgetId", widgetId},
                                    {"componentId", componentId},
                                    {"totalTime", totalTime},
                                    {"remainingTime", totalTime},
                                    {"value", std::move(value)}})
        .then([](const json::value& v) { return truthy(v); });
}

PCancelable<bool> ServerService::stopWidgetStateTimer(const std::string& widgetId, const std::string& componentId) {
    return sessionCall(m_context, "session:widget:timer:stop", cmd::stopWidgetStateTimer,
                       json::object{{"widgetId", widgetId}, {"componentId", componentId}})
        .then([](const json::value& v) { return truthy(v); });
}

PCancelable<bool> ServerService::playWidgetStateTimer(const std::string& widgetId, const std::string& componentId) {
    return sessionCall(m_context, "session:widget:timer:play", cmd::playWidgetStateTimer,
                       json::object{{"widgetId", widgetId}, {"componentId", componentId}})
        .then([](const json::value& v) { return truthy(v); });
}

PCancelable<json::value> ServerService::matterCommission(const json::object& request) {
    // Only the name and the network-only flag are logged, never the pairing code.
    json::object shown;
    // Copies only these two keys, when present, into the logged record.
    for (const char* key : {"name", "networkOnly"})
        if (const auto* v = request.if_contains(key)) shown[key] = *v;
    const json::value logPayload = std::move(shown);
    // logPayload points at a local, and sessionRequest reads it only in its first debug line,
    // before this call returns.
    return sessionCall(m_context, "session:matter:commission", cmd::matterCommission, request, &logPayload);
}

// Each Matter request is passed through unchanged, and the answer record comes back as it is.
PCancelable<json::value> ServerService::matterDevicesRead(const json::object& request) {
    return sessionCall(m_context, "session:matter:devices:read", cmd::matterDevicesRead, request);
}

PCancelable<json::value> ServerService::matterDeviceRename(const json::object& request) {
    return sessionCall(m_context, "session:matter:device:rename", cmd::matterDeviceRename, request);
}

PCancelable<json::value> ServerService::matterDeviceRemove(const json::object& request) {
    return sessionCall(m_context, "session:matter:device:remove", cmd::matterDeviceRemove, request);
}

}  // namespace veltra
