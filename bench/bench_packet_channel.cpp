// Throughput of the data-channel envelope: splitting a message into packets, handing
// them through an in-memory channel (text as UTF-8, as on a real channel) and putting
// them together at the far end.
#include "session/protocol/PacketChannel.h"
#include "session/transport/MemoryDataChannel.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace veltra;

namespace {

// 4 MiB, which is 4,194,304 bytes; this is both the binary payload size and the size target for
// the JSON payload.
constexpr qsizetype kPayloadBytes = 4 * 1024 * 1024;

// Two PacketChannels joined through a pair of in-memory ends, with counters of the messages that
// reach each side.
struct Link {
    Link() {
        std::tie(clientEnd, serverEnd) =
            MemoryDataChannel::createPair(QStringLiteral("data"), MemoryDataChannel::Delivery::Immediate, &owner);
        client = std::make_unique<PacketChannel>(clientEnd);
        server = std::make_unique<PacketChannel>(serverEnd);
        server->setRole(ChannelRole::Server);
        QObject::connect(client.get(), &PacketChannel::messageReceived, [this](const Message&) { ++atClient; });
        QObject::connect(server.get(), &PacketChannel::messageReceived, [this](const Message&) { ++atServer; });
        clientEnd->open();
    }
    // owner is declared first, so it is destroyed last, after both PacketChannels that use the
    // ends created with it.
    QObject owner;
    MemoryDataChannel* clientEnd = nullptr;
    MemoryDataChannel* serverEnd = nullptr;
    std::unique_ptr<PacketChannel> client;
    std::unique_ptr<PacketChannel> server;
    std::int64_t atClient = 0;
    std::int64_t atServer = 0;
};

QByteArray binaryPayload() {
    QByteArray bytes(kPayloadBytes, Qt::Uninitialized);
    // The bytes vary with position and wrap modulo 256: index 0 gives 7 and index 1 gives 138.
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 131 + 7);
    return bytes;
}

// A component history: a list of records, about 4 MB of JSON text.
json::value jsonPayload() {
    json::array rows;
    // Starts at 2 for the array brackets, and each row adds its text plus one separator, so the
    // estimate runs one comma high; rows are added until it reaches kPayloadBytes.
    std::size_t size = 2;
    for (int i = 0; size < std::size_t(kPayloadBytes); ++i) {
        json::object row{{"ts", "2024-03-01T12:00:" + std::to_string(i % 60) + ".000Z"},
                         {"value", i * 0.25},
                         {"component", "c" + std::to_string(i % 97)},
                         {"label", "Küche Deckenlicht"}};
        size += json::serialize(row).size() + 1;
        rows.push_back(std::move(row));
    }
    return rows;
}

void BM_SplitBinary(benchmark::State& state) {
    const Payload payload = Payload::fromBytes(binaryPayload());
    // Only the splitting into packets is timed here, with no channel involved.
    for (auto _ : state) benchmark::DoNotOptimize(PacketChannel::split("1", "storageSetBinary", payload));
    state.SetBytesProcessed(state.iterations() * kPayloadBytes);
}
BENCHMARK(BM_SplitBinary)->Unit(benchmark::kMillisecond);

void BM_BinaryClientToServer(benchmark::State& state) {
    Link link;
    const Payload payload = Payload::fromBytes(binaryPayload());
    for (auto _ : state) link.client->send("1", "storageSetBinary", payload);
    // Any shortfall in messages received marks the run as failed instead of reporting a
    // throughput.
    if (link.atServer != state.iterations()) state.SkipWithError("messages lost");
    state.SetBytesProcessed(state.iterations() * kPayloadBytes);
}
BENCHMARK(BM_BinaryClientToServer)->Unit(benchmark::kMillisecond);

void BM_BinaryServerToClient(benchmark::State& state) {
    Link link;
    Message message;
    message.id = "1";
    message.cmd = "assetReadResponse";
    message.bytes = binaryPayload();
    // This is the reverse direction, which goes from a whole Message through sendServerMessage to
    // the client's messageReceived.
    for (auto _ : state) link.server->sendServerMessage(message);
    if (link.atClient != state.iterations()) state.SkipWithError("messages lost");
    state.SetBytesProcessed(state.iterations() * kPayloadBytes);
}
BENCHMARK(BM_BinaryServerToClient)->Unit(benchmark::kMillisecond);

void BM_SplitJson(benchmark::State& state) {
    const Payload payload(jsonPayload());
    // Throughput counts the compact JSON text of the payload, not the bytes of the packets sent.
    const auto bytes = std::int64_t(json::serialize(payload.json).size());
    for (auto _ : state) benchmark::DoNotOptimize(PacketChannel::split("1", "storageSetString", payload));
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_SplitJson)->Unit(benchmark::kMillisecond);

void BM_JsonClientToServer(benchmark::State& state) {
    Link link;
    const Payload payload(jsonPayload());
    const auto bytes = std::int64_t(json::serialize(payload.json).size());
    for (auto _ : state) link.client->send("1", "storageSetString", payload);
    if (link.atServer != state.iterations()) state.SkipWithError("messages lost");
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_JsonClientToServer)->Unit(benchmark::kMillisecond);

void BM_JsonServerToClient(benchmark::State& state) {
    Link link;
    Message message;
    message.id = "1";
    message.cmd = "componentHistoryReadResponse";
    message.data = jsonPayload();
    const auto bytes = std::int64_t(json::serialize(message.data).size());
    for (auto _ : state) link.server->sendServerMessage(message);
    if (link.atClient != state.iterations()) state.SkipWithError("messages lost");
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_JsonServerToClient)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
