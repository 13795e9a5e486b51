/*
 * Picks the demo login code for a style and locale from a locale → code object, falling back to
 * the code LoginCode generates on the device. The Themes overloads read that object from the
 * active theme's configuration.
 */
#include "assets/themes/DemoCodes.h"

#include "assets/localization/LocaleMatch.h"
#include "assets/themes/Themes.h"
#include "core/LoginCode.h"

#include <string>
#include <vector>

namespace veltra {

namespace {

// Any style but "classic" reads demoMapQr. A missing or non-object entry yields a static empty
// object, so the returned reference stays valid.
const json::object& themeCodes(const Themes& themes, std::string_view style) {
    static const json::object none;
    const json::value* codes = themes.activeConfig().if_contains(style == "classic" ? "demoClassicQr" : "demoMapQr");
    return codes && codes->is_object() ? codes->get_object() : none;
}

QString text(const json::value& v) {
    return v.is_string() ? QString::fromUtf8(v.get_string().data(), qsizetype(v.get_string().size())) : QString();
}

}  // namespace

QString demoLoginCode(std::string_view style, std::string_view locale, const json::object& codes, bool offline) {
    const std::string demoStyle = style == "classic" ? "classic" : "map";
    std::vector<std::string> locales;
    // Only locales whose code is a non-empty string are candidates.
    for (const auto& entry : codes)
        if (!text(entry.value()).isEmpty()) locales.emplace_back(entry.key());
    if (offline || locales.empty()) return QString::fromStdString(LoginCode::demo(demoStyle).text());
    const std::optional<std::string> match = matchLocale(locale, locales);
    // Without a locale match, the first usable locale in the object's order is used.
    return text(codes.at(match ? *match : locales.front()));
}

QString demoLoginCode(std::string_view style, std::string_view locale, const Themes& themes, bool offline) {
    return demoLoginCode(style, locale, themeCodes(themes, style), offline);
}

bool themeOffersDemo(const Themes& themes) {
    // Counts members whatever their values, so an object holding only empty codes still offers the
    // demo.
    return !themeCodes(themes, "classic").empty() || !themeCodes(themes, "map").empty();
}

}  // namespace veltra
