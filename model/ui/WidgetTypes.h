#pragma once
// The registry of widget types known by render id: the paired detail render id, the
// type's `config` defaults, its view-state defaults and whether nodes of the type bind
// a behaviour to their component.
#include "core/Json.h"
#include "model/ui/Record.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltra {

struct WidgetTypeInfo {
    std::string renderId;
    std::string detailRenderId;  // empty: the type has no detail view
    json::object configDefaults;
    json::object viewStateDefaults;  // merged over the common view state
    bool hasBehaviour = true;
    // Precomputed once: the common config defaults with this type's defaults over them,
    // and the whole view state that every node of the type starts from (shared).
    json::object configBase;
    SharedRecord viewState;
};

namespace WidgetTypes {

// The registered type, or nullptr for a render id outside the registry (such a node
// keeps its members but gets neither type defaults nor a behaviour).
const WidgetTypeInfo* find(std::string_view renderId);
// Every registered type, in render id order.
const std::vector<WidgetTypeInfo>& all();
// The view state of every node: showToolbar, isDetailOpen, nameFilter and filters.
const json::object& commonViewState();
// The view state of a node outside the registry (shared).
const SharedRecord& commonViewStateRecord();
// "SwitchWidget" -> "SwitchDetail": the final word "Widget" becomes "Detail".
std::string detailRenderIdFor(std::string_view renderId);

inline constexpr std::string_view kPlaceholder = "DefaultPlaceholderWidget";
inline constexpr std::string_view kLinkedGrid = "LinkedGridWidget";
inline constexpr std::string_view kGridScenario = "GridScenarioWidget";
inline constexpr std::string_view kGridScenarioGroup = "GridScenarioGroupWidget";

}  // namespace WidgetTypes
}  // namespace veltra
