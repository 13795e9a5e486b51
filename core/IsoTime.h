#pragma once
// ISO-8601 UTC time text with milliseconds, the form of every time stamp sent to the
// server: "2026-12-15T02:44:15.123Z". Years outside 0000–9999 use the expanded form
// with a sign and six digits ("+010000-01-01T00:00:00.000Z"), as JavaScript writes them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltra {

std::string isoTime(std::int64_t epochMs);
// The current time of clock() as ISO text.
std::string nowIso();

// Milliseconds since the epoch of an ISO-8601 date-time with a zone ("Z", "+01:00",
// "+0100" or "+01"), seconds and fraction optional (digits beyond milliseconds are
// truncated), or of a date alone ("2026-12-15", midnight UTC). A date-time without a
// zone is refused: its meaning would depend on the reader's time zone.
std::optional<std::int64_t> parseIsoTime(std::string_view text);

}  // namespace veltra
