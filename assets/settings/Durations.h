#pragma once
// Durations that may be infinite ("rings until stopped") in saved records. JSON has no
// infinity, and a plain number encoder would turn one into null, so an infinite
// duration is written as the text "infinity" and read back as such.
#include "core/Json.h"

#include <cstdint>
#include <optional>

namespace veltra {

inline constexpr std::string_view kInfiniteDurationText = "infinity";

struct Duration {
    std::int64_t ms = 0;
    bool infinite = false;
    static Duration forever() { return {0, true}; }
    bool operator==(const Duration&) const = default;
};

json::value durationToJson(Duration d);
// A number (ms) or "infinity"; anything else is none.
std::optional<Duration> durationFromJson(const json::value& v);

}  // namespace veltra
