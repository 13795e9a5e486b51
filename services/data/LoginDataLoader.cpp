/*
 * Applies componentReadAll results to behaviours and runs the additional-data loads of a login.
 * readComponentValues collects the ids, reads them through ComponentService and hands the answer
 * to applyComponentValues. loadAdditionalData starts independent loads and waits until all of them
 * have ended, whatever their outcome.
 */
#include "services/data/LoginDataLoader.h"

#include "core/Clock.h"
#include "core/log/Log.h"
#include "model/component/Behaviour.h"
#include "services/data/ComponentService.h"

#include <QPointer>

#include <set>
#include <unordered_map>

namespace veltra {

std::size_t applyComponentValues(const json::object& states, const std::vector<Behaviour*>& behaviours,
                                 std::int64_t nowMs) {
    // Behaviours are grouped by component id, so each state is built once and written to all of
    // its behaviours. Example: states {a:{...}, b:null} with two behaviours on a and one on b
    // returns 2.
    std::unordered_map<std::string_view, std::vector<Behaviour*>> byComponent;
    for (Behaviour* b : behaviours)
        if (b && !b->componentId().empty()) byComponent[b->componentId()].push_back(b);
    std::size_t applied = 0;
    for (const auto& [id, state] : states) {
        if (!state.is_object()) continue;  // an empty entry: no state
        auto it = byComponent.find(std::string_view(id.data(), id.size()));
        if (it == byComponent.end()) continue;
        StateRecord record = StateRecord::fromJson(state.get_object());
        // Every record gets the same nowMs, which replaces any time the state carried.
        record.timestamp = nowMs;
        for (Behaviour* b : it->second) {
            // A behaviour that throws is logged and skipped, so the other behaviours and
            // components still get their state.
            try {
                b->writeData(record, false, true);
                ++applied;
            } catch (const std::exception& e) {
                Log::warn("user:login:components:read:invalid",
                          json::object{{"id", id}, {"time", nowMs}, {"answer", state}, {"error", e.what()},
                                       {"behaviors", b->metaObject()->className()}});
            }
        }
    }
    return applied;
}

PCancelable<void> readComponentValues(ComponentService& components, const std::vector<Behaviour*>& behaviours) {
    std::set<std::string> ids;
    for (Behaviour* b : behaviours)
        if (b && !b->componentId().empty() && !b->record().virtualized()) ids.insert(b->componentId());
    if (ids.empty()) return PCancelable<void>::resolved();
    // The QPointer guards drop behaviours destroyed before the answer arrives.
    std::vector<QPointer<Behaviour>> guarded;
    for (Behaviour* b : behaviours) guarded.emplace_back(b);
    return components.readComponentList({ids.begin(), ids.end()}).then([guarded](const json::object& states) {
        std::vector<Behaviour*> alive;
        for (const auto& b : guarded)
            if (b) alive.push_back(b.data());
        for (const auto& [id, state] : states)
            Log::trace("component:read", json::object{{"id", id}, {"state", state}});
        applyComponentValues(states, alive, clock().nowMs());
    });
}

PCancelable<void> loadAdditionalData(std::vector<AdditionalDataLoad> loads, std::function<void()> loadCompleted) {
    std::vector<PCancelable<void>> running;
    running.reserve(loads.size());
    for (auto& load : loads) {
        PCancelable<void> started;
        try {
            // A synchronous throw from start becomes a rejected result, and catchError turns each
            // failure into a logged success. allSettled therefore waits for every load, and one
            // failure never stops the others.
            started = load.start ? load.start() : PCancelable<void>::resolved();
        } catch (...) {
            started = PCancelable<void>::rejected(std::current_exception());
        }
        running.push_back(started.catchError([name = load.name](std::exception_ptr e) {
            Log::warn("user:login:data:partial", json::object{{"name", name}, {"error", errorToJSON(e)}});
        }));
    }
    return allSettled(running).then([loadCompleted = std::move(loadCompleted)] {
        Log::info("user:login:data:loaded");
        if (loadCompleted) loadCompleted();
    });
}

}  // namespace veltra
