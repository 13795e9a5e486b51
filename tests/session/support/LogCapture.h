#pragma once
// Records every log entry of the test (all levels) so a test can check which tags were
// logged. Installs itself as the application's logger for its lifetime.
#include "core/log/Log.h"
#include "core/log/LogEntry.h"
#include "core/log/Logs.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltra::test {

class LogCapture {
public:
    LogCapture() {
        m_logs.setConfig(json::object{{"enableDebugLogs", true}});
        m_logs.releaseBootLogs();
        m_logs.setConsoleSink([this](LogLvl, std::string_view line, std::string_view) { m_lines.emplace_back(line); });
        Log::setLogger(&m_logs);
    }
    ~LogCapture() {
        Log::setLogger(nullptr);
        m_logs.setConsoleSink([](LogLvl, std::string_view, std::string_view) {});
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Entries logged under exactly this tag.
    int count(std::string_view tag) {
        m_logs.flush();
        std::string needle;
        needle.append(kLogMessageSeparator).append(tag).append(kLogMessageSeparator);
        int n = 0;
        for (const std::string& line : m_lines)
            if (line.find(needle) != std::string::npos) ++n;
        return n;
    }
    bool has(std::string_view tag) { return count(tag) > 0; }
    // The first line logged under tag, or "".
    std::string line(std::string_view tag) {
        m_logs.flush();
        std::string needle;
        needle.append(kLogMessageSeparator).append(tag).append(kLogMessageSeparator);
        for (const std::string& l : m_lines)
            if (l.find(needle) != std::string::npos) return l;
        return {};
    }
    // Whether any entry, of any tag, holds text (secrets that must never be logged).
    bool contains(std::string_view text) {
        m_logs.flush();
        for (const std::string& l : m_lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    void clear() {
        m_logs.flush();
        m_lines.clear();
    }

private:
    std::vector<std::string> m_lines;
    Logs m_logs;
};

}  // namespace veltra::test
