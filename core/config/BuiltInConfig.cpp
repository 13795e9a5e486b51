/*
 * Produces the application's built-in configuration record. A raw JSON literal holds the defaults,
 * grouped by concern: logging and rendering switches, carousel tuning, version gates, update and
 * relay endpoints, connection timing, intercom timing, storage file names, widget type lists and
 * root ids. builtInConfig parses that literal on every call and then adjusts three entries in
 * code. The keep-password "Infinity" text becomes a floating-point infinity, console colours are
 * chosen by platform, and the roots are filled from builtInRoots(). Callers get a new object each
 * time and may change it freely. The durations in the literal are in milliseconds where their
 * names say timeout, delay or time.
 */
#include "core/config/BuiltInConfig.h"

#include "core/config/BuiltInRoots.h"

#include <QtGlobal>

#include <limits>
#include <stdexcept>

namespace veltra {
namespace {

// Members are grouped by concern. Numbers meant as fractions or scales carry a decimal
// point, so that a deployment file may give them any number while integer constants
// (counts, durations) only accept whole numbers.
//
// Endpoints and credentials are deployment settings: the built-in values sit under the
// reserved ".invalid" domain (or loopback) so that an unconfigured build fails cleanly
// and never reaches a real host.
constexpr const char* kBuiltIn = R"json({
  "ENABLE_CONSOLE_LOGS": true,
  "ENABLE_CONSOLE_COLORS": true,
  "showDebugLines": false,
  "showFpsOverlay": false,
  "fpsOverlayCorner": "top-right",
  "mapRenderMaxScale": 32.0,
  "mapRenderCacheScreenshots": true,
  "disableHiddenContainer": false,
  "maxWidgetBackgroundSizeMB": 1.25,
  "enableEval": true,
  "enableAskWizardConfirmExit": true,
  "removePlaceholderWidgetsOnSchedule": true,

  "carouselNavigation": {
    "panelWindow": 4,
    "keepAlive": 4,
    "keepAliveScrolling": 8,
    "settleFrames": 2,
    "scrollDuration": 10.0,
    "scrollDurationPerPage": 0.25,
    "maxAnimatedPages": 1,
    "activeOnlyPages": ["schedule", "activities"]
  },

  "voskUserInterfaceMinVersion": "3.0.0",
  "voskQrConfig": {
    "minVersion": "2.0.0",
    "acceptedTypes": {"app": "app", "demo": "demo"}
  },

  "appUpdateChannel": "",
  "appUpdateBaseUrl": "https://downloads.veltra.invalid/apks",
  "desktopUpdateBaseUrl": "https://downloads.veltra.invalid/apks/desktop",
  "panelUpdateBaseUrl": "/panel-update",

  "wsCloudAddress": "wss://relay.veltra.invalid/",
  "wsOnly": false,
  "localServerScanRange": 15,
  "localServerBaseAddress": "veltra-server",
  "localServerBasePort": "5947",
  "localServerIceConfig": {"username": "", "credential": ""},
  "remoteServerBaseAddresses": ["turn:relay.veltra.invalid:3478", "turn:127.0.0.1:3478"],
  "remoteServerIceConfig": {"username": "", "credential": ""},

  "connectRace": {
    "timeout": 10000,
    "retryDelay": 15000,
    "quick": {
      "timeouts": [4000, 6000],
      "retryDelays": [1000, 3000]
    }
  },
  "messageResponseTimeout": 40000,
  "loginRetryThrottle": 3000,
  "heartbeatCmd": "ping",
  "heartbeatCmdResponse": "pingResponse",
  "heartbeat": {"interval": 5000, "timeout": 6000, "maxMisses": 3},
  "resume": {"webrtcProbe": 1500, "wsProbe": 3000, "rebuild": 5000},
  "serverInfoRefreshTime": 1800000,

  "loginPinLength": 0,
  "totpLength": 5,
  "totpServerBaseAddress": "https://totp.veltra.invalid/totp",

  "sip": {
    "userDeclineCode": 603,
    "incomingCallReadTimeout": 4000,
    "incomingCallReadRetries": 8,
    "incomingCallReadRetryDelay": 1000,
    "cameraConnectTimeout": 10000,
    "cameraConnectAttempts": 5,
    "cameraConnectRetryDelay": 1500,
    "acceptRetryDelays": [1500, 4000],
    "declineRecoverRetries": 2,
    "notificationActionTtl": 20000,
    "notificationAcceptTtl": 45000,
    "notificationRearmMaxAge": 90000,
    "callErrorDismissMs": 10000,
    "microphoneTimeout": 2500,
    "androidActionTtl": 60000
  },

  "sonosProviderName": "SONOS",
  "sonosRegisterOrLoginUserAddress": "https://services.veltra.invalid/api/CustomRegistration/RegisterOrLoginUser",
  "sonosGenerateTokenAddress": "https://services.veltra.invalid/api/CustomRegistration/GenerateSonosOAuthUrl",
  "sonosValidateTokenAddress": "https://services.veltra.invalid/api/Tokens",

