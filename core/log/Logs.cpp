/*
 * The logger itself. An entry is built on the calling thread, then passed to the owning thread
 * through a queued call. There accept sends it to the console, to the file lines, or, during boot,
 * to the boot list. Accepted entries wait in m_waiting until a zero-delay timer or flush drains
 * them. Console lines go to a sink or to standard error. File lines go into m_lines, which rotate
 * keeps under the configured size. The m_alive weak pointer lets callbacks that are still pending
 * on a clock or route notice when the logger is gone.
 */
#include "core/log/Logs.h"

#include "core/Config.h"
#include "core/DeepMerge.h"
#include "core/Errors.h"
#include "core/log/LogSaveRoute.h"
#include "core/log/LogValueText.h"

#include <QThread>

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define VELTRA_ISATTY(fd) _isatty(fd)
#define VELTRA_FILENO(f) _fileno(f)
#else
#include <unistd.h>
#define VELTRA_ISATTY(fd) isatty(fd)
#define VELTRA_FILENO(f) fileno(f)
#endif

namespace veltra {

namespace {

// "color:#rrggbb;" → the ANSI escape of that colour, or "" when style names none.
std::string ansiColor(std::string_view style) {
    const auto at = style.find("color:#");
    // "color:#" is 7 characters and the colour 6 more, so fewer than 13 characters from the match
    // means no colour.
    if (at == std::string_view::npos || style.size() < at + 13) return {};
    unsigned rgb[3];
    for (int i = 0; i < 3; ++i) {
        const auto part = style.substr(at + 7 + 2 * static_cast<std::size_t>(i), 2);
        unsigned v = 0;
        for (const char c : part) {
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned>(c - 'A' + 10);
            else
                return {};
        }
        rgb[i] = v;
    }
    // For example "color:#ff8000;" gives the escape for 255;128;0.
    return "\x1b[38;2;" + std::to_string(rgb[0]) + ';' + std::to_string(rgb[1]) + ';' + std::to_string(rgb[2]) + 'm';
}

}  // namespace

Logs::Options Logs::Options::fromConfig() {
    return {CONFIG.boolean("ENABLE_CONSOLE_LOGS"), CONFIG.boolean("ENABLE_CONSOLE_COLORS")};
}

// Delegates first, then reads the log key used in download file names.
Logs::Logs() : Logs(Options::fromConfig()) { m_config.logKey = CONFIG.string("saveFiles.Logs"); }

Logs::Logs(Options options)
    : m_options(options),
      m_processStartMs(clock().nowMs() - clock().monotonicMs()),
      m_thread(QThread::currentThread()) {
    updateMinLevel();
}

Logs::~Logs() {
    if (Log::logger() == this) Log::setLogger(nullptr);
    // Whatever is still waiting reaches the console before the logger goes.
    for (auto& w : m_waiting) w.file = false;
    // Drained before the timer is cancelled, so nothing waiting is dropped.
    drainOnce();
    cancelScheduledFlush();
}

void Logs::init() {
    json::object filter;
    for (const auto& [prefix, enabled] : m_consoleFilter) filter[prefix] = enabled;
    log("init:Logs", json::value(std::move(filter)), LogLvl::TRACE, Log::kDimStyle);
}

bool Logs::log(std::string_view tag, const json::value& value, LogLvl level, std::string_view style) {
    // Filtering before record means entries below the level are never built or serialised.
    if (static_cast<int>(level) < m_minLevel.load(std::memory_order_relaxed)) return false;
    return record(tag, value, level, style);
}

bool Logs::logLazy(std::string_view tag, const std::function<json::value()>& valueFn, LogLvl level,
                   std::string_view style) {
    if (static_cast<int>(level) < m_minLevel.load(std::memory_order_relaxed)) return false;
    json::value value;
    try {
        // valueFn runs only for entries above the minimum level; a null function logs a null
        // value.
        if (valueFn) value = valueFn();
    } catch (...) {
        // The entry still tells what happened; the value says why it is missing.
        value = json::object{{"logValueError", errorToJSON(std::current_exception())}};
    }
    return record(tag, value, level, style);
}

bool Logs::record(std::string_view tag, const json::value& value, LogLvl level, std::string_view style) {
    // SILENT is never recorded, at any minimum level.
    if (level == LogLvl::SILENT) return false;
    LogEntry entry = makeEntry(tag, value, level, style);
    // The value is serialised on the calling thread, so only text crosses threads. From another
    // thread the result is true before accept has decided anything.
    if (onOwnThread()) return accept(std::move(entry));
    QMetaObject::invokeMethod(
        &m_threadContext, [this, entry = std::move(entry)]() mutable { accept(std::move(entry)); },
        Qt::QueuedConnection);
    return true;
}

LogEntry Logs::makeEntry(std::string_view tag, const json::value& value, LogLvl level, std::string_view style,
                         LogValueCut cut) const {
    Clock& c = clock();
    LogEntry e;
    e.source.assign(tag);
    e.level = level;
    e.valueText = recordedValueText(value, cut);
    e.time = c.nowMs();
    e.runtime = c.monotonicMs();
    e.style.assign(style);
    return e;
}

bool Logs::onOwnThread() const { return QThread::currentThread() == m_thread; }

bool Logs::accept(LogEntry entry) {
    // The settings may have changed while an entry from another thread was on its way.
    if (static_cast<int>(entry.level) < m_minLevel.load(std::memory_order_relaxed)) return false;
    const bool toConsole = isLogEnabledToConsole(entry);
    // During boot nothing is queued for the file; boot entries reach it through releaseBootLogs.
    const bool toFile = !m_boot && isLogLevelSavedToFile(entry.level);
    const bool fatal = entry.level == LogLvl::FATAL;
    bool taken = false;
    if (m_boot) {
        if (toConsole)
            m_boot->push_back(entry);
        else
            m_boot->push_back(std::move(entry));
        taken = true;
    }
    if (toConsole || toFile) {
        m_waiting.push_back({std::move(entry), toConsole, toFile});
        scheduleFlush();
        taken = true;
    }
    // The process may be about to end: a fatal entry is written at once.
    if (fatal) flush();
    return taken;
}

bool Logs::isLogLevelSavedToFile(LogLvl level) const {
    // Levels are compared by their integer values: at or above TRACE with debug logs on, at or
    // above WARNING otherwise.
    return static_cast<int>(level) >= static_cast<int>(m_config.enableDebugLogs ? LogLvl::TRACE : LogLvl::WARNING);
}

bool Logs::isLogEnabledToConsole(const LogEntry& entry) const {
    // The console shows only levels that would also be saved, and then only what the filter
    // allows.
    return m_options.consoleLogs && isLogLevelSavedToFile(entry.level) && consoleFilterAllows(entry.source);
}

bool Logs::consoleFilterAllows(std::string_view tag) const {
    const std::pair<const std::string, bool>* best = nullptr;
    for (const auto& item : m_consoleFilter) {
        // The longest matching prefix decides. For example, with "net" off and "net:ok" on,
        // "net:ok:x" is shown and "net:err" is not. No match means shown.
        if (tag.starts_with(item.first) && (!best || item.first.size() > best->first.size())) best = &item;
    }
    return !best || best->second;
}

void Logs::logToConsole(const LogEntry& entry, std::string_view style) {
    const std::string line = logEntryLine(entry, m_processStartMs);
    // Colours switched off means an empty style, so no escape codes.
    const std::string_view shownStyle = m_options.consoleColors ? style : std::string_view{};
    if (m_consoleSink)
        m_consoleSink(entry.level, line, shownStyle);
    else
        writeToStandardError(entry.level, line, shownStyle);
}

void Logs::writeToStandardError(LogLvl, std::string_view line, std::string_view style) {
    // The terminal check runs once; colour escapes are written only when standard error is a
    // terminal, and each coloured line ends with a reset.
    static const bool terminal = VELTRA_ISATTY(VELTRA_FILENO(stderr)) != 0;
    const std::string color = terminal ? ansiColor(style) : std::string();
    std::string out;
    out.reserve(line.size() + color.size() + 8);
    out += color;
    out += line;
    if (!color.empty()) out += "\x1b[0m";
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stderr);
}

