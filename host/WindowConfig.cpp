/*
 * Builds the main window's record and applies any record to a QQuickWindow's flags, title, size
 * limits and colour.
 */
#include "host/WindowConfig.h"

#include <QQuickWindow>

namespace veltra {

WindowConfig mainWindowConfig() {
    WindowConfig config;
    config.label = QStringLiteral("main");
    config.entryView = QStringLiteral("index.qml");
    config.title = QStringLiteral("Loading...");
    config.innerSize = QSize(528, 1000);
    config.minimumInnerSize = QSize(300, 480);
    config.background = QColor(0x14, 0x14, 0x14);
    return config;
}

void applyWindowConfig(QQuickWindow& window, const WindowConfig& config) {
    Qt::WindowFlags flags = Qt::Window;
    if (!config.decorated) flags |= Qt::FramelessWindowHint;
    if (config.alwaysOnTop) flags |= Qt::WindowStaysOnTopHint;
    // setFlags replaces every flag, so Qt::Window is the base.
    window.setFlags(flags);

    window.setTitle(config.title);
    window.resize(config.innerSize);
    if (config.resizable) {
        window.setMinimumSize(config.minimumInnerSize);
        if (config.maximumInnerSize) window.setMaximumSize(*config.maximumInnerSize);
    } else {
        // A fixed-size window pins both limits to its inner size.
        window.setMinimumSize(config.innerSize);
        window.setMaximumSize(config.innerSize);
    }
    // A default QColor is invalid, so the window keeps its own colour.
    if (config.background.isValid()) window.setColor(config.background);
}

}  // namespace veltra
