/*
 * Builds the sorted registry of widget types once per process and looks types up by render id. The
 * registry comes from the list of render ids and two JSON tables of per-type defaults.
 * buildRegistry parses both tables and fills one WidgetTypeInfo per render id with its detail id,
 * defaults and behaviour flag. It also precomputes the merged config base and the shared
 * view-state record, then sorts by render id. all() holds the result in a function-local static,
 * and find binary-searches it, so find relies on that sort.
 */
#include "model/ui/WidgetTypes.h"

#include "core/DeepMerge.h"
#include "model/ui/NodeRecords.h"

#include <algorithm>

namespace veltra {
namespace {

// Each render id here gets exactly one registry entry. The defaults tables below are consulted
// only for these ids, so a table key missing from this list has no effect.
constexpr std::string_view kRenderIds[] = {
    "AccessControlDealerWidget", "AccessControlGuestWidget", "AccessControlPadWidget", "AccessControlUserWidget",
    "AlarmIntrusionWidget", "AlarmSensorWidget", "ArtecoRaffrescatoreWidget", "AvsWidget", "BarGraphWidget",
    "BrowserWidget", "ChangeableValueWidget", "ChartRealtimeWidget", "ChartWidget", "ClimaBasicWidget",
    "ClimaThermostatWidget", "ClockPreviewWidget", "ComboWidget", "CustomSvgWidget", "DatePreviewWidget",
    "DefaultPlaceholderWidget", "DefaultWidget", "DenonPlayerWidget", "DimmerWidget", "DoorbellWidget",
    "EnergyOverviewWidget", "FormListWidget", "GotoWidget", "GridScenarioGroupWidget", "GridScenarioWidget",
    "ImageWidget", "InfoColorWidget", "InfoTextWidget", "InfoWidget", "InterfaceLanguageWidget",
    "IpCameraEventsWidget", "IpCameraImageWidget", "IpCameraWidget", "IrHvacWidget", "IrrigationWidget",
    "KeypadWidget", "KseniaAlarmWidget", "LabelWidget", "LinkedGridWidget", "ListViewWidget", "LoadControlWidget",
    "LoadWidget", "LocationPreviewWidget", "LockWidget", "MapTemplateWidget", "MarantzPlayerWidget",
    "NavigationPadWidget", "OpenAiWidget", "PinPadWidget", "PulseWidget", "RakoRoomWidget", "RemoteControlWidget",
    "RgbLightWidget", "SatelIntegraWidget", "ScenarioWidget", "SeekerWidget", "SetPointWidget", "ShareTargetWidget",
    "SharingInterfaceWidget", "ShutterWidget", "SimpleShapeWidget", "SipClientWidget", "SipContactCallWidget",
    "SipContactsWidget", "SipGroupWidget", "SliderWidget", "SonosWidget", "SwitchWidget", "SystemNotificationWidget",
    "TextEntryWidget", "TimedThermostatWidget", "TriggerWidget", "TvAppleWidget", "TvLgWidget", "TvSamsungWidget",
    "TvSonyWidget", "UserScenarioWidget", "WeatherPreviewWidget", "WebWidget", "WhiteLightWidget", "WiimPlayerWidget",
};

// Per-type config defaults, looked up by render id. A type with no entry gets an empty
// configDefaults, and its configBase is then the common config defaults alone.
constexpr std::string_view kConfigDefaults = R"({
 "AccessControlDealerWidget": {"pinLength": 0},
 "AccessControlGuestWidget": {"guestId": ""},
 "AccessControlPadWidget": {"model": "None", "pinLength": 0},
 "AccessControlUserWidget": {"pinLength": 0},
 "ArtecoRaffrescatoreWidget": {"mode": "classic", "editable": false},
 "BarGraphWidget": {"min": 0, "max": 100, "bars": 20, "type": "increase", "direction": "vertical",
   "backgroundColor": "", "gradientStops": [], "showText": true, "suffix": "", "divisor": 1, "decimals": 0},
 "BrowserWidget": {"url": ""},
 "ChangeableValueWidget": {"disabled": false, "marks": {}, "readonly": false},
 "ChartRealtimeWidget": {"chartType": "sensor", "chartData": [], "range": "realtime", "refreshTime": 1000,
   "showAxis": true, "footerFormat": "#1"},
 "ChartWidget": {"chartType": "sensor", "chartData": [], "range": "day", "showAxis": true},
 "ComboWidget": {"defaultValue": "", "values": [], "readonly": false},
 "CustomSvgWidget": {"width": 0, "height": 0, "svg": "", "hitAreaKey": "button"},
 "DenonPlayerWidget": {"buttons": {}},
 "DimmerWidget": {"marks": {}, "hasSwitch": true, "hasSlider": true, "readonly": {"switch": false, "slider": false}},
 "DoorbellWidget": {"ipCameraId": ""},
 "EnergyOverviewWidget": {"availableFluxes": [], "kwhPrice": 0, "priceUnit": "", "priceLabel": "", "co2Factor": 0},
 "FormListWidget": {"partial": true, "nodes": []},
 "GotoWidget": {"target": null},
 "ImageWidget": {"assetId": ""},
 "InfoColorWidget": {"mode": "classic", "color1": "#2BF52B", "color0": "#EE0E0E", "editable": false},
 "InfoTextWidget": {"mode": "classic", "text1": "true", "color1": "#2BF52B", "text0": "false", "color0": "#EE0E0E",
   "editable": false},
 "InfoWidget": {"mode": "classic", "editable": false},
 "InterfaceLanguageWidget": {"defaultLocale": "", "locales": []},
 "IpCameraEventsWidget": {"nodes": []},
 "IrHvacWidget": {"readonly": false},
 "IrrigationWidget": {"pumpActuator": null, "pumpDelay": 0, "dischargeActuator": null, "dischargeTime": 0,
   "cycleTimeScale": null, "stopSensors": {}, "pauseSensors": {}, "zones": {}, "readonly": false},
 "LabelWidget": {"label": ""},
 "ListViewWidget": {"nodes": [], "editable": false},
 "LoadControlWidget": {"nodes": [], "hasToggle": false},
 "LockWidget": {"hasInfo": false, "password": {"plaintext": "", "isPin": false, "requestMode": "activation"},
   "readonly": false},
 "MapTemplateWidget": {"templateNodes": []},
 "MarantzPlayerWidget": {"buttons": {}},
 "PinPadWidget": {"pinLength": 0, "invertButtons": false},
 "PulseWidget": {"readonly": false},
 "RakoRoomWidget": {"readonly": false},
 "RgbLightWidget": {"hsb": false, "restoreColorOnPower": false},
 "ScenarioWidget": {"readonly": false},
 "SeekerWidget": {"hasScenes": [false, false]},
 "SetPointWidget": {"readonly": false},
 "ShareTargetWidget": {"baseUrl": "", "targetId": null},
 "SharingInterfaceWidget": {"mode": "classic", "interfaceIdList": []},
 "ShutterWidget": {"hasPositionSlider": false, "hasSlatSlider": false, "hasPositionButtons": false,
   "hasSlatButtons": false, "hasAutomaticMode": false,
   "positionConfig": {"suffix": "%", "min": 0, "max": 100, "step": 1, "digits": 0},
   "slatConfig": {"suffix": "\u00b0", "min": 0, "max": 180, "step": 1, "digits": 0}},
 "SimpleShapeWidget": {"width": 0, "height": 0, "shapeType": "round-rectangle", "ignoreAppOpacity": false},
 "SipClientWidget": {"domain": "", "username": "", "password": "", "ipCameraId": "", "videoMode": "rtsp",
   "actions": []},
 "SipContactsWidget": {"values": []},
 "SipGroupWidget": {"domain": "", "username": "", "password": ""},
 "SliderWidget": {"readonly": false},
 "SonosWidget": {"houseName": ""},
 "SwitchWidget": {"mode": "classic", "readonly": false},
 "TimedThermostatWidget": {"mode": "classic", "min": 0, "max": 100, "step": 0.1, "offset": 0, "suffix": null,
   "digits": 0, "setpointIcons": {}},
 "TvAppleWidget": {"apps": [], "hasMic": false},
 "TvLgWidget": {"sources": [], "apps": []},
 "TvSamsungWidget": {"apps": [], "hideColorKeys": false, "hideMediaKeys": false},
 "TvSonyWidget": {"sources": [], "apps": []},
 "UserScenarioWidget": {"readonly": false},
 "WebWidget": {"gesture": true, "localIpList": [], "localUrl": "about:blank", "remoteUrl": "about:blank"},
 "WhiteLightWidget": {"restoreColorOnPower": false}
})";

