// Reading an interface document into the live widget tree: time for a 5,000-node
// document, a re-login with the same document, and resident memory per node.
#include "model/tree/UserInterface.h"
#include "support/BenchMain.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <string>

using namespace veltra;

namespace {

json::object sampleDocument() {
    QFile f(QStringLiteral(VELTRA_SIM_DATA_DIR "/interfaces/house-classic.json"));
    f.open(QIODevice::ReadOnly);
    return json::parse(f.readAll().toStdString()).as_object();
}

// Replicates the sample's rooms (every node below `ambients`, with fresh node and
// component ids, as a larger installation would have) until the node map holds at
// least `target` records.
json::object largeDocument(std::size_t target) {
    json::object doc = sampleDocument();
    json::object& nodes = doc["widgetNodes"].as_object();
    const json::object original = nodes;
    json::array& rooms = nodes["ambients"].as_object()["children"].as_array();
    const json::array originalRooms = rooms;
    for (int copy = 1; nodes.size() < target; ++copy) {
        const std::string suffix = "_c" + std::to_string(copy);
        std::vector<std::string> pending;
        for (const auto& r : originalRooms) {
            pending.emplace_back(r.as_string());
            rooms.emplace_back(std::string(r.as_string()) + suffix);
        }
        while (!pending.empty() && nodes.size() < target) {
            std::string id = pending.back();
            pending.pop_back();
            json::object rec = original.at(id).as_object();
            rec["id"] = id + suffix;
            if (auto* c = rec.if_contains("children"); c && c->is_array()) {
                json::array renamed;
                for (const auto& child : c->as_array()) {
                    pending.emplace_back(child.as_string());
                    renamed.emplace_back(std::string(child.as_string()) + suffix);
                }
                rec["children"] = std::move(renamed);
            }
            if (auto* l = rec.if_contains("linkedNodeId"); l && l->is_string())
                *l = std::string(l->as_string()) + suffix;
            if (auto* st = rec.if_contains("status"); st && st->is_object())
                if (auto* c = st->as_object().if_contains("componentId"); c && c->is_string())
                    *c = std::string(c->as_string()) + suffix;
            nodes[id + suffix] = std::move(rec);
        }
    }
    return doc;
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

std::size_t heapInUse() {
    malloc_trim(0);
    return mallinfo2().uordblks;
}

// Measured first, in a fresh process (run it alone: --benchmark_filter=BM_TreeMemory),
// so freed memory of other runs does not hide the growth. The document is built before
// the "without" figures: the client keeps the received document anyway, and the load
// takes it over without copying it.
void BM_TreeMemory(benchmark::State& state) {
    for (auto _ : state) {
        const std::size_t heapStart = heapInUse();
        json::value doc = largeDocument(5000);
        const double records = static_cast<double>(doc.at("widgetNodes").as_object().size());
        auto ui = std::make_unique<UserInterface>();
        QCoreApplication::processEvents();
        const long rssWithout = residentKb();
        const std::size_t heapWithout = heapInUse();
        ui->loadDocument(std::move(doc), DocumentSource::Server);
        const long rssWith = residentKb();
        const std::size_t heapWith = heapInUse();
        std::size_t live = 0;
        for (const auto& [id, root] : ui->trees()) live += 1 + root->descendants().size();
        state.counters["records"] = records;
        state.counters["live_real_nodes"] = static_cast<double>(live);
        state.counters["rss_without_kb"] = static_cast<double>(rssWithout);
        state.counters["rss_with_kb"] = static_cast<double>(rssWith);
        state.counters["tree_rss_bytes_per_node"] = (rssWith - rssWithout) * 1024.0 / records;
        state.counters["tree_heap_bytes_per_node"] = static_cast<double>(heapWith - heapWithout) / records;
        state.counters["document_heap_bytes_per_node"] = static_cast<double>(heapWithout - heapStart) / records;
        ui.reset();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_TreeMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The received document (already a JSON value) to the live tree: parse into trees, fill
// defaults, build every node and behaviour.
void BM_ParseAndBuildTree(benchmark::State& state) {
    const json::value doc = largeDocument(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        json::value received = doc;
        auto ui = std::make_unique<UserInterface>();
        state.ResumeTiming();
        ui->loadDocument(std::move(received), DocumentSource::Server);
        benchmark::DoNotOptimize(ui->tree("ambients"));
        state.PauseTiming();
        ui.reset();
        QCoreApplication::processEvents();  // old trees go with deleteLater
        state.ResumeTiming();
    }
    state.counters["records"] = static_cast<double>(doc.at("widgetNodes").as_object().size());
}
BENCHMARK(BM_ParseAndBuildTree)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same from the JSON text of the answer (text parse included).
void BM_ParseTextAndBuildTree(benchmark::State& state) {
    const std::string text = json::serialize(largeDocument(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        auto ui = std::make_unique<UserInterface>();
        state.ResumeTiming();
        ui->loadDocument(json::parse(text), DocumentSource::Server);
        benchmark::DoNotOptimize(ui->tree("ambients"));
        state.PauseTiming();
        ui.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["text_mb"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ParseTextAndBuildTree)->Arg(5000)->Unit(benchmark::kMillisecond);

// The JSON text parse alone (the share of BM_ParseTextAndBuildTree that is not ours).
void BM_ParseTextOnly(benchmark::State& state) {
    const std::string text = json::serialize(largeDocument(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        json::value v = json::parse(text);
        benchmark::DoNotOptimize(v);
        state.PauseTiming();
        v = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ParseTextOnly)->Arg(5000)->Unit(benchmark::kMillisecond);

// A re-login whose document checksum is unchanged keeps the tree in memory.
void BM_ReloginUnchangedDocument(benchmark::State& state) {
    const json::value doc = largeDocument(5000);
    UserInterface ui;
    ui.loadDocument(doc, DocumentSource::Server, "checksum-1");
    for (auto _ : state) benchmark::DoNotOptimize(ui.loadDocument(doc, DocumentSource::Server, "checksum-1"));
}
BENCHMARK(BM_ReloginUnchangedDocument)->Unit(benchmark::kNanosecond);

}  // namespace

VELTRA_QT_BENCHMARK_MAIN()
