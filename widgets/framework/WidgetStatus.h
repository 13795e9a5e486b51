#pragma once
// How a node's cell is drawn: its render mode, whether long press is allowed there, and
// the status conditions (hide, blink, disable) with the disabled state of cells whose
// user is disconnected or whose component has no server value yet.
#include "core/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace veltra {

class UserInterface;
class WidgetNode;

enum class RenderMode { Classic, Cell, Minimal, Accordion, Label, Generic };
// "classic", "cell", ... ; any other or missing name is the generic layout.
RenderMode renderModeFromName(std::string_view name);
RenderMode renderModeFromJson(const json::value& name);
std::string_view renderModeName(RenderMode mode);

// The mode of a node in a grid: the containing view's mode when it differs from the
// grid's childrenDefaultMode; otherwise the theme's forced mode (leaf nodes and
// fourth-level parents), the grid's childrenDefaultMode, the node's merged mode.
RenderMode resolveRenderMode(const WidgetNode& node, const json::value& containerMode,
                             const json::value& gridChildrenDefaultMode);
// In cell mode long press is allowed unless the container forbids it; in other modes
// only when the container allows it. Linked grids always allow it.
bool longPressAllowed(RenderMode mode, std::optional<bool> containerAllows, bool linkedGrid = false);

struct CellStatusInputs {
    bool showHiddenWidgets = false;  // theme: hidden cells drawn faded instead
    bool connected = true;           // the active user's connection
    bool demo = false;               // a demo user is never disconnected
};

struct CellStatus {
    bool drawn = true;
    double opacity = 1.0;
    bool blink = false;
    bool greyed = false;
    bool inputBlocked = false;
};

CellStatus gridCellStatus(const WidgetNode& node, const CellStatusInputs& inputs);

// Map views compare a condition with the JSON text of the behaviour's value.
bool mapConditionHolds(const WidgetNode& node, std::string_view member, const UserInterface* ui);

struct MapWidgetStatus {
    double opacity = 1.0;  // the blink phase is applied by the view (0.3 / 1 each second)
    bool inputBlocked = false;
    bool blink = false;
};
MapWidgetStatus mapWidgetStatus(const WidgetNode& node, const UserInterface* ui, bool debugLines = false);
// The opacity of a blinking map widget in one of its two one-second phases.
inline double mapBlinkOpacity(bool phase) { return phase ? 0.3 : 1.0; }

}  // namespace veltra
