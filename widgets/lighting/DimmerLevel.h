#pragma once
// The dimmer's level rules: reading and writing the wire number, the decimals that a
// step implies, and what a typed keypad entry becomes (rounded, clamped, snapped).
#include "core/Json.h"

#include <optional>
#include <string>

namespace veltra::lighting {

struct DimmerRange {
    double step = 1;
    double min = 0;
    double max = 100;
    std::string suffix = "%";
    std::optional<int> digits;  // decimals of the map title; none: as read

    // Reads step, min, max, suffix and digits from a node configuration; unusable
    // members keep their defaults (a step must be positive, max must not be below min).
    static DimmerRange fromConfig(const json::object& config);

    // Decimals of the step as written: 1 -> 0, 0.5 -> 1, 0.25 -> 2.
    int decimals() const;
    // A typed entry: rounded to the step's decimals, clamped to min..max, moved to the
    // nearest multiple of the step. Not a number: nothing.
    std::optional<double> fromKeypad(double typed) const;
    std::optional<double> fromKeypad(const std::string& typed) const;
    // A slider position: clamped and snapped like a keypad entry.
    double snap(double position) const;
    // The cell's text: the level with the step's decimals and the suffix ("72%").
    std::string cellText(double level) const;
    // The map title: rounded to `digits` when set, then a space and the suffix when set.
    std::string mapTitle(double level) const;
};

// Rounds to a number of decimals (half away from zero).
double roundTo(double value, int decimals);
// A number with a fixed number of decimals ("7.50" for 2), no grouping.
std::string formatFixed(double value, int decimals);

// The wire level: a number reads as itself, anything else as 0.
double levelFromWire(const json::value& wire);
// A finite number is written as a number (an integer when whole), anything else as null.
json::value levelToWire(double level);

}  // namespace veltra::lighting
