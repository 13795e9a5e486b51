#pragma once
// The application's logger: filters entries by level, writes them to the console and to
// a bounded in-memory log, holds start-up entries back until the saved settings are
// known, and packs the log into a downloadable bug report.
//
// Writing is batched: entries wait in a queue that a call scheduled on clock() drains
// (flush() drains it at once), so a burst of entries never blocks the caller; the value
// is turned into text when the entry is made, so it is read once and never copied.
// Calls from another thread are handed to the logger's own thread.
#include "core/Clock.h"
#include "core/Json.h"
#include "core/PCancelable.h"
#include "core/log/Log.h"
#include "core/log/LogEntry.h"
#include "core/log/LogsConfig.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class QThread;

namespace veltra {

class LogSaveRoute;

class Logs {
public:
    // Receives each console line; style is empty unless console colours are on.
    using ConsoleSink = std::function<void(LogLvl level, std::string_view line, std::string_view style)>;
    // Receives the logger's own failures ("Log to file error! {reason}").
    using FailureSink = std::function<void(std::string_view message)>;
    using StatusProvider = std::function<json::value()>;
    using UserNameProvider = std::function<std::string()>;

    struct Options {
        bool consoleLogs = true;    // ENABLE_CONSOLE_LOGS
        bool consoleColors = true;  // ENABLE_CONSOLE_COLORS
        // The switches as CONFIG sets them.
        static Options fromConfig();
    };

    // Console switches and log file name from CONFIG.
    Logs();
    explicit Logs(Options options);
    ~Logs();
    Logs(const Logs&) = delete;
    Logs& operator=(const Logs&) = delete;

    // Records "init:Logs" (trace) with the console filter table.
    void init();

    // Records an entry; a value function runs only when the entry is recorded. Answers
    // whether any output (console, boot buffer, in-memory log) took it.
    bool log(std::string_view tag, const json::value& value = nullptr, LogLvl level = LogLvl::INFO,
             std::string_view style = {});
    bool logLazy(std::string_view tag, const std::function<json::value()>& valueFn, LogLvl level = LogLvl::INFO,
                 std::string_view style = {});
    template <typename F>
        requires std::is_invocable_r_v<json::value, F&>
    bool log(std::string_view tag, F&& valueFn, LogLvl level = LogLvl::INFO, std::string_view style = {}) {
        if (static_cast<int>(level) < m_minLevel.load(std::memory_order_relaxed)) return false;
        return logLazy(tag, std::function<json::value()>(std::forward<F>(valueFn)), level, style);
    }
    // Values that only convert explicitly, such as std::string.
    template <typename V>
        requires(!std::is_invocable_v<V&> && !std::is_convertible_v<V, json::value> &&
                 std::is_constructible_v<json::value, V>)
    bool log(std::string_view tag, V&& value, LogLvl level = LogLvl::INFO, std::string_view style = {}) {
        if (static_cast<int>(level) < m_minLevel.load(std::memory_order_relaxed)) return false;
        return log(tag, json::value(std::forward<V>(value)), level, style);
    }
    template <typename V>
    bool addLog(std::string_view tag, V&& value, LogLvl level = LogLvl::INFO, std::string_view style = {}) {
        return log(tag, std::forward<V>(value), level, style);
    }

    // Lowest level recorded right now (TRACE while the boot buffer exists or detailed
    // logs are on, else WARNING).
    LogLvl minLevel() const { return static_cast<LogLvl>(m_minLevel.load(std::memory_order_relaxed)); }
    bool isLogLevelSavedToFile(LogLvl level) const;
    bool isLogEnabledToConsole(const LogEntry& entry) const;

    // Writes one console line now.
    void logToConsole(const LogEntry& entry, std::string_view style);
    // Drains the waiting entries to the console and the in-memory log now.
    void flush();

