#pragma once
// The Rako room: a level, the active scene (-1 none, 0 off) and the room's scenes. The
// list the views show is the configured scenes followed by a fixed "Off" entry.
#include "core/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veltra::lighting {

inline constexpr std::int64_t kNoScene = -1;
inline constexpr std::int64_t kOffScene = 0;

struct RakoScene {
    std::int64_t id = 0;
    std::string name;
};

struct RakoValue {
    std::int64_t scene = kNoScene;
    double level = 0;
};

struct RakoConfig {
    std::vector<RakoScene> scenes;
};

// Reads {scene, level}: a scene that is not a number reads as none, a level as 0.
void readRakoValue(const json::object& wire, RakoValue& into);
// `scenes` records with a numeric id; others are skipped.
std::vector<RakoScene> readRakoScenes(const json::value& list);

// The configured scenes followed by {0, "Off"}.
std::vector<RakoScene> rakoRooms(const std::vector<RakoScene>& scenes);
// The name of the active scene among the rooms, or "..." when none matches.
std::string rakoSceneName(const std::vector<RakoScene>& scenes, std::int64_t scene);
// "Store" needs a real scene: neither off nor none.
inline bool rakoCanStore(std::int64_t scene) { return scene != kOffScene && scene != kNoScene; }
// The scene `toggle` writes: off unless already off, then none.
inline std::int64_t rakoToggleTarget(std::int64_t scene) { return scene != kOffScene ? kOffScene : kNoScene; }

}  // namespace veltra::lighting
