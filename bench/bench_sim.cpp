// The simulated server under load.
//
//   SustainedEvents: the veltra-sim executable bursts 20,000 component events a second
//     for 10 s to one client (the client's own ConnectionNode, in this process) over a
//     loopback WebSocket. Counters: the rate the server achieved and the rate the client
//     received, events dropped for a slow reader, the server's CPU seconds for the burst,
//     and its resident memory before and after (after a 1 s warm-up burst), in KiB. The
//     benchmark's own CPU time is the client's.
//   ReadAll5000: the server's own time to answer componentReadAll for 5,000 components,
//     from the request's text as it arrives to the answer's text handed to the socket;
//     cold: every component changed since the last read.
#include "core/Json.h"
#include "session/protocol/Commands.h"
#include "session/protocol/WireJson.h"
#include "session/transport/ConnectionNode.h"
#include "sim/SimExecutable.h"
#include "support/ProcessStatus.h"
#include "sim/installation/Installation.h"
#include "sim/net/ServerEnvelope.h"
#include "sim/net/SignalingLink.h"
#include "sim/server/SimServer.h"
#include "support/BenchMain.h"
#include "support/EventLoopWait.h"
#include "support/SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <memory>

using namespace veltra;

namespace {

using bench::spinUntil;

qint64 residentKiB(qint64 pid) { return veltra::bench::statusKb("VmRSS", pid); }

// User and system CPU time of a process, in seconds.
double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name (which may hold spaces) start after the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return static_cast<double>(fields[11].toLongLong() + fields[12].toLongLong()) / 100.0;  // utime, stime: ticks
}

using bench::SimProcess;

void SustainedEvents(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    const std::int64_t durationMs = state.range(1);
    for (auto _ : state) {
        SimProcess sim;
        if (!sim.start()) {
            state.SkipWithError("veltra-sim did not start (build the veltra-sim target first)");
            return;
        }
        ConnectionNode node(sim.localBase(), QString::fromStdString(std::string(asView(sim.ready.at("project").as_string()))));
        auto connected = node.connect();
        spinUntil([&] { return connected.isSettled(); }, 10000);
        auto login = node.sendCommand(std::string(cmd::login),
                                      json::object{{"username", "admin"}, {"deviceId", "bench"}, {"deviceName", "bench"}});
        if (!spinUntil([&] { return login.isSettled(); }, 10000) || !login.isResolved()) {
            state.SkipWithError("login failed");
            return;
        }
        std::uint64_t received = 0;
        node.listenMessage("count", [&received](const Message& m) {
            if (m.cmd == cmd::componentEvent) ++received;
        });

        sim.burst(rate, 1000);  // warm-up: buffers and allocator reach their working size
        spinUntil([] { return false; }, 500);
        const qint64 rssBefore = residentKiB(sim.process.processId());
        const double cpuBefore = cpuSeconds(sim.process.processId());
        const std::uint64_t receivedBefore = received;

        QElapsedTimer wall;
        wall.start();
        if (!sim.burst(rate, durationMs)) {
            state.SkipWithError("burst failed");
            return;
        }
        // Let the client read what is still on its way.
        std::uint64_t last = 0;
        spinUntil([&] {
            const bool settled = received == last;
            last = received;
            return settled;
        }, 5000);
        const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
        const json::object status = sim.ask({{"op", "status"}}).at("status").as_object();
        const qint64 rssAfter = residentKiB(sim.process.processId());
        const double cpuAfter = cpuSeconds(sim.process.processId());

        state.counters["server_rate"] = status.at("burst").at("achievedRate").to_number<double>();
        state.counters["client_rate"] = static_cast<double>(received - receivedBefore) / seconds;
        state.counters["client_events"] = static_cast<double>(received - receivedBefore);
        state.counters["dropped"] = status.at("eventsDropped").to_number<double>();
        state.counters["rss_before_kib"] = static_cast<double>(rssBefore);
        state.counters["rss_after_kib"] = static_cast<double>(rssAfter);
        state.counters["rss_growth_kib"] = static_cast<double>(rssAfter - rssBefore);
        state.counters["server_cpu_s"] = cpuAfter - cpuBefore;
        node.disconnect();
    }
}
BENCHMARK(SustainedEvents)->Args({20000, 10000})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---------------------------------------------------------------- componentReadAll

