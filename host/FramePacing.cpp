#include "host/FramePacing.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStringList>

namespace veltra {

namespace {

// Software drawing was asked for, or the platform has no display (and no OpenGL) to
// synchronise with: Qt Quick then draws with its software scene graph.
bool drawsInSoftware() {
    static const QStringList displayless{QStringLiteral("offscreen"), QStringLiteral("minimal"),
                                         QStringLiteral("linuxfb"), QStringLiteral("vnc")};
    return QQuickWindow::graphicsApi() == QSGRendererInterface::Software ||
           qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software") ||
           displayless.contains(QGuiApplication::platformName());
}

}  // namespace

void paceSoftwareFrames() {
    // Qt's default wait after an update request is 5 ms; 10 ms gathers the changes of
    // most of a 60 Hz frame while the wait and the drawing stay within one.
    if (drawsInSoftware() && !qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "10");
}

}  // namespace veltra
