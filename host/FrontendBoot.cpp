/*
 * Shows and titles a freshly loaded host window, then has the set_window_title command title it as
 * well.
 */
#include "host/FrontendBoot.h"

#include "core/log/Log.h"
#include "host/CommandSurface.h"

#include <QQuickWindow>

namespace veltra {

PCancelable<void> runFrontendBoot(QQuickWindow& window, const QString& label, CommandSurface& commands) {
    window.show();
    window.requestActivate();

    window.setTitle(kApplicationWindowTitle);
    // The title is read back to check that setTitle took effect.
    if (window.title() != kApplicationWindowTitle)
        Log::warn("boot:window:title:failed", json::object{{"title", window.title().toStdString()}});

    // catchError turns any command failure into a warning, so the returned promise always settles
    // without error.
    return commands
        .invoke("set_window_title", {{"label", label.toStdString()}, {"title", kApplicationWindowTitle.toStdString()}})
        .then([](const json::value&) {})
        .catchError([](std::exception_ptr error) { Log::warn("boot:window:title:command:failed", errorToJSON(error)); });
}

}  // namespace veltra
