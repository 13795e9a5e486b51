/*
 * Runs the host from process start to the end of the event loop. runHost prepares the environment,
 * parses the command line (which may end the run early), applies a deployment file and builds the
 * context on the context thread. It then creates the Qt application, the runtime, the windows and
 * the optional launch route and screenshot capture before entering exec(). Each entry view that
 * loads is booted, and the capture watches the main window's root object.
 */
#include "host/HostApplication.h"

#include "core/Config.h"
#include "core/Errors.h"
#include "host/AppFonts.h"
#include "host/AppStart.h"
#include "host/ApplicationContext.h"
#include "host/ContextThread.h"
#include "host/FirstFrameCapture.h"
#include "host/FrontendBoot.h"
#include "host/HostRuntime.h"
#include "host/LaunchRoute.h"
#include "host/QuitOnSignal.h"
#include "session/webrtc/GstWebrtcConnector.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QQuickItem>
#include <QQuickView>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace veltra {

namespace {

[[noreturn]] void abortStartUp(const char* diagnostic) {
    std::fprintf(stderr, "veltra: %s\n", diagnostic);
    std::fflush(stderr);
    std::abort();
}

QStringList argumentList(int argc, char** argv) {
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

}  // namespace

int runHost(int argc, char** argv) {
    // Selects the X11 back end of the Linux toolkits; no effect elsewhere.
    if (!qputenv("GDK_BACKEND", "x11")) abortStartUp("cannot set the environment variable GDK_BACKEND");
    installQuitSignalHandlers();

    const LaunchRequest request = parseLaunchArguments(argumentList(argc, argv));
    switch (request.action) {
    case LaunchRequest::Action::ShowHelp: std::fputs(qPrintable(request.text), stdout); return 0;
    case LaunchRequest::Action::ShowVersion: std::printf("%s\n", qPrintable(request.text)); return 0;
    case LaunchRequest::Action::Refuse:
        std::fprintf(stderr, "veltra: %s\n", qPrintable(request.text));
        return kUsageExitCode;
    case LaunchRequest::Action::Run: break;
    }

    // Before anything reads CONFIG.
    if (!request.options.configFile.isEmpty()) {
        if (const std::string problem = Config::applyDeploymentFile(request.options.configFile); !problem.empty()) {
            std::fprintf(stderr, "veltra: %s\n", problem.c_str());
            return kUsageExitCode;
        }
    }

    std::unique_ptr<ApplicationContext> context;
    std::exception_ptr contextFailure;
    // Exceptions are caught inside the work because runOnContextThread requires that work not
    // throw; the failure is carried out and reported after the thread has ended.
    const ContextThreadOutcome outcome = runOnContextThread([&] {
        try {
            context = createApplicationContext(request.options);
        } catch (...) {
            contextFailure = std::current_exception();
        }
    });
    // NotCreated means the work never ran, so context is still null and start-up cannot continue.
    if (outcome == ContextThreadOutcome::NotCreated) abortStartUp("unable to create thread with 8MiB stack");
    if (contextFailure) {
        std::fprintf(stderr, "veltra: the generated application context failed during creation: %s\n",
                     errorMessage(contextFailure).c_str());
        return kContextFailedExitCode;
    }

    const bool screenshot = !context->launch.screenshotFile.isEmpty();
    // A screenshot run with no platform chosen on the command line or in the environment uses the
    // offscreen platform, which must be set before QGuiApplication is constructed.
    if (screenshot && context->launch.platform.isEmpty() && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(context->identity.identifier);
    QGuiApplication::setApplicationVersion(context->identity.version);
    QGuiApplication::setDesktopFileName(context->identity.identifier);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    installAppFonts();
    connectQuitSignalsToApplication();
    // Connection candidates build their WebRTC peers on webrtcbin.
    GstWebrtcConnector::installAsDefault();

    // runtime, start, route and capture live in this frame, so the lambdas below that capture them
    // by reference stay valid for the whole of exec().
    HostRuntime runtime(*context);
    // The application model, reachable from every view as `app`.
    AppStart start(context->launch);
    start.exposeTo(runtime.engine());
    QQuickView* mainWindow = runtime.createWindows();
    // createWindows() may return null, and attaching and resizing are then skipped.
    if (mainWindow) start.attachMainWindow(*mainWindow);
    if (mainWindow && context->launch.windowSize.isValid()) mainWindow->resize(context->launch.windowSize);
    std::unique_ptr<LaunchRoute> route;
    if (!context->launch.route.isEmpty())
        route = std::make_unique<LaunchRoute>(start, context->launch.route, !context->launch.qrCode.isEmpty());
    std::unique_ptr<FirstFrameCapture> capture;
    if (screenshot) capture = std::make_unique<FirstFrameCapture>(mainWindow, context->launch.screenshotFile);
    // When there is both a screenshot and a route, the capture waits until the route is reached
    // before it settles.
    if (capture && route) capture->setPageCondition([&route] { return route->reached(); });
    QObject::connect(&runtime, &HostRuntime::entryViewLoaded, &runtime, [&](QQuickView* window) {
        // Only the main window is watched for readiness, while every loaded window is booted.
        if (capture && window == mainWindow) capture->watch(window->rootObject());
        runFrontendBoot(*window, context->windowRegistry->labelOf(window), runtime.commands());
    });
    // The entryViewLoaded connection is made before loading, so no view's signal is missed.
    runtime.loadEntryViews();
    start.start();
    return app.exec();
}

}  // namespace veltra
