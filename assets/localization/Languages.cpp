/*
 * Holds the fixed table of interface languages and a table of regional tags that stand in for a
 * nearby variant, with lookups over both. The language table supplies the picker's entries in this
 * order and is what locale matching treats as supported. The alias table is consulted only by
 * matchLocale, when it chooses among candidates of the same language and script.
 */
#include "assets/localization/Languages.h"

#include <algorithm>
#include <array>
#include <utility>

namespace veltra {

namespace {

// Each entry gives the id, the picker name, the badge, the text direction, the flag asset key and
// the language part for date formatting; only the Arabic entry is right-to-left.
constexpr std::array kLanguages{
    InterfaceLanguage{"en-GB", "English", "ENG", "ltr", "flag:en-GB", "en"},
    InterfaceLanguage{"ar-AE", "Arabic", "ARB", "rtl", "flag:ar-AE", "ar"},
    InterfaceLanguage{"cs-CS", "Čeština", "CZE", "ltr", "flag:cs-CS", "cs"},
    InterfaceLanguage{"de-DE", "Deutsche", "DEU", "ltr", "flag:de-DE", "de"},
    InterfaceLanguage{"fr-FR", "Français", "FRA", "ltr", "flag:fr-FR", "fr"},
    InterfaceLanguage{"hi-IN", "हिन्दी", "HIN", "ltr", "flag:hi-IN", "hi"},
    InterfaceLanguage{"it-IT", "Italiano", "ITA", "ltr", "flag:it-IT", "it"},
    InterfaceLanguage{"ru-RU", "Русский", "RUS", "ltr", "flag:ru-RU", "ru"},
    InterfaceLanguage{"te-IN", "తెలుగు", "TEL", "ltr", "flag:te-IN", "te"},
    InterfaceLanguage{"tr-TR", "Turkish", "TUR", "ltr", "flag:tr-TR", "tr"},
    InterfaceLanguage{"zh-CN", "简体中文", "CHS", "ltr", "flag:zh-CN", "zh"},
};

using Alias = std::pair<std::string_view, std::string_view>;
// Pairs are lower-case source and target tags. A target takes effect only when some candidate
// normalizes to exactly that tag, so targets that no interface language carries, such as "en-us"
// or "es-mx", matter only for other candidate lists.
constexpr Alias kAliases[] = {
    {"ar-bh", "ar-ae"}, {"ar-kw", "ar-ae"}, {"ar-om", "ar-ae"}, {"ar-qa", "ar-ae"}, {"ar-sa", "ar-ae"},
    {"de-at", "de-de"}, {"de-be", "de-de"}, {"de-lu", "de-de"}, {"de-li", "de-ch"},
    {"en-au", "en-gb"}, {"en-hk", "en-gb"}, {"en-ie", "en-gb"}, {"en-in", "en-gb"}, {"en-mt", "en-gb"},
    {"en-nz", "en-gb"}, {"en-pk", "en-gb"}, {"en-sg", "en-gb"}, {"en-za", "en-gb"},
    {"en-ca", "en-us"}, {"en-ph", "en-us"}, {"en-pr", "en-us"},
    {"es-419", "es-mx"}, {"es-ar", "es-mx"}, {"es-bo", "es-mx"}, {"es-cl", "es-mx"}, {"es-co", "es-mx"},
    {"es-cr", "es-mx"}, {"es-cu", "es-mx"}, {"es-do", "es-mx"}, {"es-ec", "es-mx"}, {"es-gt", "es-mx"},
    {"es-hn", "es-mx"}, {"es-ni", "es-mx"}, {"es-pa", "es-mx"}, {"es-pe", "es-mx"}, {"es-pr", "es-mx"},
    {"es-py", "es-mx"}, {"es-sv", "es-mx"}, {"es-us", "es-mx"}, {"es-uy", "es-mx"}, {"es-ve", "es-mx"},
    {"fr-be", "fr-fr"}, {"fr-ch", "fr-fr"}, {"fr-lu", "fr-fr"}, {"fr-mc", "fr-fr"},
    {"it-ch", "it-it"}, {"it-sm", "it-it"}, {"it-va", "it-it"},
    {"nl-aw", "nl-nl"}, {"nl-cw", "nl-nl"}, {"nl-sr", "nl-nl"}, {"nl-sx", "nl-nl"},
    {"pt-ao", "pt-pt"}, {"pt-cv", "pt-pt"}, {"pt-gw", "pt-pt"}, {"pt-mz", "pt-pt"}, {"pt-st", "pt-pt"},
    {"pt-tl", "pt-pt"},
    {"ru-by", "ru-ru"}, {"ru-kg", "ru-ru"}, {"ru-kz", "ru-ru"}, {"ru-ua", "ru-ru"},
    {"sv-ax", "sv-se"}, {"sv-fi", "sv-se"},
    {"tr-cy", "tr-tr"},
    {"zh-mo", "zh-hk"}, {"zh-sg", "zh-cn"},
};

}  // namespace

std::span<const InterfaceLanguage> interfaceLanguages() { return kLanguages; }

const InterfaceLanguage* findInterfaceLanguage(std::string_view id) {
    // The comparison is exact and case-sensitive: "en-gb" finds nothing although "en-GB" does.
    auto it = std::find_if(kLanguages.begin(), kLanguages.end(), [&](const auto& l) { return l.id == id; });
    return it == kLanguages.end() ? nullptr : &*it;
}

std::string_view regionalAlias(std::string_view lowerTag) {
    // This is a linear scan in which the first pair wins; an unknown tag yields the empty view,
    // which matchLocale reads as no alias.
    for (const auto& [from, to] : kAliases)
        if (from == lowerTag) return to;
    return {};
}

}  // namespace veltra
