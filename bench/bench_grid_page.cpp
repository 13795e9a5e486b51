// Grid pages: packing the cells of a page, building the cells of a 200-cell grid, the
// first frame of a 200-cell page in an offscreen window (target: under 100 ms; the time
// until the cell views near the viewport have loaded is reported beside it) and the frame
// after scrolling one screen.
#include "bench/support/EventLoopWait.h"
#include "host/viewmodels/GridLayout.h"
#include "host/viewmodels/GridModel.h"
#include "host/viewmodels/RegisterViewModels.h"
#include "model/tree/UserInterface.h"
#include "tests/host/support/ViewFixtures.h"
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
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace veltra;
using veltra::test::BlankIcons;

namespace {

constexpr int kCells = 200;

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

// A grid of kCells switches and dimmers.
json::object document() {
    json::object nodes;
    json::array children;
    for (int i = 0; i < kCells; ++i) {
        const std::string id = "n" + std::to_string(i);
        children.emplace_back(id);
        nodes[id] = json::object{
            {"widgetConfig", {{"renderId", i % 3 == 0 ? "DimmerWidget" : "SwitchWidget"}, {"mode", "cell"}}},
            {"config", {{"label", "Light " + std::to_string(i)}, {"icon", "bulb"}}},
            {"status", {{"componentId", "C" + std::to_string(i)}}}};
    }
    nodes["ambients"] = json::object{{"children", json::array{"G"}}};
    nodes["G"] = json::object{{"config", {{"label", "All lights"}}},
                              {"gridConfig", {{"columns", 3}, {"childrenAspectRatio", {{"width", 1}, {"height", 1}}}}},
                              {"children", std::move(children)}};
    return {{"config", {{"version", "4.13.1"}}}, {"widgetNodes", std::move(nodes)}, {"assets", json::object()}};
}

struct Scene {
    Scene() {
        lighting::registerLightingWidgets(registry);
        ui.setServices(&services);
        ui.setBehaviourFactory(registry.behaviourFactory());
        ui.loadDocument(document(), DocumentSource::Cache);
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

struct PageWindow {
    explicit PageWindow(GridModel* grid) {
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.addImageProvider(QStringLiteral("assets"), new BlankIcons);
        engine.rootContext()->setContextProperty(QStringLiteral("benchGrid"), grid);
        component = std::make_unique<QQmlComponent>(&engine);
        component->setData("import QtQuick\nimport Veltra\n"
                           "Window { width: 900; height: 700; visible: true\n"
                           "  property alias page: page\n"
                           "  GridPage { id: page; anchors.fill: parent; grid: benchGrid } }\n",
                           QUrl(QStringLiteral("qrc:/Veltra/bench/GridPage.qml")));
    }
    // Every frame near the viewport has built its cell view.
    bool viewsReady() const {
        auto* page = root->property("page").value<QQuickItem*>();
        auto* flick = page ? page->property("flickable").value<QQuickItem*>() : nullptr;
        auto* content = flick ? flick->property("contentItem").value<QQuickItem*>() : nullptr;
        if (!content) return false;
        int cells = 0;
        for (QQuickItem* item : content->childItems()) {
            if (!item->objectName().startsWith(QLatin1String("cell:"))) continue;
            ++cells;
            if (item->property("nearViewport").toBool() && !item->property("cellItem").value<QObject*>()) return false;
        }
        return cells > 0;
    }
    bool create() {
        root.reset(component->create());
        window = qobject_cast<QQuickWindow*>(root.get());
        if (!window) return false;
        QObject::connect(window, &QQuickWindow::frameSwapped, [this] { ++frames; });
        return true;
    }
    QQmlEngine engine;
    std::unique_ptr<QQmlComponent> component;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;
    int frames = 0;
};

void GridPageFirstFrame(benchmark::State& state) {
    Scene scene;
    GridModel grid{WidgetEnvironment{&scene.ui, &scene.registry, nullptr, nullptr, nullptr, {}}};
    grid.setGrid(QStringLiteral("G"));
    double worst = 0;
    double viewsWorst = 0;
    for (auto _ : state) {
        PageWindow page(&grid);
        QElapsedTimer timer;
        timer.start();
        if (!page.create() || !bench::spinUntil([&] { return page.frames > 0; }, 5000)) {
            state.SkipWithError(qPrintable(page.component->errorString()));
            return;
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        // The cell views near the viewport load asynchronously after the first frame.
        if (!bench::spinUntil([&] { return page.viewsReady(); }, 5000)) {
            state.SkipWithError("the cell views did not load");
            return;
        }
        viewsWorst = std::max(viewsWorst, timer.nsecsElapsed() / 1e6);
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["worst_ms"] = worst;
    state.counters["views_ready_worst_ms"] = viewsWorst;
}

void GridPageScrollOneScreen(benchmark::State& state) {
    Scene scene;
    GridModel grid{WidgetEnvironment{&scene.ui, &scene.registry, nullptr, nullptr, nullptr, {}}};
    grid.setGrid(QStringLiteral("G"));
    PageWindow page(&grid);
    if (!page.create() || !bench::spinUntil([&] { return page.frames > 0; }, 5000)) {
        state.SkipWithError("the grid page did not render");
        return;
    }
    auto* flick = page.root->property("page").value<QQuickItem*>()->property("flickable").value<QQuickItem*>();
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
BENCHMARK(GridPageFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(GridPageScrollOneScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerViewModels();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
