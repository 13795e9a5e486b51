/*
 * Generates the built-in root widget records from a compile-time table. builtInRoots passes each
 * table entry through rootRecord and collects the results under the entry's id. rootRecord derives
 * the widget and detail render ids and an optional config with label and icon. It then adds an
 * optional grid layout, plus fixed children or status links for a few specific ids.
 */
#include "core/config/BuiltInRoots.h"

#include <string>

namespace veltra {
namespace {

struct RootEntry {
    const char* id;
    const char* label;       // nullptr: no label
    const char* icon;        // "" : the function icon of the root; nullptr: none
    int columns;             // 0: no grid layout of its own
    // The aspect fields are read only when columns is positive: 5 and 4 give children a 5:4 aspect
    // ratio.
    int aspectWidth;
    int aspectHeight;
    const char* mode;        // widget render mode, or nullptr
    const char* renderId;    // nullptr: LinkedGridWidget
};

// In parse order: a root listed earlier takes the nodes it reaches before later roots.
constexpr RootEntry kRoots[] = {
    {"favorites", "Favorites", nullptr, 0, 0, 0, nullptr, nullptr},
    {"ambients", "Home", nullptr, 2, 5, 4, nullptr, nullptr},
    {"functions", "Functions", nullptr, 2, 5, 4, nullptr, nullptr},
    {"devices", "Devices", "", 2, 5, 4, nullptr, nullptr},
    {"scenarios", "Scenarios", "", 1, 4, 1, nullptr, nullptr},
    {"scenario-triggers", "Scenario Triggers", "", 1, 4, 1, nullptr, nullptr},
    {"schedule-states", "Schedule States", "", 1, 4, 1, nullptr, nullptr},
    {"sip-clients", "SIP Clients", "", 1, 4, 1, nullptr, nullptr},
    {"charts", "Charts", "", 1, 4, 1, nullptr, nullptr},
    {"irrigation", "Irrigation", "", 1, 4, 1, nullptr, nullptr},
    {"security", "Security", "", 1, 4, 1, nullptr, nullptr},
    {"video-surveillance", "Cameras", "", 1, 4, 1, nullptr, nullptr},
    {"sharing-interfaces", "Home Sharing", "", 1, 4, 1, nullptr, nullptr},
    {"weather-stations", "Weather Stations", "", 0, 0, 0, nullptr, nullptr},
    {"voice-controls", "Voice Controls", "", 0, 0, 0, nullptr, nullptr},
    {"presence-simulator", "Presence Simulator", "", 0, 0, 0, nullptr, nullptr},
    {"lighting", "Lighting", "", 1, 4, 1, "cell", nullptr},
    {"sockets", "Sockets", "", 1, 4, 1, "cell", nullptr},
    {"motorizations", "Motorizations", "", 1, 4, 1, "cell", nullptr},
    {"climate", "Temperature", "", 1, 4, 1, "cell", nullptr},
    {"energy", "Energy", "", 1, 4, 1, nullptr, nullptr},
    {"multimedia", "Multimedia", "", 1, 4, 1, nullptr, nullptr},
    {"access-control", "Access Control", "", 0, 0, 0, nullptr, nullptr},
    {"schedule", "Schedules", nullptr, 2, 5, 4, nullptr, nullptr},
    {"scheduleDays", "Schedules", "function-icon:schedule:days", 0, 0, 0, nullptr, nullptr},
    {"scheduleCalendars", "Schedules", "function-icon:schedule:calendars", 0, 0, 0, nullptr, nullptr},
    {"scheduleEvents", "Schedules", "function-icon:schedule:events", 0, 0, 0, nullptr, nullptr},
    {"schedulePrograms", "Schedules", "function-icon:schedule:programs", 0, 0, 0, nullptr, nullptr},
    {"activities", "Activity", nullptr, 0, 0, 0, nullptr, "ActivityListWidget"},
    {"orphans", nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {"notifications", nullptr, nullptr, 0, 0, 0, nullptr, "SystemNotificationWidget"},
    {"sip-center", "Intercom", "", 1, 4, 1, nullptr, nullptr},
    {"custom-footer", "Customize menu", nullptr, 0, 0, 0, nullptr, nullptr},
};

// Builds one root from its table entry. Optional parts are added only when the entry asks for
// them, so the absence of a key carries meaning.
json::object rootRecord(const RootEntry& root) {
    const std::string id = root.id;
    // An entry without a render id renders as a LinkedGridWidget.
    const std::string renderId = root.renderId ? root.renderId : "LinkedGridWidget";
    json::object widgetConfig{{"renderId", renderId}};
    if (root.mode) widgetConfig["mode"] = root.mode;
    json::object record{{"id", id}, {"type", "Widget"}, {"widgetConfig", std::move(widgetConfig)}};
    // The detail id drops the last six characters and appends "Detail", so it expects a render id
    // ending in "Widget". "LinkedGridWidget" gives "LinkedGridDetail" and "ActivityListWidget"
    // gives "ActivityListDetail". The notifications root gets no detail config.
    if (renderId != "SystemNotificationWidget")
        record["detailConfig"] = json::object{{"renderId", renderId.substr(0, renderId.size() - 6) + "Detail"}};

    json::object config;
    if (root.label) {
        config["label"] = root.label;
        config["localized"] = true;
    }
    if (root.icon) {
        // An empty icon string means the root's own function icon: "devices" gives
        // "function-icon:devices". A non-empty string is used as written, and a null icon skips
        // the icon settings entirely.
        const std::string icon = *root.icon ? std::string(root.icon) : "function-icon:" + id;
        config["icons"] = json::object{{"DEFAULT", {{"id", icon}}}};
        config["defaultIconStatus"] = "DEFAULT";
    }
    if (id == "ambients") config["gridTitleIcon"] = json::object{{"id", "logo-title"}, {"type", "static"}};
    // Roots with neither label nor icon, such as orphans and notifications, get no config key at
    // all.
    if (!config.empty()) record["config"] = std::move(config);

    // A zero column count leaves the root without a gridConfig.
    if (root.columns > 0)
        record["gridConfig"] = json::object{
            {"columns", root.columns},
            {"childrenAspectRatio", {{"width", root.aspectWidth}, {"height", root.aspectHeight}}}};
    // The functions root lists its sections as fixed children, in this display order.
    if (id == "functions")
        record["children"] = json::array{"devices", "scenarios", "multimedia", "energy", "charts", "security",
                                         "video-surveillance", "sharing-interfaces", "weather-stations",
                                         "irrigation", "access-control", "sip-center"};
    // Favourites come from the user's storage and the schedule page from schedule data.
    if (id == "schedule" || id == "favorites") record["children"] = json::array();
    // Notifications is the only root bound to a component, for both its status and its component
    // list.
    if (id == "notifications") {
        record["status"] = json::object{{"componentId", "notifications"}};
        record["componentIds"] = json::array{json::object{{"id", "notifications"}}};
    }
    return record;
}

}  // namespace

json::object builtInRoots() {
    json::object roots;
    // Table ids are all distinct, so every entry yields its own key.
    for (const RootEntry& root : kRoots) roots.emplace(root.id, rootRecord(root));
    return roots;
}

}  // namespace veltra
