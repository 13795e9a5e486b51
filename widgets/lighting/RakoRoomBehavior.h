#pragma once
// The Rako room's behaviour: its level is written like a dimmer's, its scenes are run
// and stored with widget commands that wait for their response events.
#include "widgets/framework/WidgetBehavior.h"
#include "widgets/lighting/RakoRoom.h"

namespace veltra::lighting {

class RakoRoomBehavior : public TypedWidgetBehavior<RakoValue, RakoConfig> {
    Q_OBJECT
public:
    using TypedWidgetBehavior::TypedWidgetBehavior;

    std::int64_t currentRoomId() const { return typedValue().scene; }
    double level() const { return typedValue().level; }
    const std::vector<RakoScene>& scenes() const { return typedConfig().scenes; }
    std::vector<RakoScene> rooms() const { return rakoRooms(scenes()); }
    std::string sceneName() const { return rakoSceneName(scenes(), currentRoomId()); }
    bool canStore() const { return rakoCanStore(currentRoomId()); }

    // runScene {id}, completed by runSceneResponse.
    PCancelable<json::value> runScene(std::int64_t sceneId);
    // storeScene {id: the current scene}, completed by storeSceneResponse.
    PCancelable<json::value> storeScene();
    PCancelable<WriteResult> toggle();

    // A level move during a drag (local only).
    void previewLevel(double level);
    // The released level, rounded: sent unless it equals the server's last level, in
    // which case it only changes locally.
    PCancelable<WriteResult> finishLevel(double level);

protected:
    bool valueFromWire(const json::value& wire, RakoValue& into) const override;
    json::value valueToWire(const RakoValue& value) const override;
    bool configFromWire(const json::value& wire, RakoConfig& into) const override;
};

}  // namespace veltra::lighting
