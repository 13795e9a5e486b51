// The account login against the simulated server on loopback (WebSocket path), with
// the loading steps run as plain requests (tests/services/support/WireLoginLoader.h:
// userInterface download, one componentReadAll, serverInfo).
//
//   LoginToReady: registration with login until the account is ready, its 2,000
//     components read (behaviours awaited); wall time of the whole process, which also
//     runs the simulator, so the client's share is below the figure.
//   ReloginAfterRestart: the simulated server goes down for down_ms and comes back; the
//     time from its endpoints accepting again until the account is ready again.
//   IdleCpu: CPU seconds of the process over 20 s logged in with the heartbeat running
//     (the simulator's installation has only switches, which never change on their own),
//     as a percentage of one core.
#include "core/Config.h"
#include "core/events/EventBus.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/lifecycle/UserSession.h"
#include "sim/Simulator.h"
#include "sim/installation/Installation.h"
#include "sim/net/SignalingEndpoint.h"
#include "tests/services/support/WireLoginLoader.h"
#include "support/BenchMain.h"
#include "support/EventLoopWait.h"
#include "support/ProcessStatus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

using namespace veltra;

namespace {

using bench::spinUntil;

using bench::processCpuSeconds;

std::shared_ptr<sim::Installation> switchHouse(int count) {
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
    json::object installation{{"project", "bench-house"},
                              {"users", json::array{std::move(user)}},
                              {"components", std::move(components)}};
    return sim::Installation::fromJson(installation);
}

struct LoginRig {
    std::unique_ptr<sim::Simulator> simulator;
    EventBus bus;
    std::unique_ptr<Users> users;
    std::shared_ptr<test::WireLoginLoader::Counters> counters = std::make_shared<test::WireLoginLoader::Counters>();

    explicit LoginRig(int components) {
        sim::SimulatorOptions options;
        options.installation = switchHouse(components);
        options.localPort = 0;
        simulator = std::make_unique<sim::Simulator>(std::move(options));
        simulator->start();
        users = std::make_unique<Users>(bus, DeviceIdentity{"01HZBENCHDEVICE00000000000", "Bench PC"});
        CandidateInput input;
        input.mdnsNetwork = false;
        input.cloudNetwork = false;
        users->setCandidateInput(input);
        users->setLoginLoaderFactory([c = counters](User&) { return std::make_shared<test::WireLoginLoader>(c); });
    }
    ~LoginRig() {
        users.reset();
        simulator.reset();
    }
    json::object record() const {
        return json::object{{"qrCode", simulator->loginCode("bench")},
                            {"staticAddress", simulator->local()->baseUrl().toStdString()}};
    }
    // Registers with login and waits until ready; the account or nullptr.
    User* login() {
        PCancelable<User*> registration = users->registerUser(record(), true);
        if (!spinUntil([&] { return registration.isSettled(); }, 20000) || !registration.isResolved()) return nullptr;
        return registration.value();
    }
};

void LoginToReady(benchmark::State& state) {
    Config::overrideForTesting(json::object{{"asyncWidgetBehaviorsLoad", false}, {"asyncUserAdditionalDataLoad", false}});
    LoginRig rig(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        User* user = rig.login();
        if (!user || !user->isReady()) {
            state.SkipWithError("login failed");
            break;
        }
        state.PauseTiming();
        user->logout();
        rig.users->removeUserNode(user->id());
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["components"] = static_cast<double>(rig.counters->components);
    Config::resetForTesting();
}
BENCHMARK(LoginToReady)->ArgNames({"components"})->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void ReloginAfterRestart(benchmark::State& state) {
    LoginRig rig(2000);
    User* user = rig.login();
    if (!user) {
        state.SkipWithError("login failed");
        return;
    }
    const std::int64_t downMs = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        bool back = false;
        const auto connection = QObject::connect(rig.simulator.get(), &sim::Simulator::restarted, [&] { back = true; });
        rig.simulator->restart(downMs);
        spinUntil([&] { return !user->isReady(); }, 10000);
        spinUntil([&] { return back; }, 20000);
        QObject::disconnect(connection);
        state.ResumeTiming();
        if (!spinUntil([&] { return user->isReady(); }, 30000)) {
            state.SkipWithError("no login after the restart");
            break;
        }
    }
}
BENCHMARK(ReloginAfterRestart)->ArgNames({"down_ms"})->Arg(500)->Arg(2000)->Arg(5000)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void IdleCpu(benchmark::State& state) {
    LoginRig rig(2000);
    User* user = rig.login();
    if (!user) {
        state.SkipWithError("login failed");
        return;
    }
    spinUntil([] { return false; }, 2000);  // background loads settle
    double percent = 0;
    for (auto _ : state) {
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop idle;  // a blocking wait: spinning the loop would be the CPU measured
        QTimer::singleShot(20000, &idle, &QEventLoop::quit);
        idle.exec();
        percent = 100.0 * (processCpuSeconds() - cpuBefore) / (wall.elapsed() / 1000.0);
    }
    state.counters["cpu_percent"] = percent;
    state.counters["still_ready"] = user->isReady() ? 1 : 0;
}
BENCHMARK(IdleCpu)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

VELTRA_QT_BENCHMARK_MAIN()
