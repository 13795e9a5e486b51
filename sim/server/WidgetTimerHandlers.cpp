// Widget state timers: a timer per widget that, once its time has run out, sets its
// component to the timer's value. The timers belong to the installation; a user sets
// and reads only timers of components of their own interface, and setting, playing or
// stopping one needs the feature widgetActionStateTimer. Stopping keeps the remaining
// time; playing goes on from it (from the total time once it has run out).
//
// Events: a new timer sends every session its new list (widgetStateTimerListEvent);
// play, stop and the end of a timer send the timer (widgetStateTimerEvent).
#include "core/Clock.h"
#include "core/log/Log.h"
#include "session/protocol/Commands.h"
#include "sim/server/Handlers.h"
#include "sim/server/SimServer.h"

#include <map>
#include <memory>

namespace veltra::sim {

namespace {

// 24 h in milliseconds, 86,400,000.
constexpr std::int64_t kMaxTotalTime = 24 * 3600 * 1000;

// A timer has two modes. While stopped, remaining holds the time left; while running, endsAt holds
// the clock time at which it ends. The countdown is held by unique_ptr, which makes StateTimer
// move-only.
struct StateTimer {
    std::string widgetId;
    std::string componentId;
    std::int64_t totalTime = 0;
    json::value value;
    bool running = false;
    std::int64_t remaining = 0;  // while stopped
    std::int64_t endsAt = 0;     // while running
    std::unique_ptr<Timer> countdown = std::make_unique<Timer>();

    // A running timer past its end clamps to 0. For example, with endsAt 10,000, now 7,000 gives
    // 3,000 and now 12,500 gives 0.
    std::int64_t remainingNow() const {
        return running ? std::max<std::int64_t>(0, endsAt - clock().nowMs()) : remaining;
    }
    json::object toJSON() const {
        return json::object{{"widgetId", widgetId}, {"componentId", componentId}, {"totalTime", totalTime},
                            {"value", value},       {"isRunning", running},       {"remainingTime", remainingNow()}};
    }
};

struct TimerState {
    std::map<std::string, StateTimer> timers;

