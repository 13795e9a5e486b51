#pragma once
// The front end's first step once its entry view runs in a host window: show the window,
// give it focus, and title it "Veltra Control" both through the window and through the
// set_window_title command. Either path suffices; a failure of one is only a warning.
#include "core/PCancelable.h"

#include <QString>

class QQuickWindow;

namespace veltra {

class CommandSurface;

inline const QString kApplicationWindowTitle = QStringLiteral("Veltra Control");

// Settles once set_window_title has answered (never fails).
PCancelable<void> runFrontendBoot(QQuickWindow& window, const QString& label, CommandSurface& commands);

}  // namespace veltra
