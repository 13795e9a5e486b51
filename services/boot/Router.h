#pragma once
// The application's router: the current path, the history of the back button, and the
// redirects that keep the path on a page that can be shown. Views follow `path`.
#include "services/boot/Routes.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace veltra {

class Router : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString path READ path NOTIFY pathChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY pathChanged)
    // What the current path shows: "login", "route", "grid", "home", "ambients",
    // "functions", "schedule", "scheduleDays", "scheduleEvents", "schedulePrograms",
    // "activities", "customFooter" or "unknown" (while a redirect is pending).
    Q_PROPERTY(QString page READ page NOTIFY pathChanged)
    // The grid of /route/:gridId and /custom-footer/:position/:gridId.
    Q_PROPERTY(QString gridId READ gridId NOTIFY pathChanged)
    Q_PROPERTY(QString footerPosition READ footerPosition NOTIFY pathChanged)
    // "app-settings", "grid-settings" or empty: the settings page nested under the page.
    Q_PROPERTY(QString overlay READ overlay NOTIFY pathChanged)
    Q_PROPERTY(QString overlayPath READ overlayPath NOTIFY pathChanged)
public:
    // Decides where a path that shows nothing goes (the redirects of the model).
    using Redirect = std::function<void(Router& router, const QString& path)>;

    explicit Router(QObject* parent = nullptr);

    QString path() const { return m_path; }
    bool canGoBack() const { return m_history.size() > 1; }
    // The entry back() returns to; empty when there is none.
    QString previousPath() const { return canGoBack() ? m_history.at(m_history.size() - 2) : QString(); }
    QString page() const;
    QString gridId() const { return m_match.gridId; }
    QString footerPosition() const { return m_match.footerPosition; }
    QString overlay() const { return m_match.overlay; }
    QString overlayPath() const { return m_match.overlayPath; }
    const RouteMatch& match() const { return m_match; }

    void setRedirect(Redirect redirect) { m_redirect = std::move(redirect); }

    // Goes to target (absolute, or "./..." relative to the current path).
    Q_INVOKABLE void navigate(const QString& target);
    // Goes to target replacing the current history entry.
    Q_INVOKABLE void replace(const QString& target);
    Q_INVOKABLE void back();

Q_SIGNALS:
    void pathChanged();
    // Every change of the path (tracking:route).
    void routeChanged(const QString& path);

private:
    void go(const QString& target, bool replaceEntry);

    QString m_path;
    RouteMatch m_match;
    QStringList m_history;
    Redirect m_redirect;
    int m_redirectDepth = 0;
};

}  // namespace veltra
