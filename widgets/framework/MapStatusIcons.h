#pragma once
// The status icons of widgets on map pages: the status key a widget's value holds, the
// icon drawn for that key (the "active" form is the icon itself when its colour is
// enabled, else a copy in the theme's active map colour), the marker shape, and the
// tap write of the switching types.
#include "core/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace veltra {

std::string mapStatusKey(std::string_view renderId, const json::value& value, const json::object& config);
// icons: the node's config.icons; activeColor: {R, G, B, A} of the theme.
json::value mapStatusIcon(std::string_view renderId, const json::object& icons, std::string_view key,
                          const json::object& activeColor);
// A rounded square instead of a circle for boxes more than 1.2 times longer than wide.
bool mapMarkerIsRoundedSquare(double width, double height);
// The value a tap on a map writes for the plain on/off types (switch, pulse, scenario);
// nullopt when it writes nothing (read-only) or the type's family decides (compound
// values: dimmers, lights and user scenarios toggle a member through their behaviour).
std::optional<json::value> mapTapWrite(std::string_view renderId, const json::value& value,
                                       const json::object& config);

}  // namespace veltra
