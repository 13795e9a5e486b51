#pragma once
// Static logging calls, usable anywhere in the core:
//
//   Log::info("session:heartbeat:miss", json::object{{"misses", 2}});
//   Log::debug("user:login:ui", [&] { return expensiveValue(); });  // evaluated only if recorded
//
// Each forwards to publishLog(level, tag, value, style): nothing for SILENT, the tag of
// a FATAL entry gets the prefix "FATAL:", and the entry goes to the application's
// logger when one is installed (entries made before that are dropped). A level that
// the logger does not record costs one comparison: a value function is never called.
#include "core/Json.h"

#include <atomic>
#include <functional>
#include <string_view>
#include <type_traits>

namespace veltra {

enum class LogLvl : int { SILENT = -1, TRACE = 0, DEBUG = 1, INFO = 2, WARNING = 3, ERROR = 4, FATAL = 5 };

// "TRACE", "WARNING", ...
std::string_view logLevelName(LogLvl level);

class Logs;

namespace Log {

// The style that trace and silent calls carry by default.
inline constexpr std::string_view kDimStyle = "color:#555555;";

// The logger that receives entries (nullptr: entries are dropped). Set by the owner of
// the application's logger.
void setLogger(Logs* logger);
Logs* logger();

namespace detail {
// Lowest level the installed logger records right now; above FATAL when none is set.
extern std::atomic<int> g_minLevel;
bool forward(LogLvl level, std::string_view tag, const json::value& value, std::string_view style);
bool forwardLazy(LogLvl level, std::string_view tag, const std::function<json::value()>& value,
                 std::string_view style);
}  // namespace detail

bool publishLog(LogLvl level, std::string_view tag, const json::value& value = nullptr,
                std::string_view style = {});

template <typename V>
inline bool publishLog(LogLvl level, std::string_view tag, V&& value, std::string_view style = {}) {
    if (static_cast<int>(level) < detail::g_minLevel.load(std::memory_order_relaxed)) return false;
    if constexpr (std::is_invocable_v<V>) {
        return detail::forwardLazy(level, tag, std::function<json::value()>(std::forward<V>(value)), style);
    } else if constexpr (std::is_same_v<std::remove_cvref_t<V>, json::value>) {
        return detail::forward(level, tag, std::forward<V>(value), style);  // no copy
    } else {
        return detail::forward(level, tag, json::value(std::forward<V>(value)), style);
    }
}

template <typename V = std::nullptr_t>
inline bool trace(std::string_view tag, V&& value = nullptr, std::string_view style = kDimStyle) {
    return publishLog(LogLvl::TRACE, tag, std::forward<V>(value), style);
}
template <typename V = std::nullptr_t>
inline bool debug(std::string_view tag, V&& value = nullptr, std::string_view style = {}) {
    return publishLog(LogLvl::DEBUG, tag, std::forward<V>(value), style);
}
template <typename V = std::nullptr_t>
inline bool info(std::string_view tag, V&& value = nullptr, std::string_view style = {}) {
    return publishLog(LogLvl::INFO, tag, std::forward<V>(value), style);
}
template <typename V = std::nullptr_t>
inline bool warn(std::string_view tag, V&& value = nullptr, std::string_view style = {}) {
    return publishLog(LogLvl::WARNING, tag, std::forward<V>(value), style);
}
template <typename V = std::nullptr_t>
inline bool error(std::string_view tag, V&& value = nullptr, std::string_view style = {}) {
    return publishLog(LogLvl::ERROR, tag, std::forward<V>(value), style);
}
template <typename V = std::nullptr_t>
inline bool fatal(std::string_view tag, V&& value = nullptr, std::string_view style = {}) {
    return publishLog(LogLvl::FATAL, tag, std::forward<V>(value), style);
}
// SILENT entries are never recorded; the call exists so a caller can switch a line off.
template <typename V = std::nullptr_t>
inline bool silent(std::string_view, V&& = nullptr, std::string_view = kDimStyle) {
    return false;
}

}  // namespace Log
}  // namespace veltra
