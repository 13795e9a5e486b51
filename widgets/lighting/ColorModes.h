#pragma once
// The colour modes a light offers (`availableModes`) and the detail's tabs they give:
// the "Color" tab exists with "rgb", the "White" tab with "temp"; inside them the saved
// colours, the sequences and the temperature palette are always offered.
#include "core/Json.h"
#include "widgets/lighting/LightColor.h"

#include <string>
#include <vector>

namespace veltra::lighting {

inline constexpr std::string_view kColorTab = "color";
inline constexpr std::string_view kWhiteTab = "white";

struct ColorModes {
    std::vector<std::string> available;  // as configured, unknown names dropped

    // From `config.availableModes`; absent or empty offers every mode of the kind
    // (a white light: the white modes only). A white light never offers colour modes.
    static ColorModes fromConfig(const json::object& config, bool whiteOnly);

    bool has(std::string_view mode) const;
    // "color" and/or "white", in that order.
    std::vector<std::string> tabs() const;
    // The sub-tabs (mode ids) of one tab, in the detail's order.
    std::vector<std::string> subTabs(std::string_view tab) const;
    // The tab a detail opens on: the light's group for a virtual entry, else the
    // remembered tab when it still exists, else the first.
    std::string initialTab(std::string_view remembered, bool virtualEntry, LightGroup group) const;
};

// Every known mode id, in the order the detail shows them.
const std::vector<std::string>& allColorModes();

}  // namespace veltra::lighting
