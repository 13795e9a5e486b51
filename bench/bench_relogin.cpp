// The account logged in again after the simulated server restarts, on loopback.
//
//   ReloginAfterRestart/down_ms/relay: the server says it quits, closes its endpoints
//     (and leaves the relay) for down_ms, then listens again on the same port. The time
//     measured runs from the moment it accepts connections again until the account is
//     ready again (login, userData, interface check, componentReadAll). relay 0: the
//     account reaches the server directly at a typed address; relay 1: through the
//     simulated relay, which reports the server gone and back on the same socket.
//     Counters: loss_to_ready_ms, from the server's quit notice to ready.
//
// Wall time in real time: the pauses of the reconnection are what is measured.
#include "core/Config.h"
#include "core/events/EventBus.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/lifecycle/UserSession.h"
#include "sim/Simulator.h"
#include "sim/net/SignalingEndpoint.h"
#include "tests/services/support/WireLoginLoader.h"
#include "support/BenchMain.h"
#include "support/EventLoopWait.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

using namespace veltra;

namespace {

using bench::spinUntil;

struct ReloginRig {
    std::unique_ptr<sim::Simulator> simulator;
    EventBus bus;
    std::unique_ptr<Users> users;
    bool relay = false;

    explicit ReloginRig(bool overRelay) : relay(overRelay) {
        sim::SimulatorOptions options;
        options.localPort = 0;
        if (relay) options.relayPort = 0;
        simulator = std::make_unique<sim::Simulator>(std::move(options));
        simulator->start();
        if (relay)
            Config::overrideForTesting(json::object{{"wsCloudAddress", simulator->relay()->baseUrl().toStdString()}});
        users = std::make_unique<Users>(bus, DeviceIdentity{"01HZBENCHDEVICE00000000000", "Bench PC"});
        CandidateInput input;
        input.mdnsNetwork = false;
        input.cloudNetwork = relay;
        users->setCandidateInput(input);
        auto counters = std::make_shared<test::WireLoginLoader::Counters>();
        users->setLoginLoaderFactory([counters](User&) { return std::make_shared<test::WireLoginLoader>(counters); });
    }
    ~ReloginRig() {
        users.reset();
        simulator.reset();
        Config::resetForTesting();
    }

    User* login() {
        json::object record{{"qrCode", simulator->loginCode("admin")}};
        if (!relay) record["staticAddress"] = simulator->local()->baseUrl().toStdString();
        PCancelable<User*> registration = users->registerUser(record, true);
        if (!spinUntil([&] { return registration.isSettled(); }, 20000) || !registration.isResolved()) return nullptr;
        return registration.value();
    }
};

void ReloginAfterRestart(benchmark::State& state) {
    const std::int64_t downMs = state.range(0);
    ReloginRig rig(state.range(1) != 0);
    User* user = rig.login();
    if (!user) {
        state.SkipWithError("login failed");
        return;
    }
    double lossToReady = 0;
    for (auto _ : state) {
        state.PauseTiming();
        spinUntil([] { return false; }, 500);  // the background loads of the last login settle
        QElapsedTimer sinceLoss;
        bool back = false;
        const auto connection = QObject::connect(rig.simulator.get(), &sim::Simulator::restarted, [&] { back = true; });
        sinceLoss.start();
        rig.simulator->restart(downMs);
        const bool lost = spinUntil([&] { return !user->isReady(); }, 10000);
        const bool listening = spinUntil([&] { return back; }, 20000);
        QObject::disconnect(connection);
        if (!lost || !listening) {
            state.SkipWithError("the restart was not seen");
            break;
        }
        state.ResumeTiming();
        if (!spinUntil([&] { return user->isReady(); }, 30000)) {
            state.SkipWithError("no login after the restart");
            break;
        }
        lossToReady += static_cast<double>(sinceLoss.elapsed());
    }
    state.counters["loss_to_ready_ms"] =
        benchmark::Counter(lossToReady, benchmark::Counter::kAvgIterations);
}
BENCHMARK(ReloginAfterRestart)
    ->ArgNames({"down_ms", "relay"})
    ->Args({500, 0})
    ->Args({5000, 0})
    ->Args({500, 1})
    ->Args({5000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

VELTRA_QT_BENCHMARK_MAIN()
