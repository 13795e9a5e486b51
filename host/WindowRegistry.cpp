/*
 * Maps labels to host windows in a list of pairs kept in registration order, with each window held
 * by a guarded pointer. Lookups scan the list, and an entry whose window was destroyed stays
 * listed but reads as null and is skipped.
 */
#include "host/WindowRegistry.h"

#include <QGuiApplication>

namespace veltra {

void WindowRegistry::add(const QString& label, QQuickWindow* window) {
    // Removing first keeps each label unique; re-adding a label moves it to the end of the order.
    remove(label);
    m_windows.append({label, window});
}

void WindowRegistry::remove(const QString& label) {
    m_windows.removeIf([&](const auto& entry) { return entry.first == label; });
}

QQuickWindow* WindowRegistry::window(const QString& label) const {
    for (const auto& [entryLabel, window] : m_windows)
        if (entryLabel == label) return window.data();
    return nullptr;
}

QString WindowRegistry::labelOf(const QWindow* window) const {
    if (!window) return {};
    for (const auto& [label, entryWindow] : m_windows)
        if (entryWindow == window) return label;
    return {};
}

QString WindowRegistry::currentWindowLabel() const {
    if (QString focused = labelOf(QGuiApplication::focusWindow()); !focused.isEmpty()) return focused;
    for (const auto& [label, window] : m_windows)
        if (window) return label;
    return {};
}

QStringList WindowRegistry::labels() const {
    QStringList out;
    for (const auto& [label, window] : m_windows)
        if (window) out.append(label);
    return out;
}

}  // namespace veltra
