#pragma once
// How a logged value becomes text: secrets masked, then serialised, then cut.
#include "core/Json.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace veltra {

inline constexpr std::string_view kLogSecretMask = "********";
// Longest value text of a line, in characters (UTF-16 code units, as counted by the
// log's size limit too).
inline constexpr std::size_t kLogValueMaxLength = 64 * 1024;

// Members that never reach a log in the clear: any name containing password,
// credential or token, and the names plaintext, pin, secret, qr and qrCode (any case).
bool isSecretMemberName(std::string_view name);

// value with every secret member masked at any depth, including inside strings whose
// text is a JSON object or array; nullopt when there is nothing to mask.
std::optional<json::value> maskedLogValue(const json::value& value);

// The masked value as text: null → "", a list holding error records → one JSON string
// of its serialised items joined by ", ", anything else → compact JSON.
std::string logValueText(const json::value& value);

// Cuts text to kLogValueMaxLength characters followed by "…(+{N} chars)".
void cutLogValueText(std::string& text);

// Characters of UTF-8 text counted as UTF-16 code units.
std::size_t utf16Length(std::string_view utf8);

}  // namespace veltra
