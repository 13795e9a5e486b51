// The measurements behind the core's JSON representation (docs/json.md): parse and
// compact serialisation of a ~5 MB interface-like document, and member lookup in an
// object of 5,000 members, for Boost.JSON, QJsonDocument and nlohmann::ordered_json.
// Throughput counters are decimal MB/s of JSON text.
#include "core/Json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace veltra;

namespace {

constexpr std::size_t kTargetBytes = 5'000'000;
constexpr int kLookupMembers = 5000;
// Above 2^53: a double-based reader would round it.
constexpr std::int64_t kLargeInteger = 9'007'199'254'740'993;

// ULID-like ids: 26 characters of Crockford base 32.
std::string fakeUlid(std::mt19937_64& rng) {
    // Only the first 8 alphabet entries are used for the first character, as a ULID's leading
    // character is limited so that 26 characters hold 128 bits; the other 25 characters draw from
    // all 32.
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    std::string id(26, '0');
    id[0] = kAlphabet[rng() % 8];
    for (std::size_t i = 1; i < id.size(); ++i) id[i] = kAlphabet[rng() % 32];
    return id;
}

json::object widgetNode(std::mt19937_64& rng, int index, const std::string& id, const std::string& parentId) {
    static constexpr const char* kTypes[] = {"DimmerWidget", "SwitchWidget", "ShutterWidget", "SetPointWidget",
                                             "InfoWidget",   "ScenarioWidget", "LinkedGridWidget"};
    json::array children;
    // Each node gets index % 4 child ids (0 to 3), so child lists of several lengths appear across
    // the document.
    for (int c = 0; c < index % 4; ++c) children.emplace_back(fakeUlid(rng));
    return json::object{
        {"id", id},
        {"kind", "widget"},
        {"parentId", parentId},
        {"label", "Living room light " + std::to_string(index)},
        {"type", kTypes[index % 7]},
        {"order", index},
        {"timestamp", kLargeInteger + index},
        {"value", static_cast<double>(rng() % 10000) / 100.0},
        {"enabled", index % 3 != 0},
        {"status", {{"componentId", fakeUlid(rng)}, {"readonly", false}, {"hidden", nullptr}}},
        {"widgetConfig",
         {{"icon",
           {{"id", "mdi-lightbulb"},
            {"color", {{"R", 255}, {"G", index % 256}, {"B", 12}, {"A", 0.85}, {"enabled", true}}},
            {"type", "bundle"}}},
          {"style", {{"fontSize", 14}, {"textAlign", "center"}}}}},
        {"size", {{"w", 1 + index % 2}, {"h", 1}}},
        {"children", std::move(children)},
    };
}

// An interface document: config plus a flat map of widget nodes, as the server sends it.
const std::string& documentText() {
    // Built once on first use (a function-local static) and then shared by all parse and serialise
    // benchmarks and by reportProperties; the fixed seed gives the same text on every run.
    static const std::string text = [] {
        std::mt19937_64 rng(42);
        json::object nodes;
        std::string parent = fakeUlid(rng);
        std::size_t bytes = 0;
        // Generation stops once the estimated size reaches kTargetBytes, so the final text is
        // slightly above 5,000,000 bytes plus the small config object.
        for (int i = 0; bytes < kTargetBytes; ++i) {
            const std::string id = fakeUlid(rng);
            json::object node = widgetNode(rng, i, id, parent);
            // The estimate adds, for each member of "widgetNodes", its serialised node, its key,
            // and 4 bytes: the two quotes around the key, the colon and the separating comma.
            bytes += json::serialize(node).size() + id.size() + 4;
            nodes.emplace(id, std::move(node));
            // The parent moves on every 20 nodes: node 0 hangs under the initial random id, nodes
            // 1 to 20 under node 0, and nodes 21 to 40 under node 20.
            if (i % 20 == 0) parent = id;
        }
        json::object document{{"config", {{"version", "3.1.0"}, {"checksum", "a1b2c3"}, {"style", "classic"}}},
                               {"widgetNodes", std::move(nodes)}};
        return json::serialize(document);
    }();
    return text;
}

std::vector<std::string> lookupKeys() {
    std::vector<std::string> keys;
    // Because 7919 is odd and not a multiple of 5, i * 7919 % 100000 gives distinct values for all
    // i below 100000, so the 5,000 keys are unique; for example, i = 1 gives "member7919" and i =
    // 13 gives 102947 % 100000, which is "member2947".
    for (int i = 0; i < kLookupMembers; ++i) keys.push_back("member" + std::to_string(i * 7919 % 100000));
    return keys;
}

// Keys in a fixed shuffled order, so every library looks up the same sequence.
std::vector<std::string> shuffledKeys() {
    std::vector<std::string> keys = lookupKeys();
    // The fixed seed gives the same permutation on every run, so the lookup order does not follow
    // insertion order.
    std::shuffle(keys.begin(), keys.end(), std::mt19937_64(7));
    return keys;
}

void setThroughput(benchmark::State& state, std::size_t bytes) {
    // With kIsIterationInvariantRate the reported value is bytes / 1e6 multiplied by the iteration
    // count and divided by elapsed time, which is decimal MB per second.
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// Parses the document once per iteration. With freeTimed the time includes freeing the
// tree (the whole cost of a document that is read and later dropped); without it,
// freeing happens while the timer is paused.
template <typename Parse>
void parseLoop(benchmark::State& state, std::size_t bytes, bool freeTimed, Parse parse) {
    for (auto _ : state) {
        // The tree is held through a unique_ptr so that reset() frees it at a chosen point, inside
        // or outside the timed region.
        auto tree = parse();
        benchmark::DoNotOptimize(tree);
        if (freeTimed) {
            tree.reset();
        } else {
            state.PauseTiming();
            tree.reset();
            state.ResumeTiming();
        }
    }
    setThroughput(state, bytes);
}

void BM_Parse_BoostJson(benchmark::State& state, bool freeTimed) {
    const std::string& text = documentText();
    parseLoop(state, text.size(), freeTimed, [&] { return std::make_unique<json::value>(json::parse(text)); });
}

// All nodes in one arena that is released at once: the fastest form for a document
// that is read, kept whole and dropped whole.
void BM_Parse_BoostJsonArena(benchmark::State& state, bool freeTimed) {
    const std::string& text = documentText();
    struct ArenaTree {
        explicit ArenaTree(const std::string& text) : value(json::parse(text, &arena)) {}
        // The arena must be declared before value: members are constructed in declaration order,
        // so the arena exists when the parse allocates from it, and value is destroyed before the
        // arena that holds its memory.
        json::monotonic_resource arena;
        json::value value;
    };
    parseLoop(state, text.size(), freeTimed, [&] { return std::make_unique<ArenaTree>(text); });
}

void BM_Parse_QJsonDocument(benchmark::State& state, bool freeTimed) {
    // The copy into a QByteArray is made before the loop, so conversion from std::string is not
    // timed and Qt parses the same bytes the other libraries do.
    const QByteArray text = QByteArray::fromStdString(documentText());
    parseLoop(state, static_cast<std::size_t>(text.size()), freeTimed,
              [&] { return std::make_unique<QJsonDocument>(QJsonDocument::fromJson(text)); });
}

void BM_Parse_NlohmannOrdered(benchmark::State& state, bool freeTimed) {
    const std::string& text = documentText();
    parseLoop(state, text.size(), freeTimed,
              [&] { return std::make_unique<nlohmann::ordered_json>(nlohmann::ordered_json::parse(text)); });
}

void BM_Serialize_BoostJson(benchmark::State& state) {
    // The tree is parsed once before the loop, so only serialisation is timed; size keeps the last
    // output length for the throughput counter.
    const json::value v = json::parse(documentText());
    std::size_t size = 0;
    for (auto _ : state) {
        std::string out = json::serialize(v);
        size = out.size();
        benchmark::DoNotOptimize(out);
    }
    setThroughput(state, size);
}

void BM_Serialize_QJsonDocument(benchmark::State& state) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(documentText()));
    std::size_t size = 0;
    for (auto _ : state) {
        QByteArray out = doc.toJson(QJsonDocument::Compact);
        size = static_cast<std::size_t>(out.size());
        benchmark::DoNotOptimize(out);
    }
    setThroughput(state, size);
}

