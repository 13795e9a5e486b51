/*
 * Turns a light's configured mode list into the modes it offers and derives the detail's tabs and
 * sub-tabs from them. fromConfig filters the configured names against allColorModes and drops
 * duplicates; tabs, subTabs and initialTab then read only the resulting `available` list through
 * has().
 */
#include "widgets/lighting/ColorModes.h"

#include <algorithm>

namespace veltra::lighting {

const std::vector<std::string>& allColorModes() {
    // This order is also the order of the fallback list used when the configuration gives no
    // usable names.
    static const std::vector<std::string> modes{"rgb", "hsv", "palette", "fav", "seq", "temp", "temp-palette", "temp-fav"};
    return modes;
}

namespace {
bool isWhiteMode(std::string_view m) { return m == "temp" || m == "temp-palette" || m == "temp-fav"; }
}  // namespace

// Example: whiteOnly with ["rgb", "temp-fav", "temp-fav"] drops "rgb", keeps one "temp-fav", and
// the last step puts "temp" in front, giving ["temp", "temp-fav"].
ColorModes ColorModes::fromConfig(const json::object& config, bool whiteOnly) {
    ColorModes modes;
    if (const auto* list = config.if_contains("availableModes"); list && list->is_array()) {
        for (const auto& m : list->get_array()) {
            if (!m.is_string()) continue;
            const std::string name(asView(m.get_string()));
            const auto& known = allColorModes();
            if (std::find(known.begin(), known.end(), name) == known.end()) continue;
            if (whiteOnly && !isWhiteMode(name)) continue;
            if (!modes.has(name)) modes.available.push_back(name);
        }
    }
    // Reached when the member is absent, not an array, or held no known name of the right kind;
    // every known mode of the kind is offered then.
    if (modes.available.empty()) {
        for (const auto& m : allColorModes())
            if (!whiteOnly || isWhiteMode(m)) modes.available.push_back(m);
    }
    // The fallback list already has "temp", so this matters only for a configured white list
    // without it, and it keeps the White tab present for a white light.
    if (whiteOnly && !modes.has("temp")) modes.available.insert(modes.available.begin(), "temp");
    return modes;
}

bool ColorModes::has(std::string_view mode) const {
    return std::find(available.begin(), available.end(), mode) != available.end();
}

std::vector<std::string> ColorModes::tabs() const {
    std::vector<std::string> out;
    if (has("rgb")) out.emplace_back(kColorTab);
    if (has("temp")) out.emplace_back(kWhiteTab);
    return out;
}

std::vector<std::string> ColorModes::subTabs(std::string_view tab) const {
    std::vector<std::string> out;
    // "fav" and "seq" are offered whenever "rgb" is, even when the configuration does not list
    // them; "hsv" and "palette" only when listed.
    if (tab == kColorTab && has("rgb")) {
        out.emplace_back("rgb");
        if (has("hsv")) out.emplace_back("hsv");
        if (has("palette")) out.emplace_back("palette");
        out.emplace_back("fav");
        out.emplace_back("seq");
    } else if (tab == kWhiteTab && has("temp")) {
        // The white sub-tabs are fixed; they do not depend on which white modes were configured.
        out = {"temp", "temp-palette", "temp-fav"};
    }
    return out;
}

std::string ColorModes::initialTab(std::string_view remembered, bool virtualEntry, LightGroup group) const {
    const auto offered = tabs();
    if (offered.empty()) return {};
    const auto exists = [&](std::string_view t) { return std::find(offered.begin(), offered.end(), t) != offered.end(); };
    // When the group's tab is not offered, a virtual entry falls through to the remembered-tab
    // rule.
    if (virtualEntry) {
        const std::string_view matching = group == LightGroup::White ? kWhiteTab : kColorTab;
        if (exists(matching)) return std::string(matching);
    }
    if (!remembered.empty() && exists(remembered)) return std::string(remembered);
    return offered.front();
}

}  // namespace veltra::lighting
