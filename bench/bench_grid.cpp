// Grid pages under load, offscreen (software scene graph).
//
//   GridFirstFrame: a grid of 200 lighting cells of mixed types (switches, dimmers,
//     colour and white lights, all with their server values) in a 2600x1400 window:
//     time from setting the grid on its GridModel to the first frame swapped (target
//     under 100 ms); counter complete_ms: until every cell view has loaded (they load
//     asynchronously).
//   GridUnderEvents/0 and /1: the program (views, model, session: this process) logged in
//     to veltra-sim (its own process) and showing those 200 cells (3000x1600 window) while the server sends
//     1,000 component events a second for 10 s. /0: the simulator's own burst (each
//     component sends its value again); /1: every event changes the value (writes on the
//     device's side sent by this process through the control port every 5 ms, so
//     their small cost counts as the client's). Figures: per-frame render time (the
//     window's update request to frameSwapped: polish, sync, render) p50/p99 (target p99
//     under 16.7 ms), frame intervals p50/p99, frames, and the process's CPU time as a
//     share of one core (target under 40 %).
//   PeakMemoryHomePage: the built program as its own process, logged in to the sample
//     house on veltra-sim with its home grid shown (--route /route --screenshot):
//     VmHWM (target under 150 MB).
#include "app/VeltraExecutable.h"
#include "assets/manifest/ModelAssets.h"
#include "assets/user/AssetImageProvider.h"
#include "bench/support/EventLoopWait.h"
#include "bench/support/ProcessStatus.h"
#include "bench/support/SimProcess.h"
#include "core/Clock.h"
#include "host/PackagedFiles.h"
#include "host/PackagedUrlInterceptor.h"
#include "host/FramePacing.h"
#include "host/viewmodels/GridModel.h"
#include "host/viewmodels/RegisterViewModels.h"
#include "model/component/Behaviour.h"
#include "model/tree/UserInterface.h"
#include "model/tree/WidgetNode.h"
#include "tests/host/support/ProgramRig.h"
#include "tests/host/support/ViewFixtures.h"
#include "tests/widgets/support/FakeComponentServices.h"
#include "widgets/framework/DetailController.h"
#include "widgets/framework/PageNavigation.h"
#include "widgets/framework/PasswordGate.h"
#include "widgets/framework/WidgetTypeRegistry.h"
#include "widgets/lighting/LightingTypes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace veltra;
using veltra::test::BlankIcons;
using veltra::test::NoNavigation;