void BM_Serialize_NlohmannOrdered(benchmark::State& state) {
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(documentText());
    std::size_t size = 0;
    for (auto _ : state) {
        std::string out = j.dump();
        size = out.size();
        benchmark::DoNotOptimize(out);
    }
    setThroughput(state, size);
}

void BM_Lookup5000_BoostJson(benchmark::State& state) {
    json::object object;
    // Every key is distinct, so no emplace meets an existing member and the object ends with
    // exactly kLookupMembers entries.
    for (const std::string& key : lookupKeys()) object.emplace(key, 1);
    const std::vector<std::string> keys = shuffledKeys();
    std::size_t i = 0;
    for (auto _ : state) {
        // The index wraps around the shuffled keys, and every key is present, so each lookup is a
        // hit; the modulo step is part of the timed work.
        auto it = object.find(keys[i++ % keys.size()]);
        benchmark::DoNotOptimize(it);
    }
    // One lookup per iteration, so the items counter reports lookups per second.
    state.SetItemsProcessed(state.iterations());
}

void BM_Lookup5000_QJsonObject(benchmark::State& state) {
    QJsonObject object;
    // Keys are converted to QString before the timed loop, so only the lookup itself is measured.
    for (const std::string& key : lookupKeys()) object.insert(QString::fromStdString(key), 1);
    std::vector<QString> keys;
    for (const std::string& key : shuffledKeys()) keys.push_back(QString::fromStdString(key));
    std::size_t i = 0;
    for (auto _ : state) {
        auto it = object.constFind(keys[i++ % keys.size()]);
        benchmark::DoNotOptimize(it);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Lookup5000_NlohmannOrdered(benchmark::State& state) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const std::string& key : lookupKeys()) object[key] = 1;
    const std::vector<std::string> keys = shuffledKeys();
    std::size_t i = 0;
    for (auto _ : state) {
        auto it = object.find(keys[i++ % keys.size()]);
        benchmark::DoNotOptimize(it);
    }
    state.SetItemsProcessed(state.iterations());
}

