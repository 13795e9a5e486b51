/*
 * Converts between epoch milliseconds and ISO-8601 UTC text through day counts. isoTime splits a
 * time into whole days and milliseconds of the day and turns the days into a civil date.
 * parseIsoTime consumes the text from the front with takeDigits and take, validates each field,
 * turns the date into days and adds the time of day corrected by the zone offset. Apart from
 * nowIso reading clock(), no state is shared.
 */
#include "core/IsoTime.h"

#include "core/Clock.h"

#include <cstdio>

namespace veltra {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's
// algorithms, exact for every 64-bit day count used here).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the previous year, so each counted year starts in
    // March and the leap day falls last.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

CivilDate civilFromDays(std::int64_t z) {
    z += 719468;
    // Rounds the era down for negative z instead of toward zero, so doe is never negative.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool isLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(std::int64_t y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

// Reads exactly n digits from the front of s.
std::optional<std::int64_t> takeDigits(std::string_view& s, std::size_t n) {
    if (s.size() < n) return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        value = value * 10 + (s[i] - '0');
    }
    s.remove_prefix(n);
    return value;
}

bool take(std::string_view& s, char c) {
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

// "Z", "+HH:MM", "+HHMM" or "+HH" (also "-"): the offset in minutes.
std::optional<std::int64_t> parseZone(std::string_view s) {
    if (s == "Z" || s == "z") return 0;
    if (s.empty() || (s.front() != '+' && s.front() != '-')) return std::nullopt;
    const int sign = s.front() == '-' ? -1 : 1;
    s.remove_prefix(1);
    const auto hours = takeDigits(s, 2);
    if (!hours || *hours > 23) return std::nullopt;
    std::int64_t minutes = 0;
    if (!s.empty()) {
        // The colon is optional, so "+0530" and "+05:30" both give 330; anything left after the
        // minutes is refused.
        take(s, ':');
        const auto m = takeDigits(s, 2);
        if (!m || *m > 59 || !s.empty()) return std::nullopt;
        minutes = *m;
    }
    return sign * (*hours * 60 + minutes);
}

}  // namespace

std::string isoTime(std::int64_t epochMs) {
    // Division truncates toward zero, so a negative time is corrected below: -1 gives days 0 and
    // msOfDay -1, then days -1 and 86399999, which prints 1969-12-31T23:59:59.999Z.
    std::int64_t days = epochMs / kMsPerDay;
    std::int64_t msOfDay = epochMs % kMsPerDay;
    if (msOfDay < 0) {
        msOfDay += kMsPerDay;
        --days;
    }
    const CivilDate date = civilFromDays(days);
    const int ms = static_cast<int>(msOfDay % 1000);
    const int totalSeconds = static_cast<int>(msOfDay / 1000);

    char year[24];
    if (date.year >= 0 && date.year <= 9999) {
        std::snprintf(year, sizeof year, "%04lld", static_cast<long long>(date.year));
    } else {
        // Outside 0000–9999 the year gets a sign and six digits, so 10000 prints as "+010000".
        std::snprintf(year, sizeof year, "%c%06lld", date.year < 0 ? '-' : '+',
                      static_cast<long long>(date.year < 0 ? -date.year : date.year));
    }
    char out[64];
    std::snprintf(out, sizeof out, "%s-%02u-%02uT%02d:%02d:%02d.%03dZ", year, date.month, date.day,
                  totalSeconds / 3600, totalSeconds / 60 % 60, totalSeconds % 60, ms);
    return out;
}

std::string nowIso() { return isoTime(clock().nowMs()); }

std::optional<std::int64_t> parseIsoTime(std::string_view s) {
    std::optional<std::int64_t> year;
    // A leading sign selects the expanded form of exactly six digits; without a sign exactly four
    // digits are read.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        const bool negative = s.front() == '-';
        s.remove_prefix(1);
        year = takeDigits(s, 6);
        // "-000000" is not a year.
        if (year && negative) year = *year == 0 ? std::nullopt : std::optional(-*year);
    } else {
        year = takeDigits(s, 4);
    }
    if (!year || !take(s, '-')) return std::nullopt;
    const auto month = takeDigits(s, 2);
    if (!month || *month < 1 || *month > 12 || !take(s, '-')) return std::nullopt;
    const auto day = takeDigits(s, 2);
    // Month was checked to lie in 1–12 before daysInMonth indexes its table; 2024-02-29 passes and
    // 2023-02-29 fails.
    if (!day || *day < 1 || *day > daysInMonth(*year, static_cast<unsigned>(*month))) return std::nullopt;

    const std::int64_t dayMs =
        daysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) * kMsPerDay;
    // Text that ends after the date means midnight UTC; no zone is needed.
    if (s.empty()) return dayMs;
    if (!take(s, 'T') && !take(s, 't')) return std::nullopt;

    const auto hour = takeDigits(s, 2);
    if (!hour || *hour > 23 || !take(s, ':')) return std::nullopt;
    const auto minute = takeDigits(s, 2);
    if (!minute || *minute > 59) return std::nullopt;
    std::int64_t second = 0;
    std::int64_t ms = 0;
    // Seconds are optional, but a fraction is read only after seconds: "10:15.5Z" leaves ".5Z" for
    // parseZone, which refuses it.
    if (take(s, ':')) {
        const auto sec = takeDigits(s, 2);
        if (!sec || *sec > 59) return std::nullopt;
        second = *sec;
        if (take(s, '.') || take(s, ',')) {
            std::size_t digits = 0;
            while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
            if (digits == 0) return std::nullopt;
            // Only the first three digits count and later ones are skipped: ".5" gives 500,
            // ".123456" gives 123.
            std::string_view fraction = s.substr(0, std::min<std::size_t>(digits, 3));
            const std::size_t used = fraction.size();
            ms = *takeDigits(fraction, used);
            for (std::size_t i = used; i < 3; ++i) ms *= 10;
            s.remove_prefix(digits);
        }
    }
    const auto offsetMinutes = parseZone(s);
    if (!offsetMinutes) return std::nullopt;
    // The offset is subtracted to reach UTC: "10:00+01:00" gives 09:00, and "10:00-02:30" gives
    // 12:30.
    return dayMs + ((*hour * 60 + *minute - *offsetMinutes) * 60 + second) * 1000 + ms;
}

}  // namespace veltra
