#pragma once
// One recorded log entry and its one-line text form.
#include "core/Json.h"
#include "core/log/Log.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltra {

// Joins the parts of an entry's text form.
inline constexpr std::string_view kLogMessageSeparator = " :: ";

enum class LogValueCut { Cut, Whole };

struct LogEntry {
    std::string source;  // the tag
    LogLvl level = LogLvl::INFO;
    json::value value;
    // The value as written (masked, serialised, cut). The logger fills it when it records
    // an entry, so the caller's value is read once and never copied; when empty the
    // text comes from value.
    std::optional<std::string> valueText;
    std::int64_t time = 0;     // ms since the epoch
    std::int64_t runtime = 0;  // ms since the process started (monotonic)
    std::string style;         // console style of the call; not part of the entry's JSON form

    // {level, value}
    json::object toJSON() const;
};

// "{ISO time of processStartMs + runtime} :: {LEVEL} :: {tag} :: {value text}", with the
// value text masked and (by default) cut to kLogValueMaxLength characters.
// A valueText that the entry carries is used as it is.
std::string logEntryLine(const LogEntry& entry, std::int64_t processStartMs, LogValueCut cut = LogValueCut::Cut);

// The value text of a recorded entry: masked, serialised and cut.
std::string recordedValueText(const json::value& value, LogValueCut cut = LogValueCut::Cut);

// "2026-12-15T02:44:15.123Z"
std::string isoUtcTime(std::int64_t epochMs);
void appendIsoUtcTime(std::string& out, std::int64_t epochMs);

}  // namespace veltra
