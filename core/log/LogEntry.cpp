/*
 * Turns a LogEntry into its one-line text. The value text is computed on demand from the JSON
 * value, masked and by default cut. The timestamp comes from the process start time plus the
 * entry's monotonic runtime, written as ISO UTC with millisecond precision. The date math is all
 * integer arithmetic and also handles times before 1970.
 */
#include "core/log/LogEntry.h"

#include "core/log/LogValueText.h"


namespace veltra {

namespace {

// Days since 1970-01-01 → civil date (proleptic Gregorian), after H. Hinnant.
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // The count is shifted so days run from a March 1 in 400-year eras; the leap day then falls
    // last in a year. Tracing day 0: era 4, doe 135080, yoe 369, doy 306, mp 10, giving
    // 1970-01-01.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Months are counted from March; mp 10 and 11 are January and February, which belong to the
    // next civil year.
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}

// Integer division that rounds toward minus infinity, e.g. floorDiv(-1, 86400000) is -1 where
// plain division gives 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

json::object LogEntry::toJSON() const {
    return {{"level", static_cast<int>(level)}, {"value", value}};
}

std::string recordedValueText(const json::value& value, LogValueCut cut) {
    std::string text = logValueText(value);
    if (cut == LogValueCut::Cut) cutLogValueText(text);
    return text;
}

void appendIsoUtcTime(std::string& out, std::int64_t epochMs) {
    // Rounding down keeps msOfDay in 0 to 86399999. For example epochMs -1 gives day -1 and
    // 23:59:59.999 on 1969-12-31.
    const std::int64_t days = floorDiv(epochMs, 86'400'000);
    const std::int64_t msOfDay = epochMs - days * 86'400'000;
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(days, year, month, day);
    auto two = [&out](unsigned v) {
        out += static_cast<char>('0' + v / 10);
        out += static_cast<char>('0' + v % 10);
    };
    const auto ms = static_cast<unsigned>(msOfDay);
    if (year >= 0 && year <= 9999) {
        two(static_cast<unsigned>(year) / 100);
        two(static_cast<unsigned>(year) % 100);
    } else {
        // Years outside 0 to 9999 are written unpadded, including a minus sign, so the text no
        // longer has a fixed width.
        out += std::to_string(year);
    }
    out += '-';
    two(month);
    out += '-';
    two(day);
    out += 'T';
    two(ms / 3'600'000);
    out += ':';
    two(ms / 60'000 % 60);
    out += ':';
    two(ms / 1000 % 60);
    out += '.';
    // The three millisecond digits are one hundreds digit plus a two-digit pair, e.g. 123 gives
    // "1" then "23".
    out += static_cast<char>('0' + ms % 1000 / 100);
    two(ms % 100);
    out += 'Z';
}

std::string isoUtcTime(std::int64_t epochMs) {
    std::string out;
    out.reserve(24);
    appendIsoUtcTime(out, epochMs);
    return out;
}

std::string logEntryLine(const LogEntry& entry, std::int64_t processStartMs, LogValueCut cut) {
    // A stored valueText wins and the cut argument is then ignored; otherwise the text is computed
    // here.
    const std::string computed = entry.valueText ? std::string() : recordedValueText(entry.value, cut);
    const std::string& valueText = entry.valueText ? *entry.valueText : computed;
    const std::string_view levelName = logLevelName(entry.level);

    std::string line;
    // 24 bytes is the length of a four-digit-year timestamp.
    line.reserve(24 + levelName.size() + entry.source.size() + valueText.size() + 3 * kLogMessageSeparator.size());
    appendIsoUtcTime(line, processStartMs + entry.runtime);
    line += kLogMessageSeparator;
    line += levelName;
    line += kLogMessageSeparator;
    line += entry.source;
    line += kLogMessageSeparator;
    line += valueText;
    return line;
}

}  // namespace veltra
