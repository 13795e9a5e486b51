// The user services the sample installation has nothing in yet (schedules, activities,
// notifications, intercom, grid scenarios): they answer as an installation without
// any, so a client's login loads cleanly. Navigation mirroring takes no answer.
#include "session/protocol/Commands.h"
#include "sim/server/Handlers.h"
#include "sim/server/SimServer.h"

namespace veltra::sim {

void registerServiceHandlers(HandlerMap& handlers) {
    const auto emptyList = [](RequestContext&) { return Answer::ok(json::array{}); };
    for (std::string_view name :
         {cmd::scheduleEventList, cmd::scheduleProgramList, cmd::scheduleTimeNodeList, cmd::scheduleNextEventList,
          cmd::activityList, cmd::activityComponentList, cmd::pushNotificationComponentList,
          cmd::sipCallHistoryRead, cmd::gridScenarioTreeReadAll,
          cmd::gridScenarioReadAll})
        handlers.emplace(name, emptyList);

    handlers.emplace(cmd::userSipAccountRead, [](RequestContext&) {
        return Answer::ok(json::object{{"widgetId", nullptr}});
    });
    handlers.emplace(cmd::janusIncomingCallRead, [](RequestContext&) {
        return Answer::ok(json::object{{"message", json::object{{"incomingCall", false}, {"callInfo", nullptr}}}});
    });
    handlers.emplace(cmd::peerAccessListRead, [](RequestContext& ctx) {
        if (!ctx.server.feature("peerAccessList")) return Answer::fail("forbidden");
        return Answer::ok(json::object{{"peers", json::array{}}, {"mode", "blacklist"}});
    });
    handlers.emplace(cmd::appNavigationEvent, [](RequestContext&) { return Answer::none(); });
}

}  // namespace veltra::sim
