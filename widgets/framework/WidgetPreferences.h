#pragma once
// The user's own choices for single widgets, kept in the user's storage record (and from
// there in the server's user storage): a label per interface language, a background
// colour, and the start page. Every change is announced by UserInterface::storageChanged
// with the key it touched (kWidgetLabels, kBackgrounds, kDefaultGrid).
#include <string>
#include <string_view>

namespace veltra {

class UserInterface;

namespace storage_keys {
inline constexpr std::string_view kWidgetLabels = "widgetLabels";
inline constexpr std::string_view kBackgrounds = "backgrounds";
inline constexpr std::string_view kDefaultGrid = "widgetDefaultGridId";
}  // namespace storage_keys

// The user's label of a node in the widget language (a plain-text label counts for every
// language); empty when the user has none.
std::string ownWidgetLabel(const UserInterface& ui, std::string_view nodeId);
// Sets the label for the widget language; empty text removes it, so the node's own label
// shows again. A label kept as plain text becomes a per-language record.
void setOwnWidgetLabel(UserInterface& ui, const std::string& nodeId, const std::string& text);

// The id under which a widget's own background is kept ("widget-" and the node id).
std::string widgetBackgroundId(std::string_view nodeId);
// "#rrggbb" of the background the user chose for the node's widget; empty when none
// (a widget never falls back to the page's background).
std::string widgetBackgroundColor(const UserInterface& ui, std::string_view nodeId);
// Sets the colour ("#rrggbb"); an empty or invalid colour removes it.
void setWidgetBackgroundColor(UserInterface& ui, const std::string& nodeId, const std::string& color);

// Whether the node is the page the user chose to open first.
bool isUserDefaultGrid(const UserInterface& ui, std::string_view nodeId);
// Makes the node the user's start page, or clears the choice when it is.
void toggleUserDefaultGrid(UserInterface& ui, const std::string& nodeId);

}  // namespace veltra
