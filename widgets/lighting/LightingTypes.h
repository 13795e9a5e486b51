#pragma once
// Registers the switching and lighting family with the widget type registry: switches,
// push buttons, dimmers, colour and white lights, Rako rooms.
namespace veltra {
class WidgetTypeRegistry;
}

namespace veltra::lighting {

// True when every type was bound.
bool registerLightingWidgets(WidgetTypeRegistry& registry);

}  // namespace veltra::lighting
