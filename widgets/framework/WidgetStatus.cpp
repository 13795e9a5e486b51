/*
 * Turns a node's configuration and state into drawing decisions. Render-mode names map to and from
 * the enum, and resolveRenderMode picks one mode by a fixed precedence. Grid cells fold the node's
 * hide, disable and blink flags, plus the connection and server-value state, into a CellStatus.
 * Map widgets instead evaluate condition records in the node's status object, optionally against
 * another component's current value found through the UserInterface.
 */
#include "widgets/framework/WidgetStatus.h"

#include "model/tree/UserInterface.h"
#include "model/tree/WidgetNode.h"
#include "widgets/framework/WidgetBehavior.h"

#include <algorithm>

namespace veltra {
namespace {

// null, false, "" and 0 are false. Arrays and objects are true even when empty.
bool truthy(const json::value& v) {
    if (v.is_null()) return false;
    if (v.is_bool()) return v.as_bool();
    if (v.is_string()) return !v.as_string().empty();
    if (v.is_number()) return v.to_number<double>() != 0;
    return true;
}

// A WidgetBehavior answers through drawnWithoutRemote, and any other behaviour through
// noRemoteSyncing. A node with no behaviour is never greyed for a missing server value.
bool noServerValue(const Behaviour* behavior) {
    if (!behavior) return false;
    if (auto* w = dynamic_cast<const WidgetBehavior*>(behavior)) return w->drawnWithoutRemote();
    return behavior->noRemoteSyncing();
}

}  // namespace

// Matching is case-sensitive, so "Cell" or any unknown name gives Generic.
RenderMode renderModeFromName(std::string_view name) {
    if (name == "classic") return RenderMode::Classic;
    if (name == "cell") return RenderMode::Cell;
    if (name == "minimal") return RenderMode::Minimal;
    if (name == "accordion") return RenderMode::Accordion;
    if (name == "label") return RenderMode::Label;
    return RenderMode::Generic;
}

RenderMode renderModeFromJson(const json::value& name) {
    return name.is_string() ? renderModeFromName(name.as_string()) : RenderMode::Generic;
}

// Generic maps to "", which renderModeFromName turns back into Generic, so every mode survives a
// round trip.
std::string_view renderModeName(RenderMode mode) {
    switch (mode) {
    case RenderMode::Classic: return "classic";
    case RenderMode::Cell: return "cell";
    case RenderMode::Minimal: return "minimal";
    case RenderMode::Accordion: return "accordion";
    case RenderMode::Label: return "label";
    case RenderMode::Generic: return "";
    }
    return "";
}

RenderMode resolveRenderMode(const WidgetNode& node, const json::value& containerMode,
                             const json::value& gridChildrenDefaultMode) {
    // A container mode equal to the grid default is skipped so the theme's forced mode can still
    // win. For example, container "classic" with default "cell" returns Classic here, while
    // container "cell" with default "cell" falls through to the theme.
    if (!containerMode.is_null() && containerMode != gridChildrenDefaultMode) return renderModeFromJson(containerMode);
    if (json::value forced = node.themeWidgetViewMode(); !forced.is_null()) return renderModeFromJson(forced);
    if (!gridChildrenDefaultMode.is_null()) return renderModeFromJson(gridChildrenDefaultMode);
    const json::object merged = node.mergedWidgetConfig();
    const json::value* mode = merged.if_contains("mode");
    return mode ? renderModeFromJson(*mode) : RenderMode::Generic;
}

// Cell with no container choice gives true, and Classic with none gives false. An explicit
// container value wins in both cases. A linked grid ignores both inputs.
bool longPressAllowed(RenderMode mode, std::optional<bool> containerAllows, bool linkedGrid) {
    if (linkedGrid) return true;
    if (mode == RenderMode::Cell) return containerAllows.value_or(true);
    return containerAllows.value_or(false);
}

CellStatus gridCellStatus(const WidgetNode& node, const CellStatusInputs& inputs) {
    CellStatus s;
    if (node.isHidden() || node.statusHide()) {
        // Returns at once, so a hidden cell that is not drawn also never blinks or greys.
        if (!inputs.showHiddenWidgets) {
            s.drawn = false;
            s.inputBlocked = true;
            return s;
        }
        s.opacity = 0.35;
    }
    // A link to a page is never drawn disabled.
    if (node.statusDisable() && !node.isLinkedGridWidget()) {
        s.greyed = true;
        s.inputBlocked = true;
        // std::min keeps the fainter 0.35 of a hidden cell that the theme still shows.
        s.opacity = std::min(s.opacity, 0.5);
    }
    s.blink = node.statusBlink();
    // Pages stay usable to navigate whatever their state.
    const bool navigatesOnly = node.isLinkedGridWidget() || !node.children().empty();
    // A demo user counts as connected. Greying here leaves the opacity unchanged.
    if (!navigatesOnly && ((!inputs.connected && !inputs.demo) || noServerValue(node.behavior().get()))) {
        s.greyed = true;
        s.inputBlocked = true;
    }
    return s;
}

// Without a componentId the condition's own truthiness decides. With one, the serialized JSON
// texts must match exactly, so the number 1 and the string "1" differ. An unknown component or a
// null ui gives false.
bool mapConditionHolds(const WidgetNode& node, std::string_view member, const UserInterface* ui) {
    const json::value* record = node.status().if_contains(member);
    if (!record || !record->is_object()) return false;
    const json::object& cond = record->as_object();
    const json::value* condition = cond.if_contains("condition");
    const json::value* componentId = cond.if_contains("componentId");
    const json::value none;
    if (!componentId || !componentId->is_string() || componentId->as_string().empty())
        return truthy(condition ? *condition : none);
    Behaviour* b = ui ? ui->getWidgetBehaviorByComponentId(asView(componentId->as_string())) : nullptr;
    if (!b) return false;
    return json::serialize(b->value()) == json::serialize(condition ? *condition : none);
}

// hideWhen returns at once. disableWhen and blinkWhen can both apply to the same widget.
MapWidgetStatus mapWidgetStatus(const WidgetNode& node, const UserInterface* ui, bool debugLines) {
    MapWidgetStatus s;
    if (mapConditionHolds(node, "hideWhen", ui)) {
        // With debugLines a hidden widget stays faintly visible at 0.15 instead of vanishing.
        s.opacity = debugLines ? 0.15 : 0.0;
        s.inputBlocked = true;
        return s;
    }
    if (mapConditionHolds(node, "disableWhen", ui)) {
        s.opacity = 0.5;
        s.inputBlocked = true;
    }
    s.blink = mapConditionHolds(node, "blinkWhen", ui);
    return s;
}

}  // namespace veltra