namespace {

using bench::spinUntil;

constexpr int kCells = 200;
constexpr int kColumns = 20;
// Cells are at least 8 rem wide (responsive columns), so 200 of them (20 columns, 10
// rows) need a large window; the program's shell (header, sidebar) takes some more.
constexpr QSize kWindowSize(2600, 1400);
constexpr QSize kProgramWindowSize(3000, 1600);
const char* const kRoom = "01HZBENCHR00M0000000000000";

// ------------------------------------------------------------------ the lighting house

struct LightKind {
    const char* kind;
    const char* renderId;
};
constexpr LightKind kKinds[] = {
    {"switch", "SwitchWidget"}, {"dimmer", "DimmerWidget"}, {"rgbLight", "RgbLightWidget"}, {"whiteLight", "WhiteLightWidget"}};

// A value of the component kind; n varies it.
json::value lightValue(std::string_view kind, int n) {
    const bool on = n % 2 == 0;
    if (kind == "switch") return on;
    if (kind == "dimmer") return json::object{{"switchValue", on}, {"sliderValue", (n * 7) % 101}};
    if (kind == "rgbLight")
        return json::object{{"switch", on},
                            {"light", {{"h", (n * 13) % 360}, {"s", 80}, {"v", 60}, {"w", 0}, {"t", 0}}},
                            {"sequenceRunning", nullptr}};
    return json::object{{"switch", on}, {"light", {{"w", (n * 7) % 101}, {"t", 3000}}}};
}

struct LightingHouse {
    json::array components;  // installation records {id, kind, name, value}
    json::object document;   // the interface document: one room grid of every light
    std::vector<std::string> componentIds;
    std::vector<std::string> kinds;
};

LightingHouse lightingHouse() {
    LightingHouse house;
    json::object nodes;
    json::array children;
    for (int i = 0; i < kCells; ++i) {
        const LightKind& kind = kKinds[i % std::size(kKinds)];
        char component[27];
        char node[27];
        std::snprintf(component, sizeof component, "01HZBENCHC0MP0NENT%08d", i);
        std::snprintf(node, sizeof node, "01HZBENCHN0DE00000%08d", i);
        const std::string label = std::string("Light ") + std::to_string(i + 1);
        house.components.push_back(
            json::object{{"id", component}, {"kind", kind.kind}, {"name", label}, {"value", lightValue(kind.kind, i)}});
        house.componentIds.emplace_back(component);
        house.kinds.emplace_back(kind.kind);
        nodes[node] = json::object{
            {"id", node},
            {"type", "Widget"},
            // Square tiles (a classic row would be a wide strip).
            {"widgetConfig", {{"renderId", kind.renderId}, {"mode", "cell"}, {"style", json::object{}}}},
            {"config",
             {{"label", label},
              {"icons",
               {{"DEFAULT", {{"id", "lighting-60"}, {"type", "svg"}}},
                {"1", {{"id", "lighting-on"}, {"type", "svg"}}}}},
              {"defaultIconStatus", "DEFAULT"}}},
            {"status", {{"componentId", component}, {"hidden", false}, {"password", ""}}}};
        children.push_back(json::value(node));
    }
    nodes[kRoom] = json::object{
        {"id", kRoom},
        {"type", "Widget"},
        {"widgetConfig", {{"renderId", "LinkedGridWidget"}, {"mode", nullptr}, {"style", json::object{}}}},
        {"config", {{"label", "All lights"}}},
        {"gridConfig", {{"type", "grid"}, {"columns", kColumns}, {"childrenAspectRatio", {{"width", 1}, {"height", 1}}}}},
        {"children", std::move(children)}};
    nodes["ambients"] = json::object{{"id", "ambients"}, {"type", "Widget"}, {"children", json::array{kRoom}}};
    house.document = json::object{{"config", {{"style", "classic"}, {"version", "4.13.1"}}},
                                  {"widgetNodes", std::move(nodes)},
                                  {"assets", json::object{}}};
    return house;
}

// ------------------------------------------------------------------ frame figures

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// Render time of each frame (the window's update request to frameSwapped) and the time
// between frames. Offscreen, Qt Quick renders on this thread on an update request.
class FrameTimes : public QObject {
public:
    explicit FrameTimes(QQuickWindow* window) : m_window(window) {
        window->installEventFilter(this);
        m_connection = connect(window, &QQuickWindow::frameSwapped, this, [this] {
            const std::int64_t now = m_clock.nsecsElapsed();
            ++frames;
            if (!m_recording) return;
            if (m_requestedAt >= 0) renderMs.push_back(double(now - m_requestedAt) / 1e6);
            if (m_lastSwap >= 0) intervalMs.push_back(double(now - m_lastSwap) / 1e6);
            m_requestedAt = -1;
            m_lastSwap = now;
        }, Qt::DirectConnection);
        m_clock.start();
    }
    ~FrameTimes() override {
        disconnect(m_connection);
        if (m_window) m_window->removeEventFilter(this);
    }
    void record() {
        renderMs.clear();
        intervalMs.clear();
        m_lastSwap = -1;
        m_requestedAt = -1;
        m_recording = true;
    }
    void stop() { m_recording = false; }

    int frames = 0;
    std::vector<double> renderMs;
    std::vector<double> intervalMs;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::UpdateRequest && m_requestedAt < 0)
            m_requestedAt = m_clock.nsecsElapsed();
        return false;
    }

