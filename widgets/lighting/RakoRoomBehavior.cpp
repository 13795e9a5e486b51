/*
 * Sends Rako room commands and level writes through the typed widget base, and maps {scene, level}
 * to and from the wire. Runs and stores wait for their named response events, while toggle writes
 * the scene chosen by rakoToggleTarget.
 */
#include "widgets/lighting/RakoRoomBehavior.h"

#include "widgets/lighting/DimmerLevel.h"

#include <cmath>

namespace veltra::lighting {

PCancelable<json::value> RakoRoomBehavior::runScene(std::int64_t sceneId) {
    return sendCommand("runScene", json::object{{"id", sceneId}}, std::nullopt, "runSceneResponse");
}

PCancelable<json::value> RakoRoomBehavior::storeScene() {
    return sendCommand("storeScene", json::object{{"id", currentRoomId()}}, std::nullopt, "storeSceneResponse");
}

PCancelable<WriteResult> RakoRoomBehavior::toggle() {
    return writeValue(json::object{{"scene", rakoToggleTarget(currentRoomId())}});
}

// The level is rounded and written with the second argument false, so a drag only updates the
// local value.
void RakoRoomBehavior::previewLevel(double level) { writeValue(json::object{{"level", levelToWire(std::round(level))}}, false); }

PCancelable<WriteResult> RakoRoomBehavior::finishLevel(double level) {
    const double rounded = std::round(level);
    bool same = false;
    // The rounded level is compared with the server's last level. For example, with a remote level
    // of 40, a release at 39.6 rounds to 40 and stays local, while 41.2 becomes 41 and is sent.
    if (const auto& remote = record().remoteValue(); remote && remote->is_object())
        if (const auto* l = remote->get_object().if_contains("level")) same = levelFromWire(*l) == rounded;
    return writeValue(json::object{{"level", levelToWire(rounded)}}, !same);
}

bool RakoRoomBehavior::valueFromWire(const json::value& wire, RakoValue& into) const {
    const auto* o = wire.if_object();
    // A non-object message is rejected, and an object is merged into the existing value, so
    // missing keys are kept.
    if (!o) return false;
    readRakoValue(*o, into);
    return true;
}

json::value RakoRoomBehavior::valueToWire(const RakoValue& value) const {
    return json::object{{"scene", value.scene}, {"level", levelToWire(value.level)}};
}

bool RakoRoomBehavior::configFromWire(const json::value& wire, RakoConfig& into) const {
    if (!wire.is_object()) return false;
    const auto* scenes = wire.get_object().if_contains("scenes");
    // A missing "scenes" key clears the list instead of keeping the old scenes.
    into.scenes = scenes ? readRakoScenes(*scenes) : std::vector<RakoScene>{};
    return true;
}

}  // namespace veltra::lighting
