// Component history: the supported and enabled lists, switching a component's history,
// and reading it. Components of the kinds that report a level or a reading can keep a
// history; it is kept (and read back) only while it is enabled. The enabled list belongs
// to the installation; a user sees only the components of their own interface, and
// switching needs the feature componentHistory.
#include "core/IsoTime.h"
#include "core/log/Log.h"
#include "session/protocol/Commands.h"
#include "sim/server/Handlers.h"
#include "sim/server/SimServer.h"

#include <algorithm>
#include <array>
#include <memory>
#include <set>

namespace veltra::sim {

namespace {

// Only these kinds can keep a history. Matching is an exact string comparison against the
// component's kind.
constexpr std::array<std::string_view, 7> kHistoryKinds = {"sensor", "thermostat", "timedThermostat", "setPoint",
                                                           "dimmer", "switch",     "slider"};
constexpr std::int64_t kHour = 3600000;
// Upper bound on the points in one series; it also sets the smallest step, together with kHour.
constexpr std::size_t kMaxPoints = 500;

bool keepsHistory(const SimComponent& c) {
    return std::find(kHistoryKinds.begin(), kHistoryKinds.end(), c.kind()) != kHistoryKinds.end();
}

// The component's value as one number (a level, a reading, on/off), for its history.
json::value level(const json::value& v) {
    // A number is returned as a double and a bool as 1 or 0. In an object, the first numeric
    // member in the object's own order is used: {"on": true, "level": 40} gives 40. Anything else
    // gives null.
    if (v.is_number()) return v.to_number<double>();
    if (v.is_bool()) return v.get_bool() ? 1 : 0;
    if (const json::object* o = v.if_object())
        for (const auto& [key, member] : *o)
            if (member.is_number()) return member.to_number<double>();
    return nullptr;
}

// The std::set hands the ids over sorted and without duplicates.
json::array idList(const std::set<std::string>& ids) {
    json::array out;
    for (const std::string& id : ids) out.emplace_back(id);
    return out;
}

// One enabled set for the whole server, shared by every session, since it belongs to the
// installation.
struct HistoryState {
    std::set<std::string> enabled;

    // The same visibility rule as the component handlers, plus the kind check.
    SimComponent* supported(RequestContext& ctx, std::string_view id) const {
        if (id.empty() || !ctx.session.sees(id)) return nullptr;
        SimComponent* c = ctx.server.components().find(id);
        return c && keepsHistory(*c) ? c : nullptr;
    }
};

Answer readHistory(const HistoryState& state, RequestContext& ctx) {
    // A missing from or to is read as empty text; the request goes on only if parseIsoTime yields
    // a time.
    const std::optional<std::int64_t> from = parseIsoTime(ctx.text("from").value_or(""));
    const std::optional<std::int64_t> to = parseIsoTime(ctx.text("to").value_or(""));
    const json::value* keys = ctx.payload().if_contains("keys");
    if (!from || !to || *from > *to || !keys || !keys->is_array())
        return Answer::fail("componentHistoryRead needs from <= to (ISO-8601) and a list of keys");
    // For example, a one-day range gives 86,400,000 / 500, which is below an hour, so the step is
    // an hour and there are 25 points counting both ends. A 30-day range gives a step of 5,184,000
    // ms.
    const std::int64_t step = std::max<std::int64_t>(kHour, (*to - *from) / static_cast<std::int64_t>(kMaxPoints));
    json::array series;
    // One key without history fails the whole request.
    for (const json::value& key : keys->get_array()) {
        const std::string_view id = key.is_string() ? asView(key.get_string()) : std::string_view();
        const SimComponent* c = state.supported(ctx, id);
        if (!c) return Answer::fail("No history for component " + std::string(id));
        json::array points;
        const json::value v = level(c->value());
        // Every point repeats the component's current level. A disabled component, or one without
        // a numeric level, still gets a series, but with no points.
        if (state.enabled.contains(std::string(id)) && !v.is_null())
            for (std::int64_t t = *from; t <= *to && points.size() < kMaxPoints; t += step)
                points.push_back(json::object{{"t", isoTime(t)}, {"v", v}});
        series.push_back(json::object{{"id", id}, {"points", std::move(points)}});
    }
    return Answer::ok(json::object{{"series", std::move(series)}});
}

Answer writeEnabled(HistoryState& state, RequestContext& ctx) {
    // Only switching is gated by the feature; the read handlers answer without it.
    if (!ctx.server.feature("componentHistory")) return Answer::fail("Component history is off on this server");
    const std::string id = ctx.text("id").value_or("");
    const json::value* active = ctx.payload().if_contains("active");
    if (!active || !active->is_bool()) return Answer::fail("componentsHistoryEnabledWrite needs id and active");
    if (!state.supported(ctx, id)) return Answer::fail("No history for component " + id);
    const bool on = active->get_bool();
    // Inserting or erasing twice changes nothing, so repeating a request is harmless.
    if (on)
        state.enabled.insert(id);
    else
        state.enabled.erase(id);
    Log::info("sim:history:enabled", json::object{{"session", ctx.session.id()}, {"component", id}, {"active", on}});
    SimServer* server = &ctx.server;
    // Runs after the answer. It tells every session that sees the component, the sender included,
    // about the change.
    ctx.after = [server, id, on] {
        Message m;
        m.cmd = std::string(cmd::componentsHistoryEnabledEvent);
        m.data = json::object{{"id", id}, {"active", on}};
        server->broadcast(m, [id](const SimSession& s) { return s.sees(id); });
    };
    return Answer::ok(true);
}

}  // namespace

void registerHistoryHandlers(HandlerMap& handlers) {
    // The handler closures share this state through the shared_ptr; it lives as long as they do.
    auto state = std::make_shared<HistoryState>();

    handlers.emplace(cmd::componentsHistorySupportedRead, [](RequestContext& ctx) {
        std::set<std::string> ids;
        for (const auto& c : ctx.server.components().all())
            if (keepsHistory(*c) && ctx.session.sees(c->id())) ids.insert(c->id());
        return Answer::ok(json::object{{"ids", idList(ids)}});
    });
    // The installation-wide set is narrowed to what this session sees.
    handlers.emplace(cmd::componentsHistoryEnabledRead, [state](RequestContext& ctx) {
        std::set<std::string> ids;
        for (const std::string& id : state->enabled)
            if (ctx.session.sees(id)) ids.insert(id);
        return Answer::ok(json::object{{"ids", idList(ids)}});
    });
    handlers.emplace(cmd::componentsHistoryEnabledWrite, [state](RequestContext& ctx) { return writeEnabled(*state, ctx); });
    handlers.emplace(cmd::componentHistoryRead, [state](RequestContext& ctx) { return readHistory(*state, ctx); });
}

}  // namespace veltra::sim