private:
    QPointer<QQuickWindow> m_window;
    QElapsedTimer m_clock;
    std::int64_t m_requestedAt = -1;
    std::int64_t m_lastSwap = -1;
    bool m_recording = false;
    QMetaObject::Connection m_connection;
};

// Cell frames ("cell:…") below item, and how many have their cell view loaded and lie
// inside the window.
struct CellCount {
    int frames = 0;         // cell frames in the item tree
    int loadedVisible = 0;  // with their cell view loaded, inside the window
};

void countCells(QQuickItem* item, const QSizeF& window, CellCount& count) {
    if (item->objectName().startsWith(QLatin1String("cell:")) && item->isVisible()) {
        ++count.frames;
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (qvariant_cast<QObject*>(item->property("cellItem")) && QRectF(QPointF(0, 0), window).contains(box))
            ++count.loadedVisible;
        return;
    }
    for (QQuickItem* child : item->childItems()) countCells(child, window, count);
}

CellCount cellCount(QQuickWindow* window) {
    CellCount count;
    if (window && window->contentItem()) countCells(window->contentItem(), window->size(), count);
    return count;
}

int loadedVisibleCells(QQuickWindow* window) { return cellCount(window).loadedVisible; }

// ------------------------------------------------------------------ GridFirstFrame

// The grid page alone, over an interface whose components have their server values.
struct GridScene {
    test::FakeComponentServices services;
    WidgetTypeRegistry registry;
    UserInterface ui;
    NoNavigation navigation;
    DetailController detail{&navigation};
    PasswordGate passwords{&ui};
    GridModel grid{WidgetEnvironment{&ui, &registry, &navigation, &detail, &passwords, {}}};
    PackagedFiles files;
    std::unique_ptr<PackagedUrlInterceptor> interceptor;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<FrameTimes> frames;

    bool build() {
        lighting::registerLightingWidgets(registry);
        ui.setServices(&services);
        ui.setBehaviourFactory(registry.behaviourFactory());
        const LightingHouse house = lightingHouse();
        ui.loadDocument(house.document, DocumentSource::Cache);
        for (const json::value& c : house.components) {
            StateRecord state;
            state.value = c.at("value");
            state.timestamp = veltra::clock().nowMs();
            if (Behaviour* behaviour = ui.getWidgetBehaviorByComponentId(asView(c.at("id").as_string())))
                behaviour->writeData(state, false, true);
        }
        registerViewModels();
        interceptor = std::make_unique<PackagedUrlInterceptor>(files);
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->addUrlInterceptor(interceptor.get());
        auto manifest = std::make_shared<ModelAssets>();
        manifest->init();
        engine->addImageProvider(QStringLiteral("assets"), new AssetImageProvider(std::move(manifest)));
        engine->rootContext()->setContextProperty(QStringLiteral("benchGrid"), &grid);
        QQmlComponent component(engine.get());
        component.setData(QStringLiteral("import QtQuick\nimport Veltra\n"
                                         "Window { width: %1; height: %2; visible: true\n"
                                         "  GridPage { anchors.fill: parent; grid: benchGrid } }\n")
                              .arg(kWindowSize.width())
                              .arg(kWindowSize.height())
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/Veltra/bench/GridFirstFrame.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!window) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return false;
        }
        // As the program's QQuickView does: asynchronous views are built between frames.
        engine->setIncubationController(window->incubationController());
        frames = std::make_unique<FrameTimes>(window.get());
        return spinUntil([this] { return frames->frames > 0; }, 5000);
    }
};

