#pragma once
// Everything the host knows before its first window exists: identity, window
// configuration, the packaged file index, the command table and the launch options.
// Built once at start on the context thread (see runOnContextThread).
#include "host/ApplicationIdentity.h"
#include "host/CommandSurface.h"
#include "host/LaunchOptions.h"
#include "host/PackagedFiles.h"
#include "host/WindowConfig.h"
#include "host/WindowRegistry.h"

#include <memory>
#include <vector>

namespace veltra {

struct ApplicationContext {
    ApplicationIdentity identity;
    std::vector<WindowConfig> windows;
    std::unique_ptr<PackagedFiles> files;
    // Filled as windows are created; the command table refers to it.
    std::unique_ptr<WindowRegistry> windowRegistry;
    std::vector<CommandSpec> commands;
    LaunchOptions launch;
};

// Builds the context; throws when that fails. Tests make it fail on purpose by setting
// kFailContextVariable in the environment.
std::unique_ptr<ApplicationContext> createApplicationContext(LaunchOptions launch);

inline constexpr char kFailContextVariable[] = "VELTRA_TEST_FAIL_APPLICATION_CONTEXT";

}  // namespace veltra
