/*
 * Maps a matched route to the page the shell shows, and converts between grid ids and shell paths.
 * shellPageOf folds the roots ambients, functions and favorites into Grid pages with those ids,
 * and shellPathOfGrid maps the ids back to their root routes, so those ids make the round trip.
 * The two path helpers strip the query and any nested app-settings tail.
 */
#include "host/viewmodels/ShellPage.h"

namespace veltra {

ShellPage shellPageOf(const RouteMatch& match) {
    ShellPage page;
    // Set before the switch, so the settings overlay is reported even for routes that leave the
    // page as None.
    page.settingsOpen = match.overlay == QLatin1String("app-settings");
    switch (match.kind) {
    case RouteKind::Route:
    case RouteKind::Grid: page.kind = ShellPage::Kind::Grid; page.gridId = match.gridId; break;
    case RouteKind::Ambients: page.kind = ShellPage::Kind::Grid; page.gridId = QStringLiteral("ambients"); break;
    case RouteKind::Functions: page.kind = ShellPage::Kind::Grid; page.gridId = QStringLiteral("functions"); break;
    case RouteKind::Home: page.kind = ShellPage::Kind::Grid; page.gridId = QStringLiteral("favorites"); break;
    case RouteKind::CustomFooter:
        // A slot's grid is an ordinary page; without one the slot's chooser shows.
        if (!match.gridId.isEmpty()) {
            page.kind = ShellPage::Kind::Grid;
            page.gridId = match.gridId;
        } else {
            page.kind = ShellPage::Kind::FooterChooser;
            page.footerPosition = match.footerPosition;
        }
        break;
    case RouteKind::Schedule:
    case RouteKind::ScheduleDays:
    case RouteKind::ScheduleEvents:
    // All four schedule routes show the same Schedule page; shellPathOfGrid maps the root id
    // "schedule" back to the programs route.
    case RouteKind::SchedulePrograms: page.kind = ShellPage::Kind::Schedule; page.rootId = QStringLiteral("schedule"); break;
    case RouteKind::Activities: page.kind = ShellPage::Kind::Activities; page.rootId = QStringLiteral("activities"); break;
    case RouteKind::Login:
    case RouteKind::LoginAppSettings:
    // Login routes and unknown paths keep kind None, so the shell shows no page of its own.
    case RouteKind::Unknown: break;
    }
    return page;
}

QString shellPathOfGrid(const QString& gridId) {
    if (gridId == QLatin1String("ambients")) return RoutesUri::ambients;
    if (gridId == QLatin1String("functions")) return RoutesUri::functions;
    if (gridId == QLatin1String("favorites")) return RoutesUri::home;
    // Schedule and activities are not grids, but their root ids arrive here too and go to their
    // root pages.
    if (gridId == QLatin1String("schedule")) return RoutesUri::schedulePrograms;
    if (gridId == QLatin1String("activities")) return RoutesUri::activities;
    // Any other id, an empty one included, is passed to gridPath.
    return gridPath(gridId);
}

QString pathWithoutQuery(const QString& path) {
    const qsizetype cut = path.indexOf(QLatin1Char('?'));
    // For example, "/route/G?detail=x" becomes "/route/G"; a path without '?' comes back
    // unchanged.
    return cut < 0 ? path : path.left(cut);
}

QString pathBelowSettings(const QString& path) {
    const QStringList segments = pathWithoutQuery(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const qsizetype at = segments.indexOf(QStringLiteral("app-settings"));
    // Empty segments are skipped, so "/route//G/app-settings/x" gives "/route/G" and
    // "/app-settings" alone gives "/". Without app-settings, the query-less path is rebuilt with a
    // single leading slash and no trailing one.
    return QLatin1Char('/') + (at < 0 ? segments : segments.mid(0, at)).join(QLatin1Char('/'));
}

}  // namespace veltra
