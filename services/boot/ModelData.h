#pragma once
// The model's state record: what the start-up did and when.
#include "core/Json.h"

#include <cstdint>
#include <string>

namespace veltra {

struct InitProgress {
    int value = 0;
    int next = 0;
};

struct ModelData {
    std::string appMode = "production";
    std::string appVersion = "1.25.2";
    std::string appOEM = "veltra";
    std::int64_t bootTimestamp = 0;  // wall clock, ms
    double initTimestamp = 0;        // monotonic, ms
    double loadTimestamp = 0;
    double readyTimestamp = 0;
    bool appFocused = true;
    bool isReady = false;
    bool isRestarting = false;
    bool isTmpSession = false;
    InitProgress initProgress;

    json::object toJSON() const;
};

}  // namespace veltra
