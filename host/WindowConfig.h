#pragma once
// The configuration record of a host window. Windows are created from these records
// (see mainWindowConfig), never set up by hand.
#include <QColor>
#include <QSize>
#include <QString>

#include <optional>

class QQuickWindow;

namespace veltra {

struct WindowConfig {
    QString label;
    // Packaged view that the window shows (looked up like any packaged file).
    QString entryView;
    QString title;
    QSize innerSize;
    QSize minimumInnerSize;
    std::optional<QSize> maximumInnerSize;
    // Hidden windows are shown by the front end once its entry view runs.
    bool visible = false;
    bool resizable = true;
    bool decorated = true;
    bool alwaysOnTop = false;
    // Drawn before the first frame, so the window never flashes white.
    QColor background;
};

// The one main window: "main", 528 × 1000, at least 300 × 480, hidden until the front end shows it.
WindowConfig mainWindowConfig();

// Applies everything but visibility and content to a window that is not shown yet.
void applyWindowConfig(QQuickWindow& window, const WindowConfig& config);

}  // namespace veltra
