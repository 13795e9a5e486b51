/*
 * Keeps the current path, its parsed match and a back-button history, and hands paths that match
 * no page to the installed redirect. navigate, replace and back all go through go, which resolves
 * the target against the current path, updates the history, reparses, and emits the change signals
 * only when the path differs.
 */
#include "services/boot/Router.h"

#include "core/log/Log.h"

namespace veltra {

namespace {

// A redirect that leads to another unknown path would loop.
constexpr int kMaxRedirectDepth = 4;

QString pageName(RouteKind kind) {
    switch (kind) {
    case RouteKind::Login:
    case RouteKind::LoginAppSettings: return QStringLiteral("login");
    case RouteKind::Route: return QStringLiteral("route");
    case RouteKind::Grid: return QStringLiteral("grid");
    case RouteKind::Home: return QStringLiteral("home");
    case RouteKind::Ambients: return QStringLiteral("ambients");
    case RouteKind::Functions: return QStringLiteral("functions");
    case RouteKind::Schedule: return QStringLiteral("schedule");
    case RouteKind::ScheduleDays: return QStringLiteral("scheduleDays");
    case RouteKind::ScheduleEvents: return QStringLiteral("scheduleEvents");
    case RouteKind::SchedulePrograms: return QStringLiteral("schedulePrograms");
    case RouteKind::Activities: return QStringLiteral("activities");
    case RouteKind::CustomFooter: return QStringLiteral("customFooter");
    case RouteKind::Unknown: break;
    }
    return QStringLiteral("unknown");
}

}  // namespace

Router::Router(QObject* parent) : QObject(parent), m_path(QStringLiteral("/")) { m_history.append(m_path); }

QString Router::page() const { return pageName(m_match.kind); }

void Router::navigate(const QString& target) { go(target, false); }

void Router::replace(const QString& target) { go(target, true); }

void Router::back() {
    if (m_history.size() < 2) return;
    m_history.removeLast();
    // The previous entry is taken out as well because go appends it again: history [/, /home,
    // /grid] becomes [/, /home] with path /home.
    const QString previous = m_history.takeLast();
    go(previous, false);
}

void Router::go(const QString& target, bool replaceEntry) {
    const QString resolved = resolveRoutePath(m_path, target);
    // Replacing overwrites the last entry; a plain navigation appends only when the target differs
    // from the last entry, so repeating a path adds nothing.
    if (replaceEntry && !m_history.isEmpty())
        m_history.last() = resolved;
    else if (m_history.isEmpty() || m_history.last() != resolved)
        m_history.append(resolved);
    const bool changed = resolved != m_path;
    m_path = resolved;
    m_match = matchRoute(resolved);
    if (changed) {
        Log::trace("tracking:route", json::object{{"path", resolved.toStdString()}});
        Q_EMIT pathChanged();
        Q_EMIT routeChanged(resolved);
    }
    if (m_match.kind != RouteKind::Unknown || !m_redirect) return;
    // Depth counts redirects still running: a redirect that leads to another unknown path recurses
    // here, and after four nested ones the chain stops with a warning, leaving the unknown path
    // current.
    if (m_redirectDepth >= kMaxRedirectDepth) {
        Log::warn("router:redirect:loop", json::object{{"path", resolved.toStdString()}});
        return;
    }
    ++m_redirectDepth;
    m_redirect(*this, resolved);
    --m_redirectDepth;
}

}  // namespace veltra
