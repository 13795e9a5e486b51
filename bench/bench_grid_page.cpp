// Grid pages: packing the cells of a page, building the cells of a 200-cell grid, the
// first frame of a 200-cell page in a desktop window, offscreen (target: under 100 ms,
// with the cells in view whole; the time until the views near the viewport are built is
// reported beside it) and the frame after scrolling one screen.
#include "assets/manifest/ModelAssets.h"
#include "assets/user/AssetImageProvider.h"
#include "bench/support/EventLoopWait.h"
#include "host/viewmodels/GridLayout.h"
#include "host/FramePacing.h"
#include "host/viewmodels/GridModel.h"
#include "host/viewmodels/RegisterViewModels.h"
#include "core/Clock.h"
#include "model/component/Behaviour.h"
#include "model/tree/UserInterface.h"
#include "tests/widgets/support/FakeComponentServices.h"
#include "widgets/framework/WidgetTypeRegistry.h"
#include "widgets/lighting/LightingTypes.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace veltra;

namespace {

constexpr int kCells = 200;
// A desktop window.
constexpr QSize kWindowSize(1280, 800);

std::vector<GridSpan> mixedSpans(int count) {
    std::vector<GridSpan> spans;
    for (int i = 0; i < count; ++i)
        spans.push_back(i % 17 == 0 ? GridSpan{1, 1, true} : i % 5 == 0 ? GridSpan{2, 2, false} : GridSpan{});
    return spans;
}

void PackGrid(benchmark::State& state) {
    const std::vector<GridSpan> spans = mixedSpans(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(packGrid(4, spans));
}

// A room of kCells lights (switches, dimmers, colour and white lights) in square tiles;
// the columns follow the page's width.
constexpr const char* kRenderIds[] = {"SwitchWidget", "DimmerWidget", "RgbLightWidget", "WhiteLightWidget"};

json::value lightValue(int i) {
    const bool on = i % 2 == 0;
    switch (i % 4) {
    case 0: return on;
    case 1: return json::object{{"switchValue", on}, {"sliderValue", (i * 7) % 101}};
    case 2: return json::object{{"switch", on}, {"light", {{"h", (i * 13) % 360}, {"s", 80}, {"v", 60}, {"w", 0}, {"t", 0}}}};
    default: return json::object{{"switch", on}, {"light", {{"w", (i * 7) % 101}, {"t", 3000}}}};
    }
}

json::object document() {
    json::object nodes;
    json::array children;
    for (int i = 0; i < kCells; ++i) {
        const std::string id = "n" + std::to_string(i);
        children.emplace_back(id);
        nodes[id] = json::object{{"widgetConfig", {{"renderId", kRenderIds[i % 4]}, {"mode", "cell"}}},
                                 {"config", {{"label", "Light " + std::to_string(i + 1)}, {"icon", "icon:light"}}},
                                 {"status", {{"componentId", "C" + std::to_string(i)}}}};
    }
    nodes["ambients"] = json::object{{"children", json::array{"G"}}};
    nodes["G"] = json::object{{"config", {{"label", "All lights"}}},
                              {"gridConfig", {{"childrenAspectRatio", {{"width", 1}, {"height", 1}}}}},
                              {"children", std::move(children)}};
    return {{"config", {{"version", "4.13.1"}}}, {"widgetNodes", std::move(nodes)}, {"assets", json::object()}};
}

struct Scene {
    Scene() {
        lighting::registerLightingWidgets(registry);
        ui.setServices(&services);
        ui.setBehaviourFactory(registry.behaviourFactory());
        ui.loadDocument(document(), DocumentSource::Cache);
        // Every light has its server value: no cell is greyed.
        for (int i = 0; i < kCells; ++i) {
            StateRecord state;
            state.value = lightValue(i);
            state.timestamp = veltra::clock().nowMs();
            if (Behaviour* behaviour = ui.getWidgetBehaviorByComponentId("C" + std::to_string(i)))
                behaviour->writeData(state, false, true);
        }
    }
    test::FakeComponentServices services;
    WidgetTypeRegistry registry;
    UserInterface ui;
};

void BuildGridCells(benchmark::State& state) {
    Scene scene;
    GridModel grid{WidgetEnvironment{&scene.ui, &scene.registry, nullptr, nullptr, nullptr, {}}};
    for (auto _ : state) {
        grid.setGrid(QStringLiteral("G"));
        benchmark::DoNotOptimize(grid.rowCount());
    }
}

// The page as the program shows it: a QQuickView (whose incubation controller builds the
// asynchronous cell views between frames) of a desktop window's size, with the
// program's icon provider.
struct PageWindow {
    explicit PageWindow(GridModel* grid) : view(&engine, nullptr) {
        engine.addImportPath(QStringLiteral("qrc:/"));
        auto manifest = std::make_shared<ModelAssets>();
        manifest->init();
        engine.addImageProvider(QStringLiteral("assets"), new AssetImageProvider(std::move(manifest)));
        engine.rootContext()->setContextProperty(QStringLiteral("benchGrid"), grid);
        QObject::connect(&view, &QQuickWindow::frameSwapped, [this] { ++frames; });
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(kWindowSize);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Veltra\nGridPage { grid: benchGrid }\n",
                          QUrl(QStringLiteral("qrc:/Veltra/bench/GridPage.qml")));
        page = qobject_cast<QQuickItem*>(component.create());
        if (!page) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return;
        }
        view.setContent(component.url(), nullptr, page);
        view.show();
    }
    // Cell frames, and how many of those inside the viewport (or near it) have their view.
    struct Views {
        int cells = 0;
        int inView = 0;
        int inViewBuilt = 0;
        int nearMissing = 0;
    };
    Views views() const {
        Views v;
        auto* flick = page ? page->property("flickable").value<QQuickItem*>() : nullptr;
        auto* content = flick ? flick->property("contentItem").value<QQuickItem*>() : nullptr;
        if (!content) return v;
        for (QQuickItem* item : content->childItems()) {
            if (!item->objectName().startsWith(QLatin1String("cell:"))) continue;
            ++v.cells;
            const bool built = item->property("cellItem").value<QObject*>() != nullptr;
            if (item->property("inView").toBool() && item->isVisible()) {
                ++v.inView;
                if (built) ++v.inViewBuilt;
            }
            if (item->property("nearViewport").toBool() && !built) ++v.nearMissing;
        }
        return v;
    }
    QQmlEngine engine;
    QQuickView view;
    QQuickItem* page = nullptr;
    int frames = 0;
};

