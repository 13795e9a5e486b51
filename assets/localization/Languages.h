#pragma once
// The interface languages and the regional aliases used to match a requested locale.
#include <span>
#include <string>
#include <string_view>

namespace veltra {

struct InterfaceLanguage {
    std::string_view id;         // "it-IT"
    std::string_view value;      // name shown in the picker
    std::string_view label;      // three-letter badge
    std::string_view direction;  // "ltr" or "rtl"
    std::string_view flag;       // application asset key
    std::string_view locale;     // language part used for date formatting
};

inline constexpr std::string_view kFallbackLocale = "en-GB";

std::span<const InterfaceLanguage> interfaceLanguages();
const InterfaceLanguage* findInterfaceLanguage(std::string_view id);

// Lower-case regional alias of a lower-case tag ("de-at" → "de-de"), or "".
std::string_view regionalAlias(std::string_view lowerTag);

}  // namespace veltra
