// The component store under load, without any user interface:
// - component events: parse of the event text, routing by component id, record update
//   and fan-out to the two behaviours bound to each component (items/s = events/s);
// - the initial read of 5,000 components: parse of the componentReadAll answer and of
//   each state text, applied to every behaviour (one iteration = one whole answer).
#include "core/Clock.h"
#include "core/events/EventHub.h"
#include "model/component/Behaviour.h"
#include "services/data/ComponentService.h"
#include "services/data/LoginDataLoader.h"
#include "services/data/NodeEventRouter.h"
#include "services/data/SessionContext.h"
#include "session/protocol/Commands.h"
#include "session/transport/ConnectionNode.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace veltra;

namespace {

// A session whose node never connects: requests are not needed, only routing.
class BenchContext : public SessionContext {
public:
    BenchContext() : node(QStringLiteral("ws://127.0.0.1:1/"), QStringLiteral("bench")) {}
    // The SessionContext interface is const here but hands out a mutable node, hence the cast.
    ConnectionNode* activeNode() const override { return const_cast<ConnectionNode*>(&node); }
    std::string projectId() const override { return "bench"; }
    std::string userName() const override { return "admin"; }
    std::string interfaceId() const override { return {}; }
    bool isDemo() const override { return false; }
    const json::object& serverFeatures() const override { return features; }
    void setServerFeatures(json::object f) override { features = std::move(f); }
    EventHub& events() override { return hub; }
    void showErrorNotice(const std::string&, const std::string&, const std::string&) override {}
    void recordActivity(const json::object&) override {}

    ConnectionNode node;
    json::object features;
    EventHub hub;
};

// The 100000 offset keeps ids the same length for i below 900000: componentId(0) is
// "01HCOMPONENT100000XXXX".
std::string componentId(int i) { return "01HCOMPONENT" + std::to_string(100000 + i) + "XXXX"; }

void BM_ComponentEvents(benchmark::State& state) {
    // The virtual clock stays in place for the whole benchmark, so the timestamps the store reads
    // do not depend on wall time.
    ScopedVirtualClock vc;
    BenchContext context;
    NodeEventRouter router(context);
    ComponentService components(context, router);
    constexpr int kComponents = 200;
    std::vector<std::unique_ptr<Behaviour>> behaviours;
    for (int i = 0; i < kComponents; ++i)
        for (int k = 0; k < 2; ++k) {
            // Each behaviour is initialised before any event is handled, so both behaviours of a
            // component are already bound to it.
            behaviours.push_back(std::make_unique<Behaviour>(BehaviourContext{&components, nullptr},
                                                             json::object{{"componentId", componentId(i)}}));
            behaviours.back()->init();
        }
    // 800 texts, four per component, serialised in advance so iterations pay for parsing, not
    // building; iteration n sends texts[n % 800], whose component is n % 200, with values that
    // change from one text to the next.
    std::vector<std::string> texts;
    for (int i = 0; i < kComponents * 4; ++i) {
        json::object event{{"component", componentId(i % kComponents)},
                           {"type", "value"},
                           {"timestamp", "2026-03-01T10:00:00.000Z"},
                           {"value", {{"on", (i % 2) == 0}, {"level", i % 100}, {"color", {{"h", i % 360}, {"s", 80}}}}}};
        texts.push_back(json::serialize(event));
    }
    std::size_t n = 0;
    for (auto _ : state) {
        Message m;
        m.cmd = std::string(cmd::componentEvent);
        // Each iteration builds the message and parses the text itself, so parsing counts in the
        // figure.
        m.data = json::parse(texts[n++ % texts.size()]);
        components.handleMessage(m);
    }
    // Reading one behaviour's value after the loop keeps the updates from counting as unused work.
    benchmark::DoNotOptimize(behaviours.front()->value());
    // One iteration handles one event, so items processed per second equals events per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComponentEvents);

void BM_ReadAll5000(benchmark::State& state) {
    ScopedVirtualClock vc;
    constexpr int kComponents = 5000;
    std::vector<std::unique_ptr<Behaviour>> owned;
    std::vector<Behaviour*> behaviours;
    json::object answer;
    for (int i = 0; i < kComponents; ++i) {
        // These behaviours get an empty BehaviourContext: only applying values is measured here.
        owned.push_back(std::make_unique<Behaviour>(BehaviourContext{}, json::object{{"componentId", componentId(i)}}));
        behaviours.push_back(owned.back().get());
        json::object s{{"component", componentId(i)},
                       {"type", "value"},
                       {"timestamp", "2026-03-01T10:00:00.000Z"},
                       {"value", {{"on", true}, {"level", i % 100}}},
                       {"config", {{"min", 0}, {"max", 100}, {"unit", "%"}}}};
        // Each value of the answer is itself a serialised JSON text, so reading it takes two
        // levels of parsing, as in the real answer.
        answer[componentId(i)] = json::serialize(s);
    }
    const std::string answerText = json::serialize(answer);
    for (auto _ : state) {
        const json::value parsed = json::parse(answerText);
        json::object states;
        // Reserving for all 5,000 ids avoids rehashing while the states are filled.
        states.reserve(parsed.get_object().size());
        for (const auto& [id, text] : parsed.get_object()) states[id] = json::parse(asView(text.get_string()));
        // Values are applied with the virtual clock's current time.
        benchmark::DoNotOptimize(applyComponentValues(states, behaviours, veltra::clock().nowMs()));
    }
}
BENCHMARK(BM_ReadAll5000)->Unit(benchmark::kMillisecond);

}  // namespace

// The standard benchmark main; this file's benchmarks create no Qt application.
BENCHMARK_MAIN();
