// A minimal Qt Quick window with the same --screenshot behaviour as veltra: offscreen,
// wait for the first settled frame, write it as PNG, exit.
#include "host/FirstFrameCapture.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    QString screenshot;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--screenshot") == 0) screenshot = QString::fromLocal8Bit(argv[i + 1]);
    if (!screenshot.isEmpty() && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/MinimalWindow/Main.qml")));
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) {
        std::fprintf(stderr, "startup_minimal_window: Main.qml did not load\n");
        return 1;
    }
    std::unique_ptr<veltra::FirstFrameCapture> capture;
    if (!screenshot.isEmpty()) {
        capture = std::make_unique<veltra::FirstFrameCapture>(window, screenshot);
        capture->watch(window);
    }
    return app.exec();
}
