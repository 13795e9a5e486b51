#pragma once
// The route table of the application: which page a path shows, and the paths the
// router offers for navigation.
#include <QString>
#include <QStringList>

namespace veltra {

// What a path shows.
enum class RouteKind {
    Login,            // /login and below
    LoginAppSettings, // /login/app-settings
    Route,            // /route (the index: the home root's grid)
    Grid,             // /route/:gridId
    Home,             // /home: the favorites root
    Ambients,         // /ambients
    Functions,        // /functions
    Schedule,         // /schedule
    ScheduleDays,     // /schedule/scheduleDays
    ScheduleEvents,   // /schedule/scheduleEvents
    SchedulePrograms, // /schedule/schedulePrograms
    Activities,       // /activities
    CustomFooter,     // /custom-footer/:footerPosition[/:gridId]
    Unknown,          // anything else: redirected
};

struct RouteMatch {
    RouteKind kind = RouteKind::Unknown;
    // The grid of /route/:gridId or /custom-footer/:position/:gridId.
    QString gridId;
    // The footer slot of /custom-footer/:footerPosition.
    QString footerPosition;
    // Nested "app-settings" or "grid-settings" page below the matched one.
    QString overlay;
    // The rest of the path below the overlay (the settings page within it).
    QString overlayPath;
};

namespace RoutesUri {
inline const QString login = QStringLiteral("/login");
inline const QString route = QStringLiteral("/route");
inline const QString home = QStringLiteral("/home");
inline const QString ambients = QStringLiteral("/ambients");
inline const QString functions = QStringLiteral("/functions");
inline const QString schedule = QStringLiteral("/schedule");
inline const QString scheduleDays = QStringLiteral("/schedule/scheduleDays");
inline const QString scheduleEvents = QStringLiteral("/schedule/scheduleEvents");
inline const QString schedulePrograms = QStringLiteral("/schedule/schedulePrograms");
inline const QString activities = QStringLiteral("/activities");
inline const QString customFooter = QStringLiteral("/custom-footer");
inline const QString appSettings = QStringLiteral("/app-settings");
inline const QString relativeAppSettings = QStringLiteral("./app-settings");
inline const QString gridSettings = QStringLiteral("/grid-settings");
inline const QString relativeGridSettings = QStringLiteral("./grid-settings");
}  // namespace RoutesUri

// Matches an absolute path (query and fragment ignored, trailing "/" ignored).
RouteMatch matchRoute(const QString& path);

// Resolves target against the current path: "./x" is below the current path (without
// a nested settings page), an absolute path is itself; the result is normalised
// ("//" collapsed, no trailing "/").
QString resolveRoutePath(const QString& current, const QString& target);

// "/route/" followed by the grid id, or "/route" without one.
QString gridPath(const QString& gridId);

}  // namespace veltra
