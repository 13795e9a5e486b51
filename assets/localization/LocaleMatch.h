#pragma once
// Best match of a requested locale among candidates: exact tag, else same language and
// script (regional alias, then a tag without region, then the first), else the first
// candidate of the same language.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace veltra {

// "de_AT" → "de-at".
std::string normalizeLocaleTag(std::string_view tag);

std::optional<std::string> matchLocale(std::string_view locale, std::span<const std::string> candidates);

}  // namespace veltra
