/*
 * Turns the model's start-up state record into a JSON object.
 */
#include "services/boot/ModelData.h"

namespace veltra {

json::object ModelData::toJSON() const {
    // Each key repeats its field's name, and initProgress becomes a nested object holding its
    // value and next counts.
    return {{"appMode", appMode},
            {"appVersion", appVersion},
            {"appOEM", appOEM},
            {"bootTimestamp", bootTimestamp},
            {"initTimestamp", initTimestamp},
            {"loadTimestamp", loadTimestamp},
            {"readyTimestamp", readyTimestamp},
            {"appFocused", appFocused},
            {"isReady", isReady},
            {"isRestarting", isRestarting},
            {"isTmpSession", isTmpSession},
            {"initProgress", {{"value", initProgress.value}, {"next", initProgress.next}}}};
}

}  // namespace veltra
