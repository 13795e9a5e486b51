#pragma once
// The host's windows by label. Used on the main thread only.
#include <QList>
#include <QPointer>
#include <QQuickWindow>
#include <QString>

#include <utility>

namespace veltra {

class WindowRegistry {
public:
    void add(const QString& label, QQuickWindow* window);
    void remove(const QString& label);

    // The window with that label, or null (also once it has been destroyed).
    QQuickWindow* window(const QString& label) const;
    // The label of window, or "" when it is not registered.
    QString labelOf(const QWindow* window) const;
    // The label of the focused host window, else of the first one registered.
    QString currentWindowLabel() const;
    QStringList labels() const;

private:
    QList<std::pair<QString, QPointer<QQuickWindow>>> m_windows;
};

}  // namespace veltra