void GridFirstFrame(benchmark::State& state) {
    GridScene scene;
    if (!scene.build()) {
        state.SkipWithError("the grid page did not render");
        return;
    }
    double worst = 0;
    double completeWorst = 0;
    std::vector<double> complete;
    std::vector<double> setGrid;  // the setGrid call alone: cells, view models, delegates
    for (auto _ : state) {
        // An empty page first, so the measured frame is the one that builds the cells.
        scene.grid.setGrid(QStringLiteral("no-such-grid"));
        int before = scene.frames->frames;
        spinUntil([&] { return scene.frames->frames > before && loadedVisibleCells(scene.window.get()) == 0; }, 2000);
        before = scene.frames->frames;
        QElapsedTimer timer;
        timer.start();
        scene.grid.setGrid(QString::fromLatin1(kRoom));
        setGrid.push_back(timer.nsecsElapsed() / 1e6);
        if (!spinUntil([&] { return scene.frames->frames > before; }, 5000)) {
            state.SkipWithError("no frame after setting the grid");
            return;
        }
        const double first = timer.nsecsElapsed() / 1e6;
        if (!spinUntil([&] { return loadedVisibleCells(scene.window.get()) >= kCells; }, 10000)) {
            const CellCount count = cellCount(scene.window.get());
            std::fprintf(stderr, "cell frames %d, loaded and inside the window %d\n", count.frames, count.loadedVisible);
            state.SkipWithError("not every cell view loaded");
            return;
        }
        complete.push_back(timer.nsecsElapsed() / 1e6);
        completeWorst = std::max(completeWorst, complete.back());
        worst = std::max(worst, first);
        state.SetIterationTime(first / 1000);
    }
    state.counters["worst_ms"] = worst;
    state.counters["complete_p50_ms"] = percentile(complete, 0.5);
    state.counters["complete_worst_ms"] = completeWorst;
    state.counters["set_grid_p50_ms"] = percentile(setGrid, 0.5);
    std::printf("grid: first frame of %d cells: worst %.1f ms (target < 100 ms), of which the setGrid call p50 %.1f ms; "
                "all cell views loaded: p50 %.1f ms, worst %.1f ms\n",
                kCells, worst, percentile(setGrid, 0.5), percentile(complete, 0.5), completeWorst);
}

// ------------------------------------------------------------------ GridUnderEvents