// The page shows another grid (as after a tap on a room): from setting the grid on the
// page's model, its data ready, to the first frame, whose cells in view must be whole
// (their views built). Reported beside it: the time until the views near the viewport
// (half a screen above and below) are built between the following frames.
void GridPageFirstFrame(benchmark::State& state) {
    Scene scene;
    GridModel grid{WidgetEnvironment{&scene.ui, &scene.registry, nullptr, nullptr, nullptr, {}}};
    PageWindow page(&grid);
    if (!page.page || !bench::spinUntil([&] { return page.frames > 0; }, 5000)) {
        state.SkipWithError("the grid page did not render");
        return;
    }
    std::vector<double> first;
    std::vector<double> near;
    int inView = 0;
    for (auto _ : state) {
        grid.setGrid(QStringLiteral("none"));
        int before = page.frames;
        bench::spinUntil([&] { return page.frames > before && page.views().cells == 0; }, 2000);
        before = page.frames;
        QElapsedTimer timer;
        timer.start();
        grid.setGrid(QStringLiteral("G"));
        if (!bench::spinUntil([&] { return page.frames > before; }, 5000)) {
            state.SkipWithError("no frame after setting the grid");
            return;
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        const PageWindow::Views views = page.views();
        if (views.inView == 0 || views.inViewBuilt != views.inView) {
            std::fprintf(stderr, "first frame: %d of %d cells in view built\n", views.inViewBuilt, views.inView);
            state.SkipWithError("the first frame lacked cells in view");
            return;
        }
        inView = views.inView;
        if (!bench::spinUntil([&] { return page.views().nearMissing == 0; }, 5000)) {
            state.SkipWithError("the cell views near the viewport did not load");
            return;
        }
        near.push_back(timer.nsecsElapsed() / 1e6);
        first.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    std::sort(first.begin(), first.end());
    std::sort(near.begin(), near.end());
    state.counters["cells_in_view"] = inView;
    state.counters["p50_ms"] = first[first.size() / 2];
    state.counters["worst_ms"] = first.back();
    state.counters["near_views_p50_ms"] = near[near.size() / 2];
    std::printf("grid page of %d cells, %dx%d window: first frame (its %d cells in view whole) p50 %.1f ms, worst "
                "%.1f ms (target < 100 ms); views near the viewport built after p50 %.1f ms\n",
                kCells, kWindowSize.width(), kWindowSize.height(), inView, first[first.size() / 2], first.back(),
                near[near.size() / 2]);
}

void GridPageScrollOneScreen(benchmark::State& state) {
    Scene scene;
    GridModel grid{WidgetEnvironment{&scene.ui, &scene.registry, nullptr, nullptr, nullptr, {}}};
    grid.setGrid(QStringLiteral("G"));
    PageWindow page(&grid);
    if (!page.page || !bench::spinUntil([&] { return page.frames > 0; }, 5000)) {
        state.SkipWithError("the grid page did not render");
        return;
    }
    auto* flick = page.page->property("flickable").value<QQuickItem*>();
    double worst = 0;
    for (auto _ : state) {
        const double range = flick->property("contentHeight").toDouble() - flick->height();
        double next = flick->property("contentY").toDouble() + flick->height();
        if (next > range) next = 0;
        const int before = page.frames;
        QElapsedTimer timer;
        timer.start();
        flick->setProperty("contentY", next);
        if (!bench::spinUntil([&] { return page.frames > before; }, 2000)) {
            state.SkipWithError("no frame after scrolling");
            return;
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["worst_ms"] = worst;
}

}  // namespace

BENCHMARK(PackGrid)->Arg(200)->Arg(2000);
BENCHMARK(BuildGridCells)->Unit(benchmark::kMillisecond);
BENCHMARK(GridPageFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(GridPageScrollOneScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The windows of the benchmarks draw as the program's do.
    paceSoftwareFrames();
    registerViewModels();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
