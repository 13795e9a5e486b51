/*
 * Maps page and detail navigation onto the router. Pages are route paths, and an open detail
 * travels as detail and behavior query items on the current path. setDetailParameters pushes a new
 * history entry carrying those items and remembers it in m_pushed. clearDetailParameters goes back
 * over that entry if it is still current, then strips any remaining items with a replace. The
 * static helpers split a path at its first '?' to read or rewrite the query without touching the
 * path part.
 */
#include "widgets/framework/RouterPageNavigation.h"

#include "services/boot/Router.h"

#include <QUrlQuery>

namespace veltra {
namespace {

QString pathPart(const QString& path) {
    const qsizetype q = path.indexOf(QLatin1Char('?'));
    // Everything before the first '?': "/route/7?detail=7" gives "/route/7", and a path with no
    // query comes back whole.
    return q < 0 ? path : path.left(q);
}

QUrlQuery queryOf(const QString& path) {
    const qsizetype q = path.indexOf(QLatin1Char('?'));
    return q < 0 ? QUrlQuery() : QUrlQuery(path.mid(q + 1));
}

QString joined(const QString& path, const QUrlQuery& query) {
    const QString q = query.toString(QUrl::FullyEncoded);
    // An empty query adds no trailing '?'.
    return q.isEmpty() ? path : path + QLatin1Char('?') + q;
}

}  // namespace

void RouterPageNavigation::openChildPage(const std::string& nodeId, bool replace) {
    const QString target = gridPath(QString::fromStdString(nodeId));
    if (replace)
        m_router.replace(target);
    else
        m_router.navigate(target);
}

void RouterPageNavigation::openPagePath(const std::vector<std::string>& ids, bool replace) {
    QStringList paths;
    for (const std::string& id : ids) paths << pagePath(id);
    // The levels up to the page shown are in the history already.
    const qsizetype shown = paths.lastIndexOf(pathPart(m_router.path()));
    if (shown >= 0) paths = paths.mid(shown + 1);
    if (paths.isEmpty()) return;
    // A replace swaps the current entry for the deepest level only, so no intermediate levels
    // enter the history.
    if (replace) {
        m_router.replace(paths.last());
        return;
    }
    for (const QString& path : std::as_const(paths)) m_router.navigate(path);
}

QString RouterPageNavigation::pagePath(const std::string& nodeId) {
    // The roots have routes of their own; Back compares with these.
    if (nodeId == "ambients") return RoutesUri::ambients;
    if (nodeId == "functions") return RoutesUri::functions;
    if (nodeId == "favorites") return RoutesUri::home;
    return gridPath(QString::fromStdString(nodeId));
}

void RouterPageNavigation::setDetailParameters(const std::string& nodeId, const std::string& componentId) {
    // Starts from the path without earlier detail items, so a second detail replaces the first
    // one's items instead of adding to them; other query items stay.
    const QString current = withoutDetailParameters(m_router.path());
    QUrlQuery query = queryOf(current);
    query.addQueryItem(QStringLiteral("detail"), QString::fromStdString(nodeId));
    // behavior is added only for a non-empty component id.
    if (!componentId.empty()) query.addQueryItem(QStringLiteral("behavior"), QString::fromStdString(componentId));
    m_pushed = joined(pathPart(current), query);
    m_router.navigate(m_pushed);
}

void RouterPageNavigation::clearDetailParameters() {
    // Back over the entry the detail added; a detail named by a link that opened the page
    // has no entry of its own, so the page stays and only loses the parameters.
    if (!m_pushed.isEmpty() && m_router.path() == m_pushed && m_router.canGoBack()) m_router.back();
    m_pushed.clear();
    const QString current = m_router.path();
    const QString cleaned = withoutDetailParameters(current);
    // A replace adds no history entry, and nothing happens when the path carried no detail items.
    if (cleaned != current) m_router.replace(cleaned);
}

DetailParameters RouterPageNavigation::detailParameters(const QString& path) {
    const QUrlQuery query = queryOf(path);
    // An absent item reads as an empty string, so an empty detail means the path names none.
    return {query.queryItemValue(QStringLiteral("detail")).toStdString(),
            query.queryItemValue(QStringLiteral("behavior")).toStdString()};
}

QString RouterPageNavigation::withoutDetailParameters(const QString& path) {
    QUrlQuery query = queryOf(path);
    query.removeAllQueryItems(QStringLiteral("detail"));
    query.removeAllQueryItems(QStringLiteral("behavior"));
    return joined(pathPart(path), query);
}

}  // namespace veltra