    // Ends the boot buffer: its entries that the current settings save go to the
    // in-memory log, in order. Later calls do nothing.
    void releaseBootLogs();
    bool hasBootBuffer() const { return m_boot.has_value(); }

    // Packs the in-memory log and an "app:status" line into a gzip file, hands it to
    // route (the logger's own save route when null) and resolves with the uncompressed
    // content (also when saving failed).
    PCancelable<std::string> downloadLogFiles(std::shared_ptr<LogSaveRoute> route = nullptr);

    // Empties the waiting entries, the in-memory log and the boot buffer (which stays).
    void clearLogsQueue();

    // Deep-merges record into the configuration.
    void setConfig(const json::object& record);
    const LogsConfig& config() const { return m_config; }
    // {config}
    json::object toJSON() const;

    // Console filter: the longest tag prefix in the table decides; off hides matching
    // tags from the console only.
    void setConsoleFilter(std::string prefix, bool enabled);
    void removeConsoleFilter(std::string_view prefix);
    const std::map<std::string, bool, std::less<>>& consoleFilter() const { return m_consoleFilter; }

    void setConsoleLogs(bool enabled) { m_options.consoleLogs = enabled; }
    void setConsoleColors(bool enabled) { m_options.consoleColors = enabled; }
    // nullptr restores standard error.
    void setConsoleSink(ConsoleSink sink);
    void setFailureSink(FailureSink sink);
    void setStatusProvider(StatusProvider provider) { m_statusProvider = std::move(provider); }
    void setUserNameProvider(UserNameProvider provider) { m_userNameProvider = std::move(provider); }
    void setSaveRoute(std::shared_ptr<LogSaveRoute> route);

    struct Line {
        std::string text;
        std::size_t size = 0;  // 2 bytes per character
    };
    const std::deque<Line>& lines() const { return m_lines; }
    // Running size of the in-memory log in bytes (2 per character).
    std::size_t size() const { return m_size; }
    // Wall-clock time of the process start, the origin of every line's time.
    std::int64_t processStartMs() const { return m_processStartMs; }

    static void writeToStandardError(LogLvl level, std::string_view line, std::string_view style);

private:
    struct Waiting {
        LogEntry entry;
        bool console = false;
        bool file = false;
    };

    // The value is read here, once: an entry keeps its text, not a copy of the value.
    LogEntry makeEntry(std::string_view tag, const json::value& value, LogLvl level, std::string_view style,
                       LogValueCut cut = LogValueCut::Cut) const;
    bool record(std::string_view tag, const json::value& value, LogLvl level, std::string_view style);
    bool accept(LogEntry entry);
    bool onOwnThread() const;
    bool consoleFilterAllows(std::string_view tag) const;
    void scheduleFlush();
    void cancelScheduledFlush();
    void drainOnce();
    void appendLine(std::string text);
    void rotate();
    void reportFailure(std::string_view what, const std::exception_ptr& error);
    void updateMinLevel();
    std::string downloadFileName(bool gzipped) const;

    Options m_options;
    LogsConfig m_config;
    std::map<std::string, bool, std::less<>> m_consoleFilter;
    std::optional<std::vector<LogEntry>> m_boot{std::in_place};
    std::vector<Waiting> m_waiting;
    std::deque<Line> m_lines;
    std::size_t m_size = 0;
    std::atomic<int> m_minLevel{static_cast<int>(LogLvl::TRACE)};
    std::int64_t m_processStartMs = 0;

    Clock* m_flushClock = nullptr;
    TimerId m_flushTimer = 0;

    ConsoleSink m_consoleSink;
    FailureSink m_failureSink;
    StatusProvider m_statusProvider;
    UserNameProvider m_userNameProvider;
    std::shared_ptr<LogSaveRoute> m_saveRoute;

    QThread* m_thread = nullptr;
    // Receiver of entries handed over from other threads; its queued calls die with it.
    QObject m_threadContext;
    // Lets scheduled flushes and pending downloads notice that the logger is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace veltra
