/*
 * Builds the host's command table. set_window_title runs off the main thread and passes the title
 * to the main thread, answering null at once. update_current_version answers with a record taken
 * from the identity when the table is built.
 */
#include "host/HostCommands.h"

#include "host/WindowRegistry.h"

#include <cstdio>

namespace veltra {

namespace {

QString qString(const json::value& value) {
    // Reads the value as a JSON string and converts its UTF-8 bytes with an explicit size, so the
    // text need not end in a NUL.
    const json::string& s = value.as_string();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Runs on the main thread. Never fails towards the caller: an unknown label changes
// nothing, and a window system that does not take the title is reported on stderr.
void setWindowTitle(WindowRegistry& windows, const QString& label, const QString& title) {
    QQuickWindow* window = windows.window(label);
    if (!window) return;
    window->setTitle(title);
    // Reading the title back is how the code notices a window system that keeps its own title.
    if (window->title() != title)
        std::fprintf(stderr, "Failed to set window title: the window system kept \"%s\"\n",
                     qPrintable(window->title()));
}

}  // namespace

json::object updateVersionRecord(const ApplicationIdentity& identity) {
    return {
        {"version", identity.version.toStdString()},
        {"platform", identity.platform.toStdString()},
        {"extension", identity.installerExtension.toStdString()},
    };
}

std::vector<CommandSpec> hostCommandTable(WindowRegistry& windows, const ApplicationIdentity& identity) {
    std::vector<CommandSpec> table;
    table.push_back({
        "set_window_title",
        {{"label", JsonKind::String}, {"title", JsonKind::String}},
        CommandThread::Async,
        [&windows](const json::object& args) -> json::value {
            // Label and title are converted here, before queueing, so the main-thread task holds
            // its own copies and never reads args.
            CommandSurface::runOnMainThread(
                [&windows, label = qString(args.at("label")), title = qString(args.at("title"))] {
                    setWindowTitle(windows, label, title);
                });
            // Null is answered without waiting for the title to change.
            return nullptr;
        },
    });
    table.push_back({
        "update_current_version",
        {},
        CommandThread::Main,
        [record = updateVersionRecord(identity)](const json::object&) -> json::value { return record; },
    });
    return table;
}

}  // namespace veltra
