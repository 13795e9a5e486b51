#pragma once
// What the application shell shows for a route: a grid page (and which grid), a root's own
// page (schedules, activity list), the chooser of a custom footer slot, or nothing of its
// own, plus whether the application
// settings are open above it, and the paths the shell navigates between.
#include "services/boot/Routes.h"

namespace veltra {

struct ShellPage {
    enum class Kind { None, Grid, Schedule, Activities, FooterChooser };
    Kind kind = Kind::None;
    // The grid of a Grid page; empty for the index of /route (the account's default grid).
    QString gridId;
    // The slot a FooterChooser page chooses for.
    QString footerPosition;
    // The built-in root a Schedule or Activities page belongs to.
    QString rootId;
    // The application settings nested below the page.
    bool settingsOpen = false;
};

ShellPage shellPageOf(const RouteMatch& match);

// The path that shows a grid: the root routes for ambients, functions and favorites,
// /route/{id} for every other grid.
QString shellPathOfGrid(const QString& gridId);

// The page a nested settings page sits on ("/route/G/app-settings/x" → "/route/G").
QString pathBelowSettings(const QString& path);

// The path without its query ("?detail=…").
QString pathWithoutQuery(const QString& path);

}  // namespace veltra
