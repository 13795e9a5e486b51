#pragma once
// A logger that records everything (so every log value is computed) and prints
// nothing, on a virtual clock the fuzz targets advance by hand.
#include "core/Clock.h"
#include "core/log/Log.h"
#include "core/log/Logs.h"

namespace veltra::fuzz {

class SilentLogging {
public:
    SilentLogging() {
        setClock(&m_clock);
        m_logs.setConsoleSink([](LogLvl, std::string_view, std::string_view) {});
        m_logs.setConfig({{"enableDebugLogs", true}});
        m_logs.releaseBootLogs();
        Log::setLogger(&m_logs);
    }
    // Writes what one input logged and forgets it, so memory stays flat across inputs.
    void settle() {
        m_clock.runDue();
        m_logs.flush();
        m_logs.clearLogsQueue();
    }

private:
    VirtualClock m_clock;
    Logs m_logs;
};

}  // namespace veltra::fuzz
