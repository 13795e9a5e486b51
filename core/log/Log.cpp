/*
 * Holds the installed logger and the level threshold that the header's inline calls read.
 * setLogger stores both. publishLog checks the threshold, and forward then skips SILENT and a null
 * logger before handing the entry to Logs with the FATAL prefix applied.
 */
#include "core/log/Log.h"

#include "core/log/Logs.h"

#include <string>

namespace veltra {

std::string_view logLevelName(LogLvl level) {
    switch (level) {
    case LogLvl::SILENT:
        return "SILENT";
    case LogLvl::TRACE:
        return "TRACE";
    case LogLvl::DEBUG:
        return "DEBUG";
    case LogLvl::INFO:
        return "INFO";
    case LogLvl::WARNING:
        return "WARNING";
    case LogLvl::ERROR:
        return "ERROR";
    case LogLvl::FATAL:
        return "FATAL";
    }
    // Returned only for a value outside the enumerators.
    return "INFO";
}

namespace Log {

namespace {
// One past FATAL, so with no logger every level, FATAL included, fails the threshold test.
constexpr int kNothingRecorded = static_cast<int>(LogLvl::FATAL) + 1;
std::atomic<Logs*> g_logger{nullptr};

template <typename Record>
bool toLogger(LogLvl level, std::string_view tag, Record&& record) {
    if (level == LogLvl::SILENT) return false;
    Logs* logs = g_logger.load(std::memory_order_acquire);
    if (!logs) return false;
    if (level == LogLvl::FATAL) {
        // The prefixed tag lives in a local string until the logger call returns.
        std::string fatalTag = "FATAL:";
        fatalTag += tag;
        return record(*logs, std::string_view(fatalTag));
    }
    return record(*logs, tag);
}
}  // namespace

namespace detail {
std::atomic<int> g_minLevel{kNothingRecorded};

bool forward(LogLvl level, std::string_view tag, const json::value& value, std::string_view style) {
    return toLogger(level, tag, [&](Logs& logs, std::string_view t) { return logs.log(t, value, level, style); });
}

bool forwardLazy(LogLvl level, std::string_view tag, const std::function<json::value()>& value,
                 std::string_view style) {
    return toLogger(level, tag, [&](Logs& logs, std::string_view t) { return logs.logLazy(t, value, level, style); });
}
}  // namespace detail

void setLogger(Logs* logger) {
    g_logger.store(logger, std::memory_order_release);
    // The threshold is read from the logger at install time; removing the logger resets it to
    // kNothingRecorded.
    detail::g_minLevel.store(logger ? static_cast<int>(logger->minLevel()) : kNothingRecorded,
                             std::memory_order_relaxed);
}

Logs* logger() { return g_logger.load(std::memory_order_acquire); }

bool publishLog(LogLvl level, std::string_view tag, const json::value& value, std::string_view style) {
    // A relaxed threshold check comes first. toLogger still checks for a null logger, because the
    // logger and the threshold are stored in separate atomics.
    if (static_cast<int>(level) < detail::g_minLevel.load(std::memory_order_relaxed)) return false;
    return detail::forward(level, tag, value, style);
}

}  // namespace Log
}  // namespace veltra
