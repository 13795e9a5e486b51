#pragma once
// The saved configuration of the logger (Logs.config in app.json).
#include "core/Json.h"

#include <cstdint>
#include <string>

namespace veltra {

struct LogsConfig {
    bool enableDebugLogs = false;  // "Detailed logs": record every level from TRACE up
    bool showErrorPopup = false;   // "Show error messages"
    std::string logKey = "logs.log";
    bool sequentialIds = true;
    std::int64_t logRotateSize = 50LL * 1024 * 1024;  // bytes, 2 per character

    json::object toJSON() const;
    // Members that are missing or of the wrong type keep their defaults.
    static LogsConfig fromJSON(const json::object& record);
};

}  // namespace veltra