// The properties that decide between the libraries besides speed, printed once.
void reportProperties() {
    // "zeta" comes before "alpha" in the source text, so each library's compact output shows
    // whether it keeps the input order of keys.
    const std::string text = R"({"zeta":1,"alpha":)" + std::to_string(kLargeInteger) + "}";

    const json::value boost = json::parse(text);
    const QJsonObject qt = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    const nlohmann::ordered_json nl = nlohmann::ordered_json::parse(text);

    std::fprintf(stderr, "document: %zu bytes, %zu widget nodes\n", documentText().size(),
                 json::parse(documentText()).at("widgetNodes").as_object().size());
    std::fprintf(stderr, "Boost.JSON:    order %s, 2^53+1 %s\n", json::serialize(boost).c_str(),
                 boost.at("alpha").as_int64() == kLargeInteger ? "exact" : "rounded");
    std::fprintf(stderr, "QJsonDocument: order %s, 2^53+1 %s\n",
                 QJsonDocument(qt).toJson(QJsonDocument::Compact).constData(),
                 qt.value(QStringLiteral("alpha")).toInteger() == kLargeInteger ? "exact" : "rounded");
    std::fprintf(stderr, "ordered_json:  order %s, 2^53+1 %s\n", nl.dump().c_str(),
                 nl.at("alpha").get<std::int64_t>() == kLargeInteger ? "exact" : "rounded");
}

}  // namespace

// BENCHMARK_CAPTURE passes the trailing argument as freeTimed and appends the given label to the
// benchmark name, so each parser is listed twice.
BENCHMARK_CAPTURE(BM_Parse_BoostJson, parse, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse_BoostJson, parse_and_free, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse_BoostJsonArena, parse, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse_BoostJsonArena, parse_and_free, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse_QJsonDocument, parse, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse_QJsonDocument, parse_and_free, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse_NlohmannOrdered, parse, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse_NlohmannOrdered, parse_and_free, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Serialize_BoostJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Serialize_QJsonDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Serialize_NlohmannOrdered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lookup5000_BoostJson);
BENCHMARK(BM_Lookup5000_QJsonObject);
BENCHMARK(BM_Lookup5000_NlohmannOrdered);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Unknown arguments end the program before the document is built or any property is printed.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The properties are printed to stderr before the benchmarks run, so the benchmark report on
    // stdout stays separate.
    reportProperties();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