void Logs::scheduleFlush() {
    // At most one pending drain; m_flushTimer is 0 when none is scheduled.
    if (m_flushTimer) return;
    // The clock is remembered so cancelScheduledFlush can tell whether that timer still lives on
    // the current clock.
    m_flushClock = &clock();
    m_flushTimer = m_flushClock->schedule(0, [this, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.expired()) return;
        m_flushTimer = 0;
        drainOnce();
    });
}

void Logs::cancelScheduledFlush() {
    // A clock that is no longer the current one may be gone (a test's virtual clock);
    // a call left on it finds the logger gone or nothing to write.
    if (m_flushTimer && m_flushClock == &clock()) m_flushClock->cancel(m_flushTimer);
    m_flushTimer = 0;
}

void Logs::flush() {
    cancelScheduledFlush();
    // A console sink may log in turn; a few rounds take those entries too.
    for (int round = 0; round < 4 && !m_waiting.empty(); ++round) drainOnce();
}

void Logs::drainOnce() {
    std::vector<Waiting> batch;
    // Swapping out the queue lets entries logged by a sink during this loop land in a fresh
    // m_waiting instead of the vector being iterated.
    batch.swap(m_waiting);
    bool appended = false;
    for (auto& w : batch) {
        std::string line;
        try {
            line = logEntryLine(w.entry, m_processStartMs);
        } catch (...) {
            // A line that cannot be built is reported once for each target it was meant for.
            if (w.console) reportFailure("Log to console error!", std::current_exception());
            if (w.file) reportFailure("Log to file error!", std::current_exception());
            continue;
        }
        if (w.console) {
            try {
                const std::string_view style = m_options.consoleColors ? std::string_view(w.entry.style) : std::string_view{};
                if (m_consoleSink)
                    m_consoleSink(w.entry.level, line, style);
                else
                    writeToStandardError(w.entry.level, line, style);
            } catch (...) {
                reportFailure("Log to console error!", std::current_exception());
            }
        }
        if (w.file) {
            try {
                appendLine(std::move(line));
                appended = true;
            } catch (...) {
                reportFailure("Log to file error!", std::current_exception());
            }
        }
    }
    // Rotating once per batch keeps the total under the limit without trimming after every line.
    if (appended) rotate();
}

