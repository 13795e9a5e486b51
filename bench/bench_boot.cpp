// Login to ready through the boot model with the production login loader, against
// veltra-sim in its own process on loopback (WebSocket path), 2,000 components.
//
//   RestoredLoginToReady: a start on saved state (the account remembered, its
//     interface saved under the checksum the server still announces): from Model::init
//     until the account is ready with every component read (behaviours and additional
//     data awaited). Wall time, and the client's own CPU time (cpu_ms) — the server
//     runs in another process.
#include "core/Config.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/boot/Model.h"
#include "services/login/AccountContent.h"
#include "services/persistence/ModelPersistence.h"
#include "sim/SimExecutable.h"
#include "tests/services/support/BootRig.h"
#include "support/EventLoopWait.h"
#include "support/ProcessStatus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <fstream>

using namespace veltra;

namespace {

using bench::spinUntil;

using bench::processCpuSeconds;

// Builds the installation the simulator starts with: count switch components, C100000 to C101999
// for 2,000, each with a node N… bound to it by componentId, all listed as children of "ambients";
// even-numbered switches start on, and the empty assets map leaves nothing to download.
json::object switchHouse(int count) {
    json::array components;
    json::object nodes;
    json::array rooms;
    for (int i = 0; i < count; ++i) {
        const std::string id = "C" + std::to_string(100000 + i);
        components.push_back(json::object{{"id", id}, {"kind", "switch"}, {"name", "Switch " + std::to_string(i)},
                                          {"value", i % 2 == 0}});
        const std::string node = "N" + std::to_string(100000 + i);
        nodes[node] = json::object{{"id", node}, {"status", {{"componentId", id}}}};
        rooms.push_back(json::value(node));
    }
    nodes["ambients"] = json::object{{"id", "ambients"}, {"children", std::move(rooms)}};
    json::object document{{"config", json::object{{"style", "classic"}, {"version", "3.0.0"}}},
                          {"widgetNodes", std::move(nodes)},
                          {"assets", json::object{{"map", json::object{}}}}};
    json::object user{{"name", "bench"}, {"label", "Bench"}, {"interfaceDocument", std::move(document)}};
    return json::object{{"project", "bench-house"},
                        {"users", json::array{std::move(user)}},
                        {"components", std::move(components)}};
}

// veltra-sim in its own process.
struct SimProcess {
    // Holds the installation file; QTemporaryDir deletes it when the SimProcess is destroyed.
    QTemporaryDir dir;
    QProcess process;
    QString address;
    QString code;

    // Port 0 lets the simulator choose its own port, which is then read from its ready line; false
    // when it ended, printed no line within 20 s, or printed no ready line.
    bool start(int components) {
        const QString file = dir.filePath(QStringLiteral("installation.json"));
        std::ofstream(file.toStdString()) << json::serialize(switchHouse(components));
        process.start(QStringLiteral(VELTRA_SIM_EXECUTABLE_PATH),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--installation"), file,
                       QStringLiteral("--no-webrtc"), QStringLiteral("--quiet")});
        QByteArray out;
        if (!spinUntil([&] {
                out += process.readAllStandardOutput();
                return out.contains("\n") || process.state() == QProcess::NotRunning;
            }, 20000))
            return false;
        const qsizetype at = out.indexOf("VELTRA-SIM READY ");
        if (at < 0) return false;
        // Only the first line from the marker is kept; its JSON starts at the first '{' and
        // carries "local" and, for the first user, the "qr" login code.
        const QByteArray line = out.mid(at).split('\n').front();
        const json::value ready = json::parse(line.mid(line.indexOf('{')).toStdString());
        // The account's address is the server's, without the project path.
        const QUrl local(QString::fromStdString(std::string(ready.at("local").as_string())));
        // RemovePath keeps only the scheme, host and port.
        address = local.adjusted(QUrl::RemovePath).toString();
        code = QString::fromStdString(std::string(ready.at("users").as_array().at(0).at("qr").as_string()));
        return true;
    }
    ~SimProcess() {
        // Terminate, then wait up to 3 s, so the simulator ends with the benchmark.
        process.terminate();
        process.waitForFinished(3000);
    }
};

// Every model gets new store objects over the same BootStores members, so what the first model
// flushes is what later models read; with no qr or server the model has only that saved state to
// log in with.
std::unique_ptr<Model> makeModel(test::BootStores& stores, const QString& qr = {}, const QString& server = {}) {
    ModelOptions options;
    options.qrCode = qr;
    options.serverAddress = server;
    options.persistentStore = std::make_unique<test::SharedStore>(stores.persistent);
    options.temporaryStore = std::make_unique<test::SharedStore>(stores.temporary);
    options.secretStore = std::make_unique<test::SharedSecrets>(stores.secrets);
    options.flushOnQuit = false;
    options.installLogger = false;
    return std::make_unique<Model>(std::move(options));
}

bool readyAccount(Model& model) { return model.users().activeUser() && model.users().activeUser()->isReady(); }

void RestoredLoginToReady(benchmark::State& state) {
    // Reset again on every exit below so later benchmarks see the normal configuration.
    Config::overrideForTesting(json::object{{"asyncWidgetBehaviorsLoad", false}, {"asyncUserAdditionalDataLoad", false}});
    SimProcess sim;
    if (!sim.start(static_cast<int>(state.range(0)))) {
        state.SkipWithError("veltra-sim did not start");
        Config::resetForTesting();
        return;
    }
    test::BootStores stores;
    {
        // The first start downloads and saves the interface.
        auto first = makeModel(stores, sim.code, sim.address);
        first->init();
        if (!spinUntil([&] { return readyAccount(*first); }, 30000)) {
            state.SkipWithError("first login failed");
            Config::resetForTesting();
            return;
        }
        // Flushed while the model still exists, before the block's end destroys it, so the timed
        // models find the interface saved.
        first->persistence().flushAll();
    }
    double cpu = 0;
    std::size_t behaviours = 0;
    for (auto _ : state) {
        // Model construction and the CPU reading stay outside the timed region; only init until
        // ready is measured.
        state.PauseTiming();
        auto model = makeModel(stores);
        const double cpuBefore = processCpuSeconds();
        state.ResumeTiming();
        model->init();
        const bool ready = spinUntil([&] { return readyAccount(*model); }, 30000);
        state.PauseTiming();
        cpu += processCpuSeconds() - cpuBefore;
        AccountContent* content = ready ? model->accountContent(model->users().activeUser()->id()) : nullptr;
        // A login that succeeded from a freshly downloaded interface would time the wrong path, so
        // the run stops with an error.
        if (!content || content->ui().document().source() != DocumentSource::Cache) {
            state.SkipWithError(ready ? "the saved interface was not used" : "login failed");
            break;
        }
        behaviours = content->ui().getWidgetBehaviors().size();
        // The model is destroyed and pending events are run while timing is paused, so teardown
        // does not count toward the next iteration.
        model.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // cpu is summed over iterations and kAvgIterations divides by their count: 15 iterations using
    // 3 s of CPU report 200 cpu_ms.
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
    state.counters["behaviours"] = static_cast<double>(behaviours);
    Config::resetForTesting();
}
// Real time, since the work is spread over the event loop and the simulator runs in another
// process; 15 fixed iterations.
BENCHMARK(RestoredLoginToReady)
    ->ArgNames({"components"})
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
