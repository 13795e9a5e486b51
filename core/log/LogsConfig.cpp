/*
 * Converts the logger's saved configuration to and from a JSON record. toJSON writes all five
 * members. fromJSON starts from the defaults and overwrites only the members whose stored value
 * has a usable type, so a partial or damaged record still yields a complete configuration.
 */
#include "core/log/LogsConfig.h"

#include <cmath>

namespace veltra {

namespace {
// A missing key or a non-boolean value leaves out as it was; for example, "true" stored as a
// string keeps the default.
void readBool(const json::object& o, std::string_view key, bool& out) {
    if (const auto* v = o.if_contains(key); v && v->is_bool()) out = v->get_bool();
}
}  // namespace

json::object LogsConfig::toJSON() const {
    return {{"enableDebugLogs", enableDebugLogs},
            {"showErrorPopup", showErrorPopup},
            {"logKey", logKey},
            {"sequentialIds", sequentialIds},
            {"logRotateSize", logRotateSize}};
}

LogsConfig LogsConfig::fromJSON(const json::object& record) {
    LogsConfig c;
    readBool(record, "enableDebugLogs", c.enableDebugLogs);
    readBool(record, "showErrorPopup", c.showErrorPopup);
    readBool(record, "sequentialIds", c.sequentialIds);
    // An empty string keeps the default key name.
    if (const auto* v = record.if_contains("logKey"); v && v->is_string() && !v->get_string().empty())
        c.logKey = std::string(asView(v->get_string()));
    // Accepts a signed integer, an unsigned one up to INT64_MAX, or a finite double below 9e18 in
    // magnitude, which is truncated toward zero (1.9 gives 1). Anything else keeps the default.
    if (const auto* v = record.if_contains("logRotateSize")) {
        if (v->is_int64())
            c.logRotateSize = v->get_int64();
        else if (v->is_uint64() && v->get_uint64() <= static_cast<std::uint64_t>(INT64_MAX))
            c.logRotateSize = static_cast<std::int64_t>(v->get_uint64());
        else if (v->is_double() && std::isfinite(v->get_double()) && std::abs(v->get_double()) < 9e18)
            c.logRotateSize = static_cast<std::int64_t>(v->get_double());
    }
    return c;
}

}  // namespace veltra
