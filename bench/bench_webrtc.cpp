// The WebRTC path of a connection candidate, relay-only through a coturn TURN server on
// loopback (TCP), against an in-process relay whose server end is a ServerPeer (so each
// figure includes both ends' work on the same two cores).
//
//   ChannelOpen: signaling up → main channel open (connectWebrtc until webrtcConnected);
//     median_ms counter, target < 600 ms.
//   Throughput: 16 KiB binary requests sent without waiting for answers until the server
//     has them all; Mbit_s counter (payload bits), target ≥ 100 Mbit/s. RawThroughput does
//     the same with bare 16 KiB channel messages, for reference.
//   RoundTrips: 1,000 requests of 1 KiB, each awaited before the next; total_ms counter,
//     target < 1000 ms.
//   ConnectClearCycles: RSS before and after 100 connect/clear cycles (rss_before_kb,
//     rss_after_kb), after every closed peer has released its allocations.
#include "../tests/session/support/webrtc/RelayTestServer.h"
#include "../tests/session/support/webrtc/TurnServer.h"
#include "core/Config.h"
#include "session/protocol/PacketChannel.h"
#include "session/transport/ConnectionNode.h"
#include "session/webrtc/GstDataChannel.h"
#include "session/webrtc/GstRuntime.h"
#include "session/webrtc/GstWebrtcConnector.h"
#include "session/webrtc/PeerConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace veltra;
using veltra::test::RelayTestServer;
using veltra::test::TurnServer;

namespace {

template <typename Done>
bool spinUntil(Done done, int ms = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

qint64 rssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// TURN, relay and a node with its signaling socket open.
struct Rig {
    TurnServer turn;
    std::unique_ptr<RelayTestServer> relay;
    std::unique_ptr<ConnectionNode> node;
    QString error;

    Rig() {
        if (!ensureGstWebrtc(&error)) return;
        if (!TurnServer::available() || !turn.start({})) {
            error = QStringLiteral("coturn is not available");
            return;
        }
        const std::string url = turn.url(QStringLiteral("tcp")).toStdString();
        const json::object credentials{{"username", turn.options().user.toStdString()},
                                       {"credential", turn.options().password.toStdString()}};
        Config::overrideForTesting(json::object{{"remoteServerBaseAddresses", json::array{url}},
                                                {"remoteServerIceConfig", credentials}});
        ServerPeer::Options server;
        json::object entry = credentials;
        entry["urls"] = json::array{url};
        server.iceServers = json::array{entry};
        server.iceTransportPolicy = QStringLiteral("relay");
        relay = std::make_unique<RelayTestServer>(server);
        node = std::make_unique<ConnectionNode>(relay->url(), QStringLiteral("P"));
        GstWebrtcOptions options;
        options.iceTransportPolicy = QStringLiteral("relay");
        node->setWebrtcConnector(std::make_shared<GstWebrtcConnector>(options));
        auto signaling = node->connect();
        if (!spinUntil([&] { return signaling.isSettled(); }) || !node->wsConnected()) error = QStringLiteral("no signaling");
    }
    ~Rig() {
        node.reset();
        relay.reset();
        waitForClosedPeers();
        Config::resetForTesting();
    }

    bool connectPeer() {
        node->connectWebrtc();
        return spinUntil([&] { return node->webrtcConnected(); });
    }
    // Closed peers finish releasing their ICE agents in the background (about 2 s).
    void clearPeer() { node->clearWebrtc(); }
    static void waitForClosedPeers() {
        spinUntil([] { return PeerConnection::closingCount() == 0; }, 15000);
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void ChannelOpen(benchmark::State& state) {
    Rig rig;
    if (!rig.error.isEmpty()) return state.SkipWithError(qPrintable(rig.error));
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!rig.connectPeer()) return state.SkipWithError("the main channel did not open");
        const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000);
        rig.clearPeer();
    }
    state.counters["median_ms"] = median(ms);
    state.counters["first_ms"] = ms.empty() ? 0 : ms.front();
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}
BENCHMARK(ChannelOpen)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void Throughput(benchmark::State& state) {
    Rig rig;
    if (!rig.error.isEmpty() || !rig.connectPeer()) return state.SkipWithError("no peer");
    rig.relay->setAnswerOnDataChannel(false);
    const int count = int(state.range(0));
    const QByteArray message(16384, 'b');
    std::size_t received = 0;
    double seconds = 0;
    for (auto _ : state) {
        received += std::size_t(count);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) rig.node->sendCommand("blob", Payload::fromBytes(message), true);
        if (!spinUntil([&] { return rig.relay->rtcRequests().size() >= received; }, 60000))
            return state.SkipWithError("not every message arrived");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * count * message.size());
    state.counters["Mbit_s"] = double(state.iterations()) * count * message.size() * 8 / seconds / 1e6;
}
BENCHMARK(Throughput)->Arg(640)->Iterations(5)->Unit(benchmark::kMillisecond);

