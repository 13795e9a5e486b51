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
//   ConnectClearCycles: resident memory and heap in use before and after 100 (and 300) connect/clear
//     cycles (rss_*_kb, heap_*_kb), after 30 warm-up cycles and once every closed peer has
//     released its allocations.
#include "../tests/session/support/webrtc/RelayTestServer.h"
#include "../tests/session/support/webrtc/TurnServer.h"
#include "core/Config.h"
#include "session/protocol/PacketChannel.h"
#include "session/transport/ConnectionNode.h"
#include "session/webrtc/GstDataChannel.h"
#include "session/webrtc/GstRuntime.h"
#include "session/webrtc/GstWebrtcConnector.h"
#include "session/webrtc/PeerConnection.h"
#include "support/ProcessStatus.h"
#include "support/BenchMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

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

// Runs the event loop until done() holds. The loop sleeps until something arrives (the
// GStreamer threads post their callbacks to it); the timer only bounds each sleep, so the
// waiting costs no CPU that both ends of the connection need.
template <typename Done>
bool spinUntil(Done done, int ms = 20000) {
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.start(5);
    while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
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
    // Objects released with deleteLater() go when control returns to the event loop; the
    // benchmark drives the loop with processEvents(), which never gets there.
    void clearPeer() {
        node->clearWebrtc();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void waitForClosedPeers() {
        spinUntil([] { return PeerConnection::closingCount() == 0; }, 15000);
    }
};

constexpr int kWarmUpCycles = 30;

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
                spinUntil([&] { return client->bufferedAmount() < 16 * 16384; });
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

struct Memory {
    qint64 rssKb;
    qint64 anonKb;  // resident memory that is not file pages (code, fonts)
    qint64 heapKb;  // bytes the allocator has handed out and not got back
};

Memory memoryNow() {
    Rig::waitForClosedPeers();
    // Freed memory that the allocator keeps is not counted.
    malloc_trim(0);
    return {bench::statusKb("VmRSS"), bench::statusKb("RssAnon"), qint64(mallinfo2().uordblks / 1024)};
}

void ConnectClearCycles(benchmark::State& state) {
    Rig rig;
    if (!rig.error.isEmpty()) return state.SkipWithError(qPrintable(rig.error));
    const int cycles = int(state.range(0));
    // Warm-up cycles first, so that what the libraries keep for reuse (GStreamer's thread
    // pools and slice magazines, the C library's thread-stack cache and per-thread arenas,
    // plugin loading, the DTLS certificate) is in the "before" figure.
    for (int i = 0; i < kWarmUpCycles; ++i) {
        if (!rig.connectPeer()) return state.SkipWithError("no peer");
        rig.clearPeer();
    }
    const Memory before = memoryNow();
    for (auto _ : state) {
        for (int i = 0; i < cycles; ++i) {
            if (!rig.connectPeer()) return state.SkipWithError("no peer");
            rig.clearPeer();
        }
    }
    const Memory after = memoryNow();
    state.counters["rss_before_kb"] = double(before.rssKb);
    state.counters["rss_after_kb"] = double(after.rssKb);
    state.counters["anon_before_kb"] = double(before.anonKb);
    state.counters["anon_after_kb"] = double(after.anonKb);
    state.counters["heap_before_kb"] = double(before.heapKb);
    state.counters["heap_after_kb"] = double(after.heapKb);
}
BENCHMARK(ConnectClearCycles)->Arg(100)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

VELTRA_QT_BENCHMARK_MAIN()
