/*
 * Builds and filters the entries of a detail view's action menu: fixed default lists, entries read
 * from JSON records, and a filter that drops entries ruled out by the node's placement or by
 * DetailActionContext flags. Every entry's label comes from one renderId table, so an id the table
 * lacks gets an empty label. visibleDetailActions keeps the input order, copies each surviving
 * entry and always passes renderIds it does not test.
 */
#include "widgets/framework/DetailActions.h"

#include "model/tree/WidgetNode.h"

#include <algorithm>

namespace veltra {
namespace {

// Sets only renderId and its label; config and key stay empty.
DetailAction action(std::string_view renderId) {
    DetailAction a;
    a.renderId = renderId;
    a.label = detailActionLabel(renderId);
    return a;
}

}  // namespace

std::string detailActionLabel(std::string_view renderId) {
    // A linear search over a static table where the first match wins. An id with no row, such as
    // WidgetBackgroundAction, falls through to the empty string.
    static const std::pair<std::string_view, std::string_view> labels[] = {
        {"WidgetLabelAction", "Rename"},
        {"FavoriteAction", "Favorites"},
        {"WidgetDefaultGridAction", "Default view"},
        {"WidgetScheduleEventsAction", "Schedules"},
        {"WidgetStateTimerAction", "State"},
        {"ActivityAction", "Activity log"},
        {"WidgetNotificationAction", "Notifications"},
        {"WidgetHistoryAction", "History chart"},
        {"WidgetPhysicalButtonAction", "Button pair"},
        {"WidgetPhysicalButtonListAction", "Button binds"},
    };
    for (const auto& [id, label] : labels)
        if (id == renderId) return std::string(label);
    return {};
}

// Rename, Favorites and background, in that order. The background entry's label is empty because
// the table has no row for it.
std::vector<DetailAction> defaultCommonDetailActions() {
    return {action("WidgetLabelAction"), action("FavoriteAction"), action("WidgetBackgroundAction")};
}

// The three common entries plus schedules and state timer, five in all.
std::vector<DetailAction> defaultDetailActions() {
    auto list = defaultCommonDetailActions();
    list.push_back(action("WidgetScheduleEventsAction"));
    list.push_back(action("WidgetStateTimerAction"));
    return list;
}

// Each field is taken only when present with the expected JSON type, else it stays empty. A {key}
// record therefore gets an empty renderId and an empty label.
DetailAction detailActionFromJson(const json::object& record) {
    DetailAction a;
    if (const auto* r = record.if_contains("renderId"); r && r->is_string()) a.renderId = r->as_string();
    if (const auto* c = record.if_contains("config"); c && c->is_object()) a.config = c->as_object();
    if (const auto* k = record.if_contains("key"); k && k->is_string()) a.key = k->as_string();
    a.label = detailActionLabel(a.renderId);
    return a;
}

std::vector<DetailAction> visibleDetailActions(const std::vector<DetailAction>& actions, const WidgetNode& node,
                                               const DetailActionContext& context) {
    std::vector<DetailAction> out;
    for (const DetailAction& a : actions) {
        const std::string& id = a.renderId;
        if (id == "FavoriteAction" && context.hideAppHome) continue;
        if (id == "WidgetBackgroundAction" && (node.isInsideMap() || node.isFullRenderWidget())) continue;
        // The default-grid entry needs editDefaultGrid plus one of these: a 4th-level grid, a
        // linked grid widget, or the start page already. For example, editDefaultGrid true on a
        // plain widget that is not the start page drops it.
        if (id == "WidgetDefaultGridAction" &&
            !(context.editDefaultGrid &&
              (node.is4thLevelGrid() || node.isLinkedGridWidget() || context.isDefaultGrid)))
            continue;
        // History shows only when both the server feature and the component's support are set.
        if (id == "WidgetHistoryAction" && !(context.componentHistoryFeature && context.componentSupportsHistory))
            continue;
        // Both physical-button entries are dropped while desktop is set. desktop defaults to true,
        // so a context left at its defaults hides them.
        if ((id == "WidgetPhysicalButtonAction" || id == "WidgetPhysicalButtonListAction") && context.desktop)
            continue;
        out.push_back(a);
    }
    return out;
}

}  // namespace veltra