// Detail views that remember their place (tab and scroll position), and list editors.
constexpr std::string_view kViewStateDefaults = R"({
 "ClimaBasicWidget": {"activeDetailTab": null, "scrollTop": 0},
 "ClimaThermostatWidget": {"activeDetailTab": null, "scrollTop": 0},
 "TimedThermostatWidget": {"activeDetailTab": null, "scrollTop": 0},
 "IrHvacWidget": {"activeDetailTab": null, "scrollTop": 0},
 "DimmerWidget": {"activeDetailTab": null, "scrollTop": 0},
 "RgbLightWidget": {"activeDetailTab": null, "scrollTop": 0},
 "WhiteLightWidget": {"activeDetailTab": null, "scrollTop": 0},
 "IrrigationWidget": {"activeDetailTab": null, "scrollTop": 0},
 "AlarmIntrusionWidget": {"activeDetailTab": null, "scrollTop": 0},
 "KseniaAlarmWidget": {"activeDetailTab": null, "scrollTop": 0},
 "SatelIntegraWidget": {"activeDetailTab": null, "scrollTop": 0},
 "TvAppleWidget": {"activeDetailTab": null, "scrollTop": 0},
 "TvLgWidget": {"activeDetailTab": null, "scrollTop": 0},
 "TvSamsungWidget": {"activeDetailTab": null, "scrollTop": 0},
 "TvSonyWidget": {"activeDetailTab": null, "scrollTop": 0},
 "LoadControlWidget": {"editable": false},
 "UserScenarioWidget": {"editable": false},
 "SharingInterfaceWidget": {"editableUserList": false},
 "SonosWidget": {"editablePlayerList": false},
 "AccessControlDealerWidget": {"idFilter": "", "deviceFilter": "", "timeFilter": null}
})";

