#pragma once
// JSON helpers shared by the two wire envelopes of the server protocol.
#include "core/Json.h"

#include <QtGlobal>

#include <string>
#include <string_view>

namespace veltra::wire {

// Nesting allowed in what a peer sends. Deeper than the parser's default of 32, since
// interface documents nest pages in pages; still bounded so that no document can make
// the recursive copy or destruction of a value exhaust the stack.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Parses text a peer sent; null and ok=false when it is not JSON.
json::value parse(std::string_view text, bool* ok = nullptr);

// Truth as the server means it: false, 0, "", null and absence are false.
bool isTruthy(const json::value* v);

// A message id as text: strings as they are, numbers in their JSON form, others "".
std::string idText(const json::value* v);

// Length of UTF-8 text in UTF-16 code units (the characters of the packet limit).
// Counting stops early once it passes `stopAfter`.
qsizetype utf16Length(std::string_view utf8, qsizetype stopAfter = -1);

// The first `maxChars` characters of a text, for log entries about untrusted input.
std::string excerpt(std::string_view text, std::size_t maxChars = 200);

}  // namespace veltra::wire
