#pragma once
// CONFIG: the application's constants, one immutable record read by key path
// ("heartbeat.interval", "saveFiles.Model"). Built in, optionally merged once at start
// with a deployment file that supplies endpoints and credentials; never changed while
// the application runs, so every reader reads a key at the moment of use.
#include "core/Json.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace veltra {

class Config {
public:
    // The value at keyPath. An unknown path is a programming error: std::out_of_range
    // naming the path. A value of another kind than the accessor's:
    // std::invalid_argument naming the path. References stay valid until the record
    // is replaced (start-up and tests only).
    const json::value& at(std::string_view keyPath) const;
    bool has(std::string_view keyPath) const;
    // Whole numbers only (an integral floating-point value is accepted).
    std::int64_t integer(std::string_view keyPath) const;
    // Any number, infinity included.
    double number(std::string_view keyPath) const;
    bool boolean(std::string_view keyPath) const;
    std::string string(std::string_view keyPath) const;
    const json::array& list(std::string_view keyPath) const;
    const json::object& record(std::string_view keyPath) const;
    const json::object& root() const;

    // Start-up only, before anything reads CONFIG: deep-merges the JSON object in the
    // file over the built-in record. Returns "" on success, else one line naming the
    // file and the problem; the record is then left as it was. Every key must exist in
    // the built-in record at each depth where the built-in value is an object (except
    // inside `roots`, whose members are free) and keep its kind (any number for a
    // fractional constant, whole numbers for an integer one); lists and scalars are
    // replaced whole. JSON has no infinity: a number too large for a double (1e999)
    // reads as infinity.
    static std::string applyDeploymentFile(const QString& path);

    // Tests: the record becomes built-in + overrides (deep merge), checked by the same
    // rules as a deployment file (std::invalid_argument on a violation); reset restores
    // the built-in record.
    static void overrideForTesting(const json::object& overrides);
    static void resetForTesting();
};

// The one shared instance; safe to read from static initialisers of other files.
extern const Config& CONFIG;

}  // namespace veltra
