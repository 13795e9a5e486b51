#pragma once
// The host's command table: set_window_title and update_current_version. (The installer
// commands join it with the updater.)
#include "host/ApplicationIdentity.h"
#include "host/CommandSurface.h"

#include <vector>

namespace veltra {

class WindowRegistry;

// The registry must outlive the surface that runs these commands.
std::vector<CommandSpec> hostCommandTable(WindowRegistry& windows, const ApplicationIdentity& identity);

// {version, platform, extension}
json::object updateVersionRecord(const ApplicationIdentity& identity);

}  // namespace veltra
