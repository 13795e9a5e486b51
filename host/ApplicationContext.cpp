/*
 * Builds the application context in order and throws std::runtime_error when the test variable is
 * set or the entry view is not packaged, so the caller gets either a complete context or an
 * exception.
 */
#include "host/ApplicationContext.h"

#include "host/HostCommands.h"

#include <stdexcept>

namespace veltra {

std::unique_ptr<ApplicationContext> createApplicationContext(LaunchOptions launch) {
    if (qEnvironmentVariableIsSet(kFailContextVariable))
        throw std::runtime_error(std::string("failure requested through ") + kFailContextVariable);

    auto context = std::make_unique<ApplicationContext>();
    context->identity = ApplicationIdentity::ofThisBuild();
    context->windows = {mainWindowConfig()};
    context->files = std::make_unique<PackagedFiles>();
    if (!context->files->contains(PackagedFiles::kEntryView))
        throw std::runtime_error("the entry view is not packaged");
    context->windowRegistry = std::make_unique<WindowRegistry>();
    // The registry is created first because the command table is built with a reference to it; the
    // reference stays valid when the context moves, since the registry lives on the heap.
    context->commands = hostCommandTable(*context->windowRegistry, context->identity);
    context->launch = std::move(launch);
    return context;
}

}  // namespace veltra
