// Cost of logging: a call that the level filter drops, and a recorded entry with a
// 1 KB value including its share of the batched in-memory write.
#include "core/log/Log.h"
#include "core/log/Logs.h"
#include "support/BenchMain.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace veltra;

namespace {

// About 1 KB of compact JSON: a component record with a nested state and a list.
json::value kilobyteValue() {
    json::object state;
    for (int i = 0; i < 8; ++i) state["channel" + std::to_string(i)] = json::object{{"value", i * 12.5}, {"unit", "%"}};
    json::array history;
    for (int i = 0; i < 12; ++i) history.push_back(json::object{{"t", 1'700'000'000'000LL + i}, {"v", i}});
    json::object record{{"id", "01HF8Y7K2M3N4P5Q6R7S8T9V0W"},
                        {"name", "Living room ceiling light, left"},
                        {"type", "DimmerWidget"},
                        {"state", std::move(state)},
                        {"history", std::move(history)},
                        {"note", std::string(220, 'n')}};
    return record;
}

struct InstalledLogger {
    explicit InstalledLogger(bool console) : logs(Logs::Options{console, false}) {
        logs.setConsoleSink([](LogLvl, std::string_view line, std::string_view) { benchmark::DoNotOptimize(line.data()); });
        logs.releaseBootLogs();  // detailed logs off: WARNING and above are recorded
        Log::setLogger(&logs);
    }
    ~InstalledLogger() { Log::setLogger(nullptr); }
    Logs logs;
};

void BM_FilteredOutWithValueFunction(benchmark::State& state) {
    InstalledLogger installed(true);
    const json::value value = kilobyteValue();
    for (auto _ : state) {
        const bool recorded = Log::debug("bench:quiet", [&] { return value; });
        benchmark::DoNotOptimize(recorded);
    }
}
BENCHMARK(BM_FilteredOutWithValueFunction);

// Entries are written by the 0 ms flush that the logger schedules on the event loop;
// processing events every 64 entries lets that flush run as it would in the application.
void BM_RecordedEntry1KB(benchmark::State& state) {
    InstalledLogger installed(state.range(0) != 0);
    const json::value value = kilobyteValue();
    std::int64_t n = 0;
    for (auto _ : state) {
        Log::warn("bench:entry", value);
        if (++n % 64 == 0) QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    installed.logs.flush();
    state.counters["valueBytes"] = static_cast<double>(toJsonText(value).size());
    state.counters["logLines"] = static_cast<double>(installed.logs.lines().size());
}
BENCHMARK(BM_RecordedEntry1KB)->Arg(0)->Arg(1)->ArgName("console");

}  // namespace

VELTRA_QT_BENCHMARK_MAIN()
