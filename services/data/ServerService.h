#pragma once
// Server-wide requests of the session: server information (refreshed every
// serverInfoRefreshTime), features and their events, the user's data, interface
// document and assets, the server's position, widget state timers and Matter devices.
#include "core/Clock.h"
#include "core/Json.h"
#include "core/PCancelable.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

namespace veltra {

class NodeEventRouter;
class SessionContext;

class ServerService {
public:
    using RecordListener = std::function<void(const json::value&)>;

    ServerService(SessionContext& context, NodeEventRouter& router);
    ~ServerService();
    ServerService(const ServerService&) = delete;
    ServerService& operator=(const ServerService&) = delete;

    // serverInfo {}: stores the answer; success or failure (re)arms the refresh timer,
    // which repeats the request while the active node's server is connected.
    PCancelable<json::value> fetchServerInfo();
    const json::value& serverInfo() const { return m_serverInfo; }
    bool refreshArmed() const { return m_refresh.isActive(); }
    void stopRefresh() { m_refresh.stop(); }
    // The address of the interface "eth0" or "Ethernet" in ipMap, and all addresses.
    static std::string serverAddress(const json::value& info);
    static QStringList serverLocalAddresses(const json::value& info);

    // features {}: replaces the session's features (an empty answer: an empty record).
    PCancelable<json::object> fetchServerFeatures();
    // Follows featuresEvent: merges each record over the session's features, then tells listener.
    void listenServerFeaturesEvent(RecordListener listener = {});

    PCancelable<json::value> fetchUserData();
    PCancelable<json::value> fetchUserInterface();
    // assetRead {asset} → bytes; empty bytes fail with AssetError "Missing asset".
    PCancelable<QByteArray> fetchAsset(const std::string& id);

    // Position: gpsPositionRead → `position` (kept); gpsPositionWrite keeps it first and
    // puts the previous one back when the server refuses it.
    PCancelable<json::value> readGpsPosition();
    PCancelable<json::value> writeGpsPosition(json::value position);
    void listenGpsPositionEvent(RecordListener listener);
    const json::value& gpsPosition() const { return m_gpsPosition; }

    // Widget state timers (boolean answers).
    PCancelable<json::value> readWidgetStateTimerList();
    void listenWidgetStateTimerListEvent(RecordListener listener);
    void listenWidgetStateTimerEvent(RecordListener listener);
    PCancelable<bool> addWidgetStateTimer(const std::string& widgetId, const std::string& componentId,
                                          std::int64_t totalTime, json::value value);
    PCancelable<bool> stopWidgetStateTimer(const std::string& widgetId, const std::string& componentId);
    PCancelable<bool> playWidgetStateTimer(const std::string& widgetId, const std::string& componentId);

    // Matter devices: each yields the answer record ({success, ..., error}). The
    // commissioning request's pairing code never reaches the log.
    PCancelable<json::value> matterCommission(const json::object& request);
    PCancelable<json::value> matterDevicesRead(const json::object& request = {});
    PCancelable<json::value> matterDeviceRename(const json::object& request);
    PCancelable<json::value> matterDeviceRemove(const json::object& request);

private:
    void armRefresh();
    void follow(std::string_view cmd, RecordListener listener);

    SessionContext& m_context;
    NodeEventRouter& m_router;
    json::value m_serverInfo;
    json::value m_gpsPosition;
    Timer m_refresh;
    std::string m_key = "data:server";
};

}  // namespace veltra
