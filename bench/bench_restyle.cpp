// Switching the language or the theme re-renders the visible page: time from the switch
// to the next frame of an offscreen window showing the login page with 5 accounts.
// Target: under 100 ms.
#include "bench/support/EventLoopWait.h"
#include "core/LoginCode.h"
#include "host/AppBridge.h"
#include "host/PackagedFiles.h"
#include "host/PackagedUrlInterceptor.h"
#include "host/viewmodels/RegisterViewModels.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "tests/services/support/BootRig.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace veltra;

namespace {

// Members are destroyed in reverse order of declaration, so the window goes first, then the engine
// that created it, the interceptor, the bridge and last the model the bridge points to.
struct LoginPageScene {
    test::BootStores stores;
    std::unique_ptr<Model> model;
    std::unique_ptr<AppBridge> bridge;
    PackagedFiles files;
    std::unique_ptr<PackagedUrlInterceptor> interceptor;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    // Counts the window's frameSwapped signals; build() waits for the first, and timeToFrame()
    // compares against the count.
    int frames = 0;

    // Returns false when the model's init is not resolved, when the inline component does not
    // create a window, or when no first frame arrives within 5 s.
    bool build() {
        model = stores.makeModel();
        // The result is read right after init() with no waiting, so only a promise already
        // resolved on return counts as success.
        if (!model->init().isResolved()) return false;
        // The five accounts go into the model before the bridge is made, so the page has them on
        // its first frame.
        for (const char* user : {"admin", "anna", "bob", "carla", "dario"})
            model->users().addUserNode({{"qrCode", LoginCode{"2.0.0", "app", "house", user}.text()}, {"label", user}});
        bridge = std::make_unique<AppBridge>(model.get());
        registerViewModels();
        interceptor = std::make_unique<PackagedUrlInterceptor>(files);
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->addUrlInterceptor(interceptor.get());
        engine->rootContext()->setContextProperty(QStringLiteral("app"), bridge.get());
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport Veltra\n"
                          "Window { width: 528; height: 1000; visible: true\n"
                          "  LoginPage { anchors.fill: parent; users: app.users } }\n",
                          QUrl(QStringLiteral("qrc:/Veltra/bench/Restyle.qml")));
        // qobject_cast yields null both when creation failed and when the root is not a
        // QQuickWindow; either way the component's errors are printed.
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!window) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return false;
        }
        QObject::connect(window.get(), &QQuickWindow::frameSwapped, [this] { ++frames; });
        // Timing starts only after the page has rendered once, so the first switch is not measured
        // against the initial render.
        return bench::spinUntil([this] { return frames > 0; }, 5000);
    }

    // Milliseconds from change() to the next frame; -1 when none came.
    template <typename Change>
    double timeToFrame(Change change) {
        // The count is taken before change() runs, so any later frame ends the wait; for example,
        // with 12 frames so far it waits for the 13th, and 8,500,000 ns elapsed gives 8.5 ms.
        const int before = frames;
        QElapsedTimer timer;
        timer.start();
        change();
        if (!bench::spinUntil([&] { return frames > before; }, 2000)) return -1;
        return timer.nsecsElapsed() / 1e6;
    }
};

// Built lazily on first use and shared by both benchmarks. g_built remembers a failed build so it
// is not retried, and every benchmark then skips.
std::unique_ptr<LoginPageScene> g_scene;
bool g_built = false;

LoginPageScene& scene() {
    if (!g_scene) {
        g_scene = std::make_unique<LoginPageScene>();
        g_built = g_scene->build();
        if (!g_built) std::fprintf(stderr, "the login page did not render\n");
    }
    return *g_scene;
}

template <typename Switch>
void measure(benchmark::State& state, Switch flip) {
    LoginPageScene& s = scene();
    if (!g_built) {
        state.SkipWithError("the login page did not render");
        return;
    }
    // Alternates the value on each iteration so that every call is a real switch: iteration 1 sets
    // the first value, iteration 2 the second, and so on.
    bool odd = false;
    double worst = 0;
    for (auto _ : state) {
        odd = !odd;
        const double ms = s.timeToFrame([&] { flip(s, odd); });
        if (ms < 0) {
            state.SkipWithError("no frame after the switch");
            return;
        }
        worst = std::max(worst, ms);
        // With UseManualTime the iteration time is given in seconds, hence ms / 1000.
        state.SetIterationTime(ms / 1000);
    }
    state.counters["worst_ms"] = worst;
}

void SwitchLanguageToNextFrame(benchmark::State& state) {
    measure(state, [](LoginPageScene& s, bool odd) {
        s.bridge->setLanguage(odd ? QStringLiteral("de-DE") : QStringLiteral("en-GB"));
    });
}

void SwitchThemeToNextFrame(benchmark::State& state) {
    measure(state, [](LoginPageScene& s, bool odd) {
        // An empty QString alternates with the named theme.
        s.bridge->setCustomTheme(odd ? QStringLiteral("veltraCompact") : QString());
    });
}

}  // namespace

// Forty iterations give twenty switches each way; only change-to-frame time is counted.
BENCHMARK(SwitchLanguageToNextFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(SwitchThemeToNextFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

int main(int argc, char** argv) {
    // Uses the offscreen platform unless the caller chose one.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The scene's window and model go before the application.
    g_scene.reset();
    return 0;
}
