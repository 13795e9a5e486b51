// Requests over the signaling WebSocket on loopback: a ConnectionNode against a minimal
// in-process server that answers every channelData request at once (same thread, so
// each figure includes the server's own parse and answer).
//
//   RoundTrip: one request and its answer; median and p99 per round trip as counters.
//   Pipelined: 10,000 requests sent back to back, then all answers awaited.
#include "core/Json.h"
#include "session/transport/ConnectionNode.h"
#include "support/BenchMain.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace veltra;

namespace {

// Answers {"channelData":{id,cmd,data}} with {"channelData":"{id,cmd+Response,data}"}.
class EchoServer {
public:
    // The server listens on loopback port 0, so the system picks a free port, and url() reads that
    // port back through serverPort().
    EchoServer() : m_server(QStringLiteral("bench"), QWebSocketServer::NonSecureMode) {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QWebSocketServer::newConnection, &m_server, [this] {
            // The loop drains every pending connection, because one newConnection signal can stand
            // for more than one waiting client.
            while (QWebSocket* socket = m_server.nextPendingConnection()) {
                // Parenting each socket to the server ties its lifetime to m_server, so it is
                // deleted with the server.
                socket->setParent(&m_server);
                QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                                 [socket](const QString& text) { answer(socket, text); });
                // Each client gets this serverConnected message first, before any request is
                // answered.
                socket->sendTextMessage(QStringLiteral(R"({"serverConnected":"true"})"));
            }
        });
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    // The answer keeps the id, adds "Response" to cmd (so "componentRead" comes back as
    // "componentReadResponse") and returns data as parsed JSON instead of the string it arrived
    // as. The whole message is then serialised again as a string under channelData. Nothing here
    // catches a throw from parse or at() on a malformed request.
    static void answer(QWebSocket* socket, const QString& text) {
        const json::value request = json::parse(text.toStdString());
        const json::object& envelope = request.at("channelData").as_object();
        const json::object message{{"id", envelope.at("id")},
                                   {"cmd", std::string(envelope.at("cmd").as_string()) + "Response"},
                                   {"data", json::parse(envelope.at("data").as_string())}};
        socket->sendTextMessage(
            QString::fromStdString(json::serialize(json::object{{"channelData", json::serialize(message)}})));
    }

    QWebSocketServer m_server;
};

// Unlike bench::spinUntil, this loop has no time limit and no wake timer: it blocks until some
// event arrives and returns only once done() is true.
template <typename Done>
void spinUntil(Done done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// server is declared before node, so it is built first and its url() is ready for the node.
// Members are destroyed in reverse order, so the node goes before the server.
struct Rig {
    EchoServer server;
    std::unique_ptr<ConnectionNode> node;
    // The constructor blocks until the connect task settles, whether it succeeded or failed, so
    // callers check wsConnected() afterwards.
    Rig() : node(std::make_unique<ConnectionNode>(server.url(), QStringLiteral("P"))) {
        auto task = node->connect();
        spinUntil([&] { return task.isSettled(); });
    }
};

const json::value kPayload = json::object{{"component", "01HQZ3V6R2W8C9K4M7N5P0T1XY"}};

void RoundTrip(benchmark::State& state) {
    Rig rig;
    if (!rig.node->wsConnected()) {
        state.SkipWithError("no connection");
        return;
    }
    // Reserving space up front means pushing a timing inside the timed loop seldom reallocates.
    std::vector<double> micros;
    micros.reserve(100000);
    for (auto _ : state) {
        // Each sample spans the send, the server's parse and answer on this same thread, and the
        // reply settling.
        const auto start = std::chrono::steady_clock::now();
        auto reply = rig.node->sendCommand("componentRead", kPayload);
        spinUntil([&] { return reply.isSettled(); });
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(reply.value().data());
    }
    // Sorting gives the order statistics. With 1000 samples the median is index 500 and p99 is
    // index min(999, 990) = 990.
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}
BENCHMARK(RoundTrip)->Unit(benchmark::kMicrosecond);

void Pipelined(benchmark::State& state) {
    Rig rig;
    if (!rig.node->wsConnected()) {
        state.SkipWithError("no connection");
        return;
    }
    // count comes from Arg(10000).
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The vector holds every request handle until all answers are in.
        std::vector<PCancelable<Reply>> replies;
        replies.reserve(count);
        for (int i = 0; i < count; ++i) replies.push_back(rig.node->sendCommand("componentRead", kPayload));
        // This waits on the node's count of pending requests rather than on each reply, so one
        // check covers all of them.
        spinUntil([&] { return rig.node->pendingRequestCount() == 0; });
        benchmark::DoNotOptimize(replies.back().value());
    }
    // Items are counted per request, so the reported rate is requests per second.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(Pipelined)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

VELTRA_QT_BENCHMARK_MAIN()
