/*
 * Binds the six type ids of the switching and lighting family to factories that create their
 * behaviours, and passes on the registry's result unchanged.
 */
#include "widgets/lighting/LightingTypes.h"

#include "widgets/framework/WidgetTypeRegistry.h"
#include "widgets/lighting/DimmerBehavior.h"
#include "widgets/lighting/LightBehavior.h"
#include "widgets/lighting/RakoRoomBehavior.h"
#include "widgets/lighting/SwitchBehavior.h"

namespace veltra::lighting {

bool registerLightingWidgets(WidgetTypeRegistry& registry) {
    // Each entry pairs a render id with makeWidgetBehavior for its behaviour class; the two
    // trailing fields are empty for every type, and the ids match the strings LightingConditions
    // compares against.
    return registry.registerFamily(WidgetFamily::SwitchingLighting,
                                   {
                                       {"SwitchWidget", makeWidgetBehavior<SwitchBehavior>, {}, {}},
                                       {"PulseWidget", makeWidgetBehavior<PulseBehavior>, {}, {}},
                                       {"DimmerWidget", makeWidgetBehavior<DimmerBehavior>, {}, {}},
                                       {"RgbLightWidget", makeWidgetBehavior<RgbLightBehavior>, {}, {}},
                                       {"WhiteLightWidget", makeWidgetBehavior<WhiteLightBehavior>, {}, {}},
                                       {"RakoRoomWidget", makeWidgetBehavior<RakoRoomBehavior>, {}, {}},
                                   });
}

}  // namespace veltra::lighting