// Device-side changes through the control port, `rate` a second in batches every 5 ms,
// each a new value of its component.
class ChangeDriver : public QObject {
public:
    ChangeDriver(bench::SimProcess& sim, const LightingHouse& house, double rate)
        : m_sim(sim), m_house(house), m_rate(rate) {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start() {
        m_clock.start();
        m_timer.start(5);
    }
    void stop() { m_timer.stop(); }
    int sent = 0;
    QByteArray refusal;

private:
    void tick() {
        QByteArray batch;
        // What is due by now, so a late tick catches up.
        const int due = int(m_rate * double(m_clock.elapsed()) / 1000.0) - sent;
        for (int i = 0; i < due; ++i) {
            const std::size_t at = std::size_t(sent) % m_house.componentIds.size();
            const json::object op{{"op", "write"},
                                  {"component", m_house.componentIds[at]},
                                  {"value", lightValue(m_house.kinds[at], sent / int(m_house.componentIds.size()) + 1 +
                                                                              int(at))}};
            batch += QByteArray::fromStdString(json::serialize(op)) + '\n';
            ++sent;
        }
        m_sim.control.write(batch);
        // Answers are {"ok":true}; the last refusal is kept for the report.
        for (const QByteArray& line : m_sim.control.readAll().split('\n'))
            if (line.contains("\"ok\":false")) refusal = line;
    }

    bench::SimProcess& m_sim;
    const LightingHouse& m_house;
    double m_rate;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

void GridUnderEvents(benchmark::State& state) {
    const bool changing = state.range(0) == 1;
    constexpr double kRate = 1000;
    constexpr int kDurationMs = 10'000;
    for (auto _ : state) {
        QTemporaryDir dir;
        const LightingHouse house = lightingHouse();
        const json::object installation{
            {"project", "bench-lights"},
            {"users", json::array{json::object{{"name", "bench"}, {"label", "Bench"}, {"interfaceDocument", house.document}}}},
            {"components", house.components}};
        QFile file(dir.filePath(QStringLiteral("installation.json")));
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the installation file");
            return;
        }
        file.write(QByteArray::fromStdString(json::serialize(installation)));
        file.close();
        bench::SimProcess sim;
        if (!sim.start({QStringLiteral("--installation"), file.fileName(), QStringLiteral("--no-webrtc")})) {
            state.SkipWithError("veltra-sim did not start (build the veltra-sim target first)");
            return;
        }

        test::ProgramRig program;
        LaunchOptions launch;
        launch.qrCode = sim.loginCode("bench");
        launch.serverAddress = sim.localBase();
        launch.temporarySession = true;
        if (!program.launch(launch)) {
            state.SkipWithError("no main window");
            return;
        }
        program.window->resize(kProgramWindowSize);
        if (!spinUntil([&] { return program.loggedIn(); }, 20000)) {
            state.SkipWithError("the program did not log in");
            return;
        }
        program.router().navigate(QStringLiteral("/route/") + QString::fromLatin1(kRoom));
        spinUntil([&] { return loadedVisibleCells(program.window) >= kCells; }, 20000);
        const int visible = loadedVisibleCells(program.window);
        if (visible < kCells) {
            QQuickItem* last = program.item(QStringLiteral("cell:01HZBENCHN0DE00000%1").arg(kCells - 1, 8, 10, QLatin1Char('0')));
            const QRectF box = last ? last->mapRectToScene(QRectF(0, 0, last->width(), last->height())) : QRectF();
            std::fprintf(stderr, "cell frames %d, loaded and inside the %dx%d window %d; the last cell at %.0f,%.0f %.0fx%.0f\n",
                         cellCount(program.window).frames, program.window->width(), program.window->height(), visible,
                         box.x(), box.y(), box.width(), box.height());
        }
        if (visible == 0) {
            state.SkipWithError("the cells were not drawn");
            return;
        }

        // The server's events sent so far; the answers to the change driver's writes
        // may still be arriving before the status.
        const auto eventsSent = [&sim] {
            sim.control.write(QByteArray::fromStdString(json::serialize(json::object{{"op", "status"}})) + '\n');
            double sent = -1;
            spinUntil([&] {
                while (sim.control.canReadLine()) {
                    const json::value answer = parseJsonOrNull(sim.control.readLine().trimmed().toStdString());
                    const json::value* status = answer.is_object() ? answer.as_object().if_contains("status") : nullptr;
                    if (status && status->is_object() && status->as_object().contains("eventsSent"))
                        sent = status->as_object().at("eventsSent").to_number<double>();
                }
                return sent >= 0;
            }, 10000);
            return sent;
        };
        const double sentBefore = eventsSent();
        FrameTimes frames(program.window);
        ChangeDriver driver(sim, house, kRate);
        frames.record();
        const double cpuBefore = bench::processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        if (changing) {
            driver.start();
        } else if (sim.ask({{"op", "burst"},
                            {"rate", kRate},
                            {"durationMs", kDurationMs},
                            {"components", json::value_from(house.componentIds)}})["ok"] != json::value(true)) {
            state.SkipWithError("the burst was refused");
            return;
        }
        spinUntil([&] { return wall.elapsed() >= kDurationMs; }, kDurationMs + 1000);
        driver.stop();
        if (!driver.refusal.isEmpty()) std::fprintf(stderr, "a change was refused: %s\n", driver.refusal.constData());
        const double seconds = wall.nsecsElapsed() / 1e9;
        const double cpu = bench::processCpuSeconds() - cpuBefore;
        frames.stop();
        const double sent = eventsSent() - sentBefore;

        const double cpuShare = 100.0 * cpu / seconds;
        const double renderP50 = percentile(frames.renderMs, 0.5);
        const double renderP99 = percentile(frames.renderMs, 0.99);
        const double intervalP50 = percentile(frames.intervalMs, 0.5);
        const double intervalP99 = percentile(frames.intervalMs, 0.99);
        state.counters["visible_cells"] = visible;
        state.counters["frames"] = double(frames.renderMs.size());
        state.counters["render_p50_ms"] = renderP50;
        state.counters["render_p99_ms"] = renderP99;
        state.counters["interval_p50_ms"] = intervalP50;
        state.counters["interval_p99_ms"] = intervalP99;
        state.counters["cpu_pct_one_core"] = cpuShare;
        state.counters["server_events_per_s"] = sent / seconds;
        std::printf("grid under %s events (%.0f/s sent for %.1f s, %d visible cells): render p50 %.2f ms, p99 %.2f ms "
                    "(target p99 < 16.7 ms); frame interval p50 %.2f ms, p99 %.2f ms; %zu frames; client CPU %.1f %% "
                    "of one core (target < 40 %%)%s\n",
                    changing ? "changing" : "repeated", sent / seconds, seconds, visible, renderP50, renderP99, intervalP50,
                    intervalP99, frames.renderMs.size(), cpuShare, changing ? ", including the change driver" : "");
    }
}

// ------------------------------------------------------------------ PeakMemoryHomePage

void PeakMemoryHomePage(benchmark::State& state) {
    for (auto _ : state) {
        bench::SimProcess sim;
        // With its WebRTC peer, as a user runs it.
        if (!sim.start()) {
            state.SkipWithError("veltra-sim did not start (build the veltra-sim target first)");
            return;
        }
        QTemporaryDir dir;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VELTRA_EXECUTABLE_PATH),
                      {QStringLiteral("--tmp"), QStringLiteral("--qr"), sim.loginCode("admin"), QStringLiteral("--server"),
                       sim.localBase(), QStringLiteral("--route"), QStringLiteral("/route"),
                       QStringLiteral("--screenshot"), dir.filePath(QStringLiteral("home.png"))});
        if (!program.waitForStarted(10000)) {
            state.SkipWithError("the program did not start");
            return;
        }
        const qint64 pid = program.processId();
        qint64 peakKiB = -1;
        qint64 shownKiB = -1;
        QElapsedTimer timer;
        timer.start();
        while (program.state() != QProcess::NotRunning && timer.elapsed() < 60'000) {
            peakKiB = std::max(peakKiB, bench::statusKb("VmHWM", pid));
            // The screenshot's path is printed once the home page is shown, just before the end.
            if (shownKiB < 0 && program.canReadLine()) shownKiB = peakKiB;
            program.waitForFinished(10);
        }
        if (program.state() != QProcess::NotRunning || shownKiB < 0) {
            program.kill();
            program.waitForFinished();
            std::fprintf(stderr, "%s\n", program.readAllStandardError().right(3000).constData());
            state.SkipWithError("the program did not show the home page");
            return;
        }
        // The page was shown and measured; a failing exit is a fault of its own.
        if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
            std::fprintf(stderr, "warning: the program did not end cleanly after the screenshot (exit %d, %s)\n",
                         program.exitCode(), program.exitStatus() == QProcess::CrashExit ? "crashed" : "normal exit");
        state.counters["VmHWM_MiB"] = peakKiB / 1024.0;
        state.counters["VmHWM_shown_MiB"] = shownKiB / 1024.0;
        state.counters["startup_to_shown_s"] = timer.elapsed() / 1000.0;
        std::printf("program logged in with the home page shown: peak resident memory (VmHWM) %.1f MiB "
                    "(%.1f MiB when the page was shown; target < 150 MB)\n",
                    peakKiB / 1024.0, shownKiB / 1024.0);
    }
}

}  // namespace

BENCHMARK(GridFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(GridUnderEvents)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(PeakMemoryHomePage)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The windows of the benchmarks draw as the program's do.
    paceSoftwareFrames();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
