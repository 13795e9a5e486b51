/*
 * Parses application paths into a RouteMatch and resolves navigation targets into absolute paths
 * with single slashes. matchRoute first strips a nested app-settings or grid-settings overlay,
 * then classifies the remaining segments by page; gridPath builds the route path of a grid.
 */
#include "services/boot/Routes.h"

#include <QRegularExpression>

namespace veltra {

namespace {

// Query and fragment are cut before splitting and empty segments are dropped, so "/route//x?a=1"
// gives route and x.
QStringList segmentsOf(const QString& path) {
    QString bare = path;
    const qsizetype cut = bare.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0) bare.truncate(cut);
    return bare.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Sets gridId for /route with exactly one more segment, and footerPosition plus an optional gridId
// for custom-footer.
RouteKind pageOf(const QStringList& s, RouteMatch& match) {
    if (s.isEmpty()) return RouteKind::Unknown;
    const QString& first = s.front();
    const qsizetype n = s.size();
    if (first == QLatin1String("login")) return RouteKind::Login;
    if (first == QLatin1String("route")) {
        if (n == 1) return RouteKind::Route;
        if (n == 2) {
            match.gridId = s[1];
            return RouteKind::Grid;
        }
        return RouteKind::Unknown;
    }
    // Single-segment pages; "schedule" followed by one known segment falls through to the schedule
    // subpages below.
    if (n == 1) {
        if (first == QLatin1String("home")) return RouteKind::Home;
        if (first == QLatin1String("ambients")) return RouteKind::Ambients;
        if (first == QLatin1String("functions")) return RouteKind::Functions;
        if (first == QLatin1String("schedule")) return RouteKind::Schedule;
        if (first == QLatin1String("activities")) return RouteKind::Activities;
    }
    if (first == QLatin1String("schedule") && n == 2) {
        if (s[1] == QLatin1String("scheduleDays")) return RouteKind::ScheduleDays;
        if (s[1] == QLatin1String("scheduleEvents")) return RouteKind::ScheduleEvents;
        if (s[1] == QLatin1String("schedulePrograms")) return RouteKind::SchedulePrograms;
    }
    if (first == QLatin1String("custom-footer") && (n == 2 || n == 3)) {
        match.footerPosition = s[1];
        if (n == 3) match.gridId = s[2];
        return RouteKind::CustomFooter;
    }
    return RouteKind::Unknown;
}

}  // namespace

RouteMatch matchRoute(const QString& path) {
    RouteMatch match;
    QStringList s = segmentsOf(path);
    // A settings page nested below any page: the page is what comes before it.
    for (qsizetype i = 1; i < s.size(); ++i) {
        if (s[i] == QLatin1String("app-settings") || s[i] == QLatin1String("grid-settings")) {
            match.overlay = s[i];
            match.overlayPath = s.mid(i + 1).join(QLatin1Char('/'));
            s = s.mid(0, i);
            break;
        }
    }
    // Below /login everything is the login page (its own settings included).
    if (!s.isEmpty() && s.front() == QLatin1String("login") && match.overlay.isEmpty() && s.size() > 1) {
        match.kind = s[1] == QLatin1String("app-settings") ? RouteKind::LoginAppSettings : RouteKind::Login;
        if (match.kind == RouteKind::LoginAppSettings) {
            match.overlay = s[1];
            match.overlayPath = s.mid(2).join(QLatin1Char('/'));
        }
        return match;
    }
    match.kind = pageOf(s, match);
    // An app-settings overlay under /login, as in /login/app-settings/x, makes the settings
    // variant of the login page; grid-settings there stays plain Login.
    if (match.kind == RouteKind::Login && match.overlay == QLatin1String("app-settings"))
        match.kind = RouteKind::LoginAppSettings;
    // An unknown page carries no grid or footer, while the overlay fields are kept.
    if (match.kind == RouteKind::Unknown) {
        match.gridId.clear();
        match.footerPosition.clear();
    }
    return match;
}

QString resolveRoutePath(const QString& current, const QString& target) {
    QString joined;
    if (target.startsWith(QLatin1String("./"))) {
        // Relative to the page itself, never below another nested settings page.
        QStringList base = segmentsOf(current);
        for (qsizetype i = 1; i < base.size(); ++i) {
            if (base[i] == QLatin1String("app-settings") || base[i] == QLatin1String("grid-settings")) {
                base = base.mid(0, i);
                break;
            }
        }
        joined = QLatin1Char('/') + base.join(QLatin1Char('/')) + QLatin1Char('/') + target.mid(2);
    } else {
        joined = target.startsWith(QLatin1Char('/')) ? target : QLatin1Char('/') + target;
    }
    // Rejoining without empty parts collapses repeated and trailing slashes; an empty target
    // resolves to "/".
    const QStringList parts = joined.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

QString gridPath(const QString& gridId) {
    // An empty id gives the bare route path rather than one ending in a slash.
    return gridId.isEmpty() ? RoutesUri::route : RoutesUri::route + QLatin1Char('/') + gridId;
}

}  // namespace veltra