void Logs::appendLine(std::string text) {
    if (text.empty()) return;
    // Size is two bytes per UTF-16 unit, e.g. "héllo" has 5 units and counts 10.
    const std::size_t size = 2 * utf16Length(text);
    m_lines.push_back({std::move(text), size});
    m_size += size;
}

void Logs::rotate() {
    // A negative rotate size is treated as 0, leaving only the newest line.
    const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(0, m_config.logRotateSize));
    // The newest line always stays, even when it alone is over the limit.
    while (m_size > limit && m_lines.size() > 1) {
        m_size -= m_lines.front().size;
        m_lines.pop_front();
    }
}

void Logs::reportFailure(std::string_view what, const std::exception_ptr& error) {
    std::string message(what);
    if (error) {
        message += ' ';
        message += errorMessage(error);
    }
    try {
        if (m_failureSink) {
            // A sink that throws falls back to standard error.
            m_failureSink(message);
            return;
        }
    } catch (...) {
        // Fall back to standard error below.
    }
    message += '\n';
    std::fwrite(message.data(), 1, message.size(), stderr);
}

void Logs::releaseBootLogs() {
    // A second call finds no boot list and does nothing.
    if (!m_boot) return;
    std::vector<LogEntry> boot = std::move(*m_boot);
    m_boot.reset();
    // Boot mode ends before the minimum is recomputed, so the threshold drops back from TRACE
    // unless debug logs are on.
    updateMinLevel();
    bool queued = false;
    for (auto& entry : boot) {
        if (!isLogLevelSavedToFile(entry.level)) continue;
        // Boot entries go to the file only; those shown on the console were shown when they
        // arrived.
        m_waiting.push_back({std::move(entry), false, true});
        queued = true;
    }
    if (queued) scheduleFlush();
}

void Logs::clearLogsQueue() {
    m_waiting.clear();
    m_lines.clear();
    m_size = 0;
    if (m_boot) m_boot->clear();
}

void Logs::setConfig(const json::object& record) {
    // The record is merged onto the current settings, so fields it leaves out keep their values;
    // the new size limit is applied at once.
    m_config = LogsConfig::fromJSON(deepMerge(m_config.toJSON(), record));
    updateMinLevel();
    rotate();
}

json::object Logs::toJSON() const { return {{"config", m_config.toJSON()}}; }

void Logs::setConsoleFilter(std::string prefix, bool enabled) { m_consoleFilter[std::move(prefix)] = enabled; }

void Logs::removeConsoleFilter(std::string_view prefix) {
    if (auto it = m_consoleFilter.find(prefix); it != m_consoleFilter.end()) m_consoleFilter.erase(it);
}

void Logs::setConsoleSink(ConsoleSink sink) { m_consoleSink = std::move(sink); }

void Logs::setFailureSink(FailureSink sink) { m_failureSink = std::move(sink); }

void Logs::setSaveRoute(std::shared_ptr<LogSaveRoute> route) { m_saveRoute = std::move(route); }

void Logs::updateMinLevel() {
    const LogLvl level = (m_boot || m_config.enableDebugLogs) ? LogLvl::TRACE : LogLvl::WARNING;
    m_minLevel.store(static_cast<int>(level), std::memory_order_relaxed);
    // The global minimum is updated only while this logger is the registered one.
    if (Log::logger() == this) Log::detail::g_minLevel.store(static_cast<int>(level), std::memory_order_relaxed);
}

}  // namespace veltra
