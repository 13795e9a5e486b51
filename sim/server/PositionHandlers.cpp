// gpsPositionRead, gpsPositionWrite and their event: the installation's one position,
// shared by all its users. Writing needs the feature serverPositionEditor. A position is
// {latitude, longitude} in degrees; null clears it.
#include "core/log/Log.h"
#include "session/protocol/Commands.h"
#include "sim/server/Handlers.h"
#include "sim/server/SimServer.h"

#include <memory>

namespace veltra::sim {

namespace {

// Accepts only a present number within [-limit, limit], ends included: with limit 90, latitude 90
// passes and 90.5 fails, and a missing key (null pointer) or the string "45" fails.
bool inRange(const json::value* v, double limit) {
    if (!v || !v->is_number()) return false;
    const double d = v->to_number<double>();
    return d >= -limit && d <= limit;
}

bool validPosition(const json::value& position) {
    // A null position is valid, so a write can clear the stored one. Keys other than latitude and
    // longitude are not checked.
    if (position.is_null()) return true;
    const json::object* o = position.if_object();
    return o && inRange(o->if_contains("latitude"), 90) && inRange(o->if_contains("longitude"), 180);
}

}  // namespace

void registerPositionHandlers(HandlerMap& handlers) {
    // Both handlers capture this one shared value, so a read in any session returns the last write
    // from any session. It starts as null.
    auto position = std::make_shared<json::value>(nullptr);

    handlers.emplace(cmd::gpsPositionRead,
                     [position](RequestContext&) { return Answer::ok(json::object{{"position", *position}}); });

    handlers.emplace(cmd::gpsPositionWrite, [position](RequestContext& ctx) {
        if (!ctx.server.feature("serverPositionEditor")) return Answer::fail("The server position cannot be edited");
        const json::value* given = ctx.payload().if_contains("position");
        if (!given || !validPosition(*given))
            return Answer::fail("gpsPositionWrite needs a position {latitude, longitude} or null");
        *position = *given;
        Log::info("sim:position:write", json::object{{"session", ctx.session.id()}, {"position", *position}});
        SimServer* server = &ctx.server;
        // The event holds a copy of the position taken now. It is queued in ctx.after, which
        // handleMessage runs after it sends the write's answer, so the writer gets its answer
        // before the broadcast.
        ctx.after = [server, event = json::object{{"position", *position}}] {
            Message m;
            m.cmd = std::string(cmd::gpsPositionEvent);
            m.data = event;
            server->broadcast(m);
        };
        return Answer::ok(true);
    });
}

}  // namespace veltra::sim