void RawThroughput(benchmark::State& state) {
    Rig rig;
    if (!rig.error.isEmpty() || !rig.connectPeer()) return state.SkipWithError("no peer");
    DataChannel* client = rig.node->mainChannel()->channel();
    const int count = int(state.range(0));
    const QByteArray message(16384, 'r');
    // The server's main channel: count what arrives there, bypassing its packet channel.
    DataChannel* server = nullptr;
    for (QObject* child : rig.relay->peer()->connection()->children())
        if (auto* ch = qobject_cast<GstDataChannel*>(child); ch && ch->label() == QLatin1String("data")) server = ch;
    if (!server) return state.SkipWithError("no server channel");
    qint64 arrived = 0;
    QObject::connect(server, &DataChannel::binaryReceived, [&arrived](const QByteArray& b) { arrived += b.size(); });
    double seconds = 0;
    qint64 expected = 0;
    for (auto _ : state) {
        expected += qint64(count) * message.size();
        const auto start = std::chrono::steady_clock::now();
        int sent = 0;
        // Keep a bounded amount in the channel's buffer, as PacketChannel does.
        while (sent < count) {
            if (client->bufferedAmount() < 16 * 16384) {
                client->sendBinary(message);
                ++sent;
            } else {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
        }
        if (!spinUntil([&] { return arrived >= expected; }, 60000)) return state.SkipWithError("not every message arrived");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["Mbit_s"] = double(expected) * 8 / seconds / 1e6;
}
BENCHMARK(RawThroughput)->Arg(640)->Iterations(5)->Unit(benchmark::kMillisecond);

void RoundTrips(benchmark::State& state) {
    Rig rig;
    if (!rig.error.isEmpty() || !rig.connectPeer()) return state.SkipWithError("no peer");
    const json::object payload{{"text", std::string(1024, 'k')}};
    const int count = int(state.range(0));
    std::vector<double> totals;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            auto reply = rig.node->sendCommand("componentRead", payload);
            if (!spinUntil([&] { return reply.isSettled(); }) || !reply.isResolved())
                return state.SkipWithError("a request failed");
        }
        const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        totals.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000);
    }
    state.counters["total_ms"] = median(totals);
    state.counters["per_trip_us"] = median(totals) * 1000 / count;
}
BENCHMARK(RoundTrips)->Arg(1000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void ConnectClearCycles(benchmark::State& state) {
    Rig rig;
    if (!rig.error.isEmpty()) return state.SkipWithError(qPrintable(rig.error));
    const int cycles = int(state.range(0));
    // One cycle first so that one-time costs (DTLS certificate, plugin loading) are in
    // the "before" figure.
    if (!rig.connectPeer()) return state.SkipWithError("no peer");
    rig.clearPeer();
    Rig::waitForClosedPeers();
    malloc_trim(0);
    const qint64 before = rssKb();
    for (auto _ : state) {
        for (int i = 0; i < cycles; ++i) {
            if (!rig.connectPeer()) return state.SkipWithError("no peer");
            rig.clearPeer();
        }
    }
    Rig::waitForClosedPeers();
    // Freed memory that the allocator keeps is not counted.
    malloc_trim(0);
    state.counters["rss_before_kb"] = double(before);
    state.counters["rss_after_kb"] = double(rssKb());
}
BENCHMARK(ConnectClearCycles)->Arg(100)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