std::vector<WidgetTypeInfo> buildRegistry() {
    // Both tables are parsed on each call, which happens once because all() keeps the result.
    const json::object configs = json::parse(kConfigDefaults).as_object();
    const json::object views = json::parse(kViewStateDefaults).as_object();
    std::vector<WidgetTypeInfo> types;
    // One entry per render id, so the vector does not reallocate while it is filled.
    types.reserve(std::size(kRenderIds));
    for (std::string_view id : kRenderIds) {
        WidgetTypeInfo t;
        t.renderId = std::string(id);
        // SystemNotificationWidget is the only type left with an empty detailRenderId, which marks
        // a type without a detail view. Every other id gets its name with the final Widget turned
        // into Detail.
        if (id != "SystemNotificationWidget") t.detailRenderId = WidgetTypes::detailRenderIdFor(id);
        // if_contains yields null for ids absent from the table, which leaves configDefaults as an
        // empty object.
        if (auto* c = configs.if_contains(id)) t.configDefaults = c->as_object();
        // Only the types listed in the view-state table get their own view-state defaults; the
        // rest start from the common view state unchanged.
        if (auto* v = views.if_contains(id)) t.viewStateDefaults = v->as_object();
        // Only LinkedGridWidget is registered without a behaviour; every other registered type has
        // one.
        t.hasBehaviour = id != WidgetTypes::kLinkedGrid;
        // Merged once per type, so callers get the type defaults over the common config defaults
        // without merging again for each node.
        t.configBase = deepMerge(NodeDefaults::config(), t.configDefaults);
        // One shared record per type, with the type's defaults merged over the common view state.
        // For example, DimmerWidget holds the four common members plus activeDetailTab and
        // scrollTop.
        t.viewState = makeRecord(deepMerge(WidgetTypes::commonViewState(), t.viewStateDefaults));
        types.push_back(std::move(t));
    }
    // Sorting by render id is what lets find use lower_bound, and it keeps lookups correct
    // whatever the order of kRenderIds.
    std::sort(types.begin(), types.end(),
              [](const WidgetTypeInfo& a, const WidgetTypeInfo& b) { return a.renderId < b.renderId; });
    return types;
}

}  // namespace

namespace WidgetTypes {

const std::vector<WidgetTypeInfo>& all() {
    // Built on the first call and never changed afterwards, so pointers returned by find stay
    // valid for the rest of the process. C++ initialises this static once, even when first calls
    // race.
    static const std::vector<WidgetTypeInfo> registry = buildRegistry();
    return registry;
}

const WidgetTypeInfo* find(std::string_view renderId) {
    const auto& types = all();
    // lower_bound gives the first type not less than renderId. The equality check below rejects
    // near misses: Switch lands on SwitchWidget but yields nullptr, as does an empty id.
    auto it = std::lower_bound(types.begin(), types.end(), renderId,
                               [](const WidgetTypeInfo& t, std::string_view id) { return t.renderId < id; });
    return it != types.end() && it->renderId == renderId ? &*it : nullptr;
}

const json::object& commonViewState() {
    // Built once and returned by reference. Each type's viewState is merged over this object when
    // the registry is built.
    static const json::object state{
        {"showToolbar", false}, {"isDetailOpen", false}, {"nameFilter", ""}, {"filters", json::array()}};
    return state;
}

const SharedRecord& commonViewStateRecord() {
    // One shared record for every node outside the registry. It is a separate record from the
    // per-type viewState records, even where their content matches.
    static const SharedRecord state = makeRecord(commonViewState());
    return state;
}

std::string detailRenderIdFor(std::string_view renderId) {
    constexpr std::string_view suffix = "Widget";
    // The suffix check is exact and case-sensitive: Switchwidget becomes SwitchwidgetDetail, and
    // the bare id Widget becomes Detail.
    if (renderId.size() >= suffix.size() && renderId.substr(renderId.size() - suffix.size()) == suffix)
        return std::string(renderId.substr(0, renderId.size() - suffix.size())) + "Detail";
    // Ids without the suffix keep their whole text, so Foo becomes FooDetail.
    return std::string(renderId) + "Detail";
}

}  // namespace WidgetTypes
}  // namespace veltra
