/*
 * Converts Duration to and from JSON: infinity is written as text, and numbers are read back as
 * non-negative whole milliseconds.
 */
#include "assets/settings/Durations.h"

#include <cmath>

namespace veltra {

json::value durationToJson(Duration d) {
    if (d.infinite) return json::string(kInfiniteDurationText);
    return d.ms;
}

std::optional<Duration> durationFromJson(const json::value& v) {
    if (const auto* s = v.if_string()) {
        if (*s == kInfiniteDurationText) return Duration::forever();
        return std::nullopt;
    }
    // Negative counts clamp to zero, so −5 reads as 0 ms.
    if (v.is_int64()) return Duration{std::max<std::int64_t>(0, v.get_int64()), false};
    if (v.is_uint64()) return Duration{std::int64_t(v.get_uint64()), false};
    if (v.is_double()) {
        const double d = v.get_double();
        if (std::isinf(d) && d > 0) return Duration::forever();
        if (!std::isfinite(d)) return std::nullopt;
        // Rounds to the nearest millisecond, e.g. 1499.6 → 1500. NaN and −infinity give none;
        // +infinity gives forever.
        return Duration{std::max<std::int64_t>(0, std::llround(d)), false};
    }
    return std::nullopt;
}

}  // namespace veltra
