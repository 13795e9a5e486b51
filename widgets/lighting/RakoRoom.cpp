/*
 * Reads Rako values and scene lists from JSON and derives the room list and scene name the views
 * show. integerOf accepts any JSON number, rounding doubles, so 2.6 reads as scene 3.
 */
#include "widgets/lighting/RakoRoom.h"

#include "widgets/lighting/DimmerLevel.h"

#include <cmath>

namespace veltra::lighting {

namespace {

std::optional<std::int64_t> integerOf(const json::value& v) {
    if (v.is_int64()) return v.get_int64();
    if (v.is_uint64()) return static_cast<std::int64_t>(v.get_uint64());
    if (v.is_double() && std::isfinite(v.get_double())) return std::llround(v.get_double());
    return std::nullopt;
}

}  // namespace

void readRakoValue(const json::object& wire, RakoValue& into) {
    // Only keys that are present change `into`, so a message with just a level keeps the previous
    // scene.
    if (const auto* v = wire.if_contains("scene")) into.scene = integerOf(*v).value_or(kNoScene);
    if (const auto* v = wire.if_contains("level")) into.level = levelFromWire(*v);
}

std::vector<RakoScene> readRakoScenes(const json::value& list) {
    std::vector<RakoScene> out;
    const auto* a = list.if_array();
    if (!a) return out;
    for (const auto& entry : *a) {
        const auto* o = entry.if_object();
        if (!o) continue;
        const auto* id = o->if_contains("id");
        const auto number = id ? integerOf(*id) : std::nullopt;
        // An entry without an id, or with a non-numeric one, is skipped; a missing or non-string
        // name leaves the name empty.
        if (!number) continue;
        RakoScene scene{*number, {}};
        if (const auto* name = o->if_contains("name"); name && name->is_string()) scene.name = std::string(asView(name->get_string()));
        out.push_back(std::move(scene));
    }
    return out;
}

std::vector<RakoScene> rakoRooms(const std::vector<RakoScene>& scenes) {
    auto rooms = scenes;
    // "Off" is appended even if a configured scene already has id 0, and rakoSceneName returns the
    // first match, so the configured name would be shown.
    rooms.push_back({kOffScene, "Off"});
    return rooms;
}

std::string rakoSceneName(const std::vector<RakoScene>& scenes, std::int64_t scene) {
    for (const auto& room : rakoRooms(scenes))
        if (room.id == scene) return room.name;
    return "...";
}

}  // namespace veltra::lighting