  "restoreLastAppSession": true,
  "restoreLastUserData": true,
  "prefetchAssets": true,
  "assetBundlePath": "/icons/bundle.json",
  "assetFetchConcurrency": 16,
  "assetRetryLimit": 1,
  "assetRetryBaseDelay": 5000,
  "asyncAssetLoad": true,
  "asyncUserAdditionalDataLoad": true,
  "asyncWidgetBehaviorsLoad": true,

  "saveFiles": {
    "Model": "app.json",
    "ModelSettings": "appSettings.json",
    "Logs": "logs.log",
    "Users": "userList.list",
    "SipContacts": "contacts.list",
    "UserSchedules": "schedules.json",
    "UserScheduleEvent": "event.json",
    "UserScheduleProgram": "event-group.json",
    "UserNodeSuffix": "-user.json",
    "UserInterfaceSuffix": "-userInterface.json",
    "UserAssetsSuffix": "-userAssets.json"
  },

  "debounceStorageEventTimeout": 250,
  "debounceSaveToFileTimeout": 250,
  "debounceAssetSaveToFileTimeout": 5000,
  "keepWidgetPasswordTime": 300000,
  "defaultKeepPasswordDuration": 0,
  "keepPasswordDurations": [0, 60000, 300000, 900000, 1800000, 3600000, "Infinity"],
  "askAllPasswordLevels": false,
  "settingsLongPressThreshold": 2000,
  "headerLongPressThreshold": 2000,
  "screensaverDefaultTime": 300000,
  "ipCameraReconnectDelay": 5000,
  "ipCameraOutOfViewDelay": 2000,

  "readOnlyWidgetTypes": [
    "ChartWidget", "DefaultWidget", "LabelWidget", "LinkedGridWidget", "MapTemplateWidget",
    "SystemNotificationWidget", "ImageWidget", "IpCameraWidget", "IpCameraEventsWidget",
    "IpCameraImageWidget", "BarGraphWidget", "SharingInterfaceWidget", "GridScenarioGroupWidget",
    "CustomSvgWidget", "EnergyOverviewWidget", "InfoTextWidget", "InfoColorWidget", "InfoWidget",
    "ListViewWidget", "LocationPreviewWidget", "DatePreviewWidget", "ClockPreviewWidget",
    "WeatherPreviewWidget"
  ],
  "preventClickFixWidgetTypes": [
    "ChangeableValueWidget", "CustomSvgWidget", "IpCameraWidget", "MapTemplateWidget", "SetPointWidget"
  ],
  "fullRenderWidgetTypes": ["CustomSvgWidget", "SimpleShapeWidget"],
  "fullRenderUnlessLabelWidgetTypes": ["IpCameraWidget", "IpCameraImageWidget", "ImageWidget", "MapTemplateWidget"],
  "activityPriorityWidgetTypes": [
    "ChangeableValueWidget", "ComboWidget", "DimmerWidget", "InfoColorWidget", "InfoTextWidget",
    "InfoWidget", "LinkedGridWidget", "LockWidget", "PulseWidget", "RgbLightWidget", "ScenarioWidget",
    "SeekerWidget", "SetPointWidget", "ShutterWidget", "SliderWidget", "SwitchWidget"
  ],
  "searchResultWidgetTypesBlacklist": ["LinkedGridWidget", "GridScenarioGroupWidget"],

  "homeRootId": "ambients",
  "keepRootChildrenFromRemote": ["functions", "devices"],
  "gridIsRootOverride": ["scheduleCalendars", "scheduleDays", "scheduleEvents", "schedulePrograms"],
  "roots": {}
})json";

constexpr bool kMobilePlatform =
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    true;
#else
    false;
#endif

}  // namespace

// Parsing happens on every call rather than once, so no shared state exists and each returned
// record is independent.
json::object builtInConfig() {
    bool ok = false;
    // ok and the type check together guard against both a malformed literal and a literal that
    // parses to a non-object.
    json::value parsed = parseJsonOrNull(kBuiltIn, &ok);
    // The literal is fixed in the binary, so a failure here means the constant itself is broken.
    // The function throws on every call rather than returning a partial or empty record.
    if (!ok || !parsed.is_object()) throw std::logic_error("the built-in constants are not a JSON object");
    // The object is moved out of the parsed value so the whole tree is not copied.
    json::object record = std::move(parsed.get_object());

    // JSON has no infinity: the last keep-password choice ("Indefinitely") is written
    // as the text "Infinity" above and becomes the floating-point infinity here.
    for (json::value& choice : record.at("keepPasswordDurations").as_array()) {
        // Only a string entry equal to "Infinity" matches, and numeric entries stay untouched. [0,
        // 60000, …, 3600000, "Infinity"] becomes [0, 60000, …, 3600000, inf].
        if (choice == "Infinity") choice = std::numeric_limits<double>::infinity();
    }
    // Overrides the true written in the literal: desktop builds get true and mobile builds false,
    // so the literal's value never reaches callers.
    record["ENABLE_CONSOLE_COLORS"] = !kMobilePlatform;
    // The root table is built in code, one record per root keyed by its id.
    record["roots"] = builtInRoots();
    return record;
}

}  // namespace veltra