// Keeps what the server hands to the socket.
struct CaptureLink final : sim::SignalingLink {
    std::size_t bytes = 0;
    bool sendText(std::string_view text) override {
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
        return true;
    }
    qint64 backlog() const override { return 0; }
};

std::shared_ptr<sim::Installation> largeInstallation(int count, json::array* ids) {
    static const char* kinds[] = {"switch", "dimmer", "shutter", "sensor", "thermostat"};
    json::array components;
    json::object nodes;
    json::array rooms;
    for (int i = 0; i < count; ++i) {
        const std::string id = "C" + std::to_string(100000 + i);
        const std::string kind = kinds[i % 5];
        json::value value = false;
        if (kind == "dimmer") value = json::object{{"switchValue", true}, {"sliderValue", i % 100}};
        if (kind == "shutter") value = json::object{{"positionSliderValue", i % 100}, {"slatSliderValue", 0}};
        if (kind == "sensor") value = 20.5;
        if (kind == "thermostat")
            value = json::object{{"powerSwitch", true}, {"temperatureSensor", 20.4}, {"temperatureSetpointHeating", 21}};
        components.push_back(json::object{{"id", id}, {"kind", kind}, {"name", "Component " + std::to_string(i)},
                                          {"value", value}, {"config", json::object{{"presets", json::array{}}}}});
        const std::string node = "N" + std::to_string(100000 + i);
        nodes[node] = json::object{{"id", node}, {"status", {{"componentId", id}}}};
        rooms.push_back(json::value(node));
        ids->push_back(json::value(id));
    }
    nodes["ambients"] = json::object{{"id", "ambients"}, {"children", std::move(rooms)}};
    json::object document{{"config", json::object{{"style", "classic"}}},
                          {"widgetNodes", std::move(nodes)},
                          {"assets", json::object{{"map", json::object{}}}}};
    json::object user{{"name", "bench"}, {"interfaceDocument", std::move(document)}};
    json::object installation{{"project", "bench-house"},
                              {"users", json::array{std::move(user)}},
                              {"components", std::move(components)}};
    return sim::Installation::fromJson(installation);
}

void ReadAll5000(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    json::array ids;
    auto installation = largeInstallation(count, &ids);
    sim::SimServer server(installation, 1);
    CaptureLink link;
    sim::SimSession* session = server.openSession(sim::SimSession::Origin::InProcess, &link);
    session->setLogin(sim::SimSession::State::LoggedIn, installation->user("bench"), "bench", "bench-device", "t");
    // The request as the client's WebSocket delivers it.
    const std::string text = json::serialize(json::object{
        {"channelData",
         {{"type", "json"}, {"id", "1"}, {"cmd", "componentReadAll"}, {"data", json::serialize(json::object{{"components", ids}})}}}});
    const bool cold = state.range(1) != 0;
    for (auto _ : state) {
        if (cold) {
            // Every component changed since the last read: no state text is cached.
            state.PauseTiming();
            for (const auto& c : server.components().all()) c->burstStep();
            state.ResumeTiming();
        }
        const json::value envelope = wire::parse(text);
        const auto request = sim::ServerEnvelope::decodeRequest(envelope.at("channelData"));
        server.handleMessage(*session, *request, TransportPath::Ws);
    }
    state.counters["answer_bytes"] = static_cast<double>(link.bytes);
    state.counters["components"] = count;
}
BENCHMARK(ReadAll5000)->ArgNames({"components", "cold"})->Args({5000, 0})->Args({5000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

VELTRA_QT_BENCHMARK_MAIN()