    // Only timers whose component the session sees are listed, so two users can get different
    // lists.
    json::array listFor(const SimSession& session) const {
        json::array out;
        for (const auto& [id, t] : timers)
            if (session.sees(t.componentId)) out.push_back(t.toJSON());
        return out;
    }
    // Every unlocked session gets its own filtered list, even an empty one, rather than one shared
    // broadcast.
    void sendLists(SimServer& server) const {
        for (SimSession* s : server.sessions()) {
            if (!s->isUnlocked()) continue;
            Message m;
            m.cmd = std::string(cmd::widgetStateTimerListEvent);
            m.data = listFor(*s);
            s->sendEvent(m);
        }
    }
    // The timer goes to each session that sees its component, selected by the broadcast's filter.
    static void sendTimer(SimServer& server, const StateTimer& t) {
        Message m;
        m.cmd = std::string(cmd::widgetStateTimerEvent);
        m.data = t.toJSON();
        server.broadcast(m, [id = t.componentId](const SimSession& s) { return s.sees(id); });
    }
};

// The timer a request names, after the checks every timer request shares.
StateTimer* namedTimer(TimerState& state, RequestContext& ctx, std::string& error) {
    // The checks run in a fixed order: feature, both ids, visibility, then lookup. A timer is
    // found only when the widget has one and it is bound to the same component the request names.
    const std::string widgetId = ctx.text("widgetId").value_or("");
    const std::string componentId = ctx.text("componentId").value_or("");
    if (!ctx.server.feature("widgetActionStateTimer")) {
        error = "Widget timers are off on this server";
    } else if (widgetId.empty() || componentId.empty()) {
        error = "Missing widgetId or componentId";
    } else if (!ctx.session.sees(componentId)) {
        error = "Unknown component " + componentId;
    } else {
        const auto it = state.timers.find(widgetId);
        if (it != state.timers.end() && it->second.componentId == componentId) return &it->second;
        error = "No timer for widget " + widgetId;
    }
    return nullptr;
}

// The timer is marked stopped with nothing left before the component is written, so a later play
// starts again from totalTime. A refusal from the write is only logged, and the timer event is
// sent either way.
void expire(SimServer& server, StateTimer& t) {
    t.running = false;
    t.remaining = 0;
    const std::string refused = server.components().write(t.componentId, json::object{{"value", t.value}});
    Log::info("sim:timer:end", json::object{{"widgetId", t.widgetId}, {"component", t.componentId}, {"refused", refused}});
    TimerState::sendTimer(server, t);
}

// These checks repeat those of namedTimer inline, because the timer may not exist yet.
Answer writeTimer(std::shared_ptr<TimerState> state, RequestContext& ctx) {
    const std::string widgetId = ctx.text("widgetId").value_or("");
    const std::string componentId = ctx.text("componentId").value_or("");
    const json::object& p = ctx.payload();
    const json::value* total = p.if_contains("totalTime");
    if (!ctx.server.feature("widgetActionStateTimer")) return Answer::fail("Widget timers are off on this server");
    if (widgetId.empty() || componentId.empty()) return Answer::fail("Missing widgetId or componentId");
    if (!ctx.session.sees(componentId)) return Answer::fail("Unknown component " + componentId);
    // totalTime is checked as a double in the range (0, 86,400,000].
    if (!total || !total->is_number() || total->to_number<double>() <= 0 || total->to_number<double>() > kMaxTotalTime)
        return Answer::fail("writeWidgetStateTimer needs a totalTime between 1 ms and 24 h");
    if (!p.contains("value")) return Answer::fail("writeWidgetStateTimer needs a value");

    // Creates the entry or reuses it. Rewriting an existing timer stops its countdown and resets
    // it to stopped with its full time, and may rebind it to another component.
    StateTimer& t = state->timers[widgetId];
    t.countdown->stop();
    t.widgetId = widgetId;
    t.componentId = componentId;
    t.totalTime = total->to_number<std::int64_t>();
    t.value = p.at("value");
    t.running = false;
    t.remaining = t.totalTime;
    Log::info("sim:timer:write", json::object{{"session", ctx.session.id()}, {"widgetId", widgetId},
                                              {"component", componentId}, {"totalTime", t.totalTime}});
    SimServer* server = &ctx.server;
    // The set of timers changed, so every session gets its list again.
    ctx.after = [server, state] { state->sendLists(*server); };
    return Answer::ok(true);
}

Answer playTimer(std::shared_ptr<TimerState> state, RequestContext& ctx) {
    std::string error;
    StateTimer* t = namedTimer(*state, ctx, error);
    if (!t) return Answer::fail(error);
    // Playing a timer that is already running leaves it alone, yet still answers true and sends
    // the timer.
    if (!t->running) {
        // A timer stopped with 4,000 ms left runs for 4,000 ms; one that has run out (remaining 0)
        // runs for its full totalTime.
        const std::int64_t left = t->remaining > 0 ? t->remaining : t->totalTime;
        t->running = true;
        t->endsAt = clock().nowMs() + left;
        SimServer* server = &ctx.server;
        // The callback holds a raw StateTimer pointer. This works because std::map nodes do not
        // move and no code in this file erases a timer.
        t->countdown->start(left, [server, t] { expire(*server, *t); });
    }
    Log::info("sim:timer:play", json::object{{"widgetId", t->widgetId}, {"remainingTime", t->remainingNow()}});
    SimServer* server = &ctx.server;
    // The deferred send looks the timer up again by widget id instead of holding the pointer.
    ctx.after = [server, state, id = t->widgetId] {
        if (auto it = state->timers.find(id); it != state->timers.end()) TimerState::sendTimer(*server, it->second);
    };
    return Answer::ok(true);
}

Answer stopTimer(std::shared_ptr<TimerState> state, RequestContext& ctx) {
    std::string error;
    StateTimer* t = namedTimer(*state, ctx, error);
    if (!t) return Answer::fail(error);
    // remainingNow reads running, so it must be sampled before running is cleared. Stopping a
    // timer that is already stopped keeps its remaining time unchanged.
    t->remaining = t->remainingNow();
    t->running = false;
    t->countdown->stop();
    Log::info("sim:timer:stop", json::object{{"widgetId", t->widgetId}, {"remainingTime", t->remaining}});
    SimServer* server = &ctx.server;
    ctx.after = [server, state, id = t->widgetId] {
        if (auto it = state->timers.find(id); it != state->timers.end()) TimerState::sendTimer(*server, it->second);
    };
    return Answer::ok(true);
}

}  // namespace

void registerWidgetTimerHandlers(HandlerMap& handlers) {
    // One TimerState is shared by all four handlers. The list handler needs neither the feature
    // nor any ids.
    auto state = std::make_shared<TimerState>();
    handlers.emplace(cmd::widgetStateTimerList, [state](RequestContext& ctx) { return Answer::ok(state->listFor(ctx.session)); });
    handlers.emplace(cmd::writeWidgetStateTimer, [state](RequestContext& ctx) { return writeTimer(state, ctx); });
    handlers.emplace(cmd::playWidgetStateTimer, [state](RequestContext& ctx) { return playTimer(state, ctx); });
    handlers.emplace(cmd::stopWidgetStateTimer, [state](RequestContext& ctx) { return stopTimer(state, ctx); });
}

}  // namespace veltra::sim
