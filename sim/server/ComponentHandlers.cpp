// componentRead, componentReadAll, componentWrite. A user reaches only the components
// of their own interface document.
#include "core/log/Log.h"
#include "session/protocol/Commands.h"
#include "sim/server/Handlers.h"
#include "sim/server/SimServer.h"

#include <QPointer>

namespace veltra::sim {

namespace {

// Returns null for an empty id, for an id this session does not see, and for a visible id the
// store does not hold. Checking visibility first makes a component outside the user's interface
// answer exactly like an unknown one.
SimComponent* visibleComponent(RequestContext& ctx, std::string_view id) {
    if (id.empty() || !ctx.session.sees(id)) return nullptr;
    return ctx.server.components().find(id);
}

Answer componentRead(RequestContext& ctx) {
    // A missing or non-text member becomes "", which visibleComponent refuses.
    const std::string id = ctx.text("component").value_or("");
    const SimComponent* c = visibleComponent(ctx, id);
    if (!c) return Answer::fail("Unknown component " + id);
    return Answer::ok(json::value(c->stateText()));
}

// Entries that are not text are skipped. Both unknown and unseen ids map to empty text, so the
// answer does not say which is which. A repeated id ends up as one key.
Answer componentReadAll(RequestContext& ctx) {
    const json::value* ids = ctx.payload().if_contains("components");
    if (!ids || !ids->is_array()) return Answer::fail("componentReadAll needs a list of components");
    json::object states;
    states.reserve(ids->get_array().size());
    for (const json::value& id : ids->get_array()) {
        if (!id.is_string()) continue;
        const std::string_view key = asView(id.get_string());
        const SimComponent* c = visibleComponent(ctx, key);
        if (c)
            states[key] = c->stateText();
        else
            states[key] = "";
    }
    return Answer::ok(std::move(states));
}

// The write itself is answered only with true. The command's result or error goes to the sender
// afterwards, as a component event, through ctx.after.
Answer runWidgetCommand(RequestContext& ctx, SimComponent& component, const json::value& command) {
    const json::object* o = command.if_object();
    const json::value* name = o ? o->if_contains("cmd") : nullptr;
    if (!name || !name->is_string() || name->get_string().empty())
        return Answer::fail("A widget command needs a cmd");
    const std::string commandName(asView(name->get_string()));
    // With no params member, runCommand gets null.
    const json::value params = o->contains("params") ? commandParams(o->at("params")) : json::value(nullptr);
    const SimComponent::CommandOutcome outcome = component.runCommand(commandName, params);
    Log::info("sim:component:command",
              json::object{{"component", component.id()}, {"cmd", commandName}, {"ok", outcome.error.empty()}});

    // The command's own answer comes as a component event to the sender, after the
    // write's answer; with unique message ids it names the request's msgId.
    json::value msgId = nullptr;
    // msgId stays null unless the feature is on and the payload has one.
    if (ctx.server.feature("widgetCommandUniqueMessageId"))
        if (const json::value* m = ctx.payload().if_contains("msgId")) msgId = *m;
    // For example, cmd "reset" is answered with cmd "resetResponse".
    json::object response{{"cmd", commandName + "Response"}};
    if (outcome.error.empty()) {
        response["result"] = outcome.result;
    } else {
        response["error"] = outcome.error;
        response["showMessage"] = true;
    }
    SimServer* server = &ctx.server;
    // The QPointer turns null if the session object is destroyed before after runs, so the event
    // is dropped instead of being sent to a session that is gone.
    QPointer<SimSession> session(&ctx.session);
    // The component id is copied into the closure, so the closure keeps no reference to the
    // component.
    ctx.after = [server, session, id = component.id(), response = std::move(response), msgId]() mutable {
        if (session) server->sendCommandEvent(*session, id, std::move(response), msgId);
    };
    return Answer::ok(true);
}

Answer componentWrite(RequestContext& ctx) {
    const std::string id = ctx.text("component").value_or("");
    SimComponent* c = visibleComponent(ctx, id);
    // Here, unlike in componentRead, the failure is marked to be shown to the user.
    if (!c) return Answer::fail("Unknown component " + id, true);
    const json::object& p = ctx.payload();
    // A command member wins: value and config are then ignored.
    if (const json::value* command = p.if_contains("command")) return runWidgetCommand(ctx, *c, *command);
    json::object state;
    if (const json::value* v = p.if_contains("value")) state["value"] = *v;
    if (const json::value* v = p.if_contains("config")) state["config"] = *v;
    // value and config may both be present; one of them is enough.
    if (state.empty()) return Answer::fail("componentWrite needs a value, a config or a command");
    // An empty result means the store accepted the write; otherwise it holds the refusal, which is
    // logged and returned.
    const std::string error = ctx.server.components().write(id, state);
    Log::info("sim:component:write", json::object{{"session", ctx.session.id()},
                                                  {"component", id},
                                                  {"name", c->name()},
                                                  {"state", state},
                                                  {"refused", error}});
    if (!error.empty()) return Answer::fail(error, true);
    return Answer::ok(true);
}

}  // namespace

// std::map::emplace does not replace an existing key, so a command registered earlier keeps its
// handler.
void registerComponentHandlers(HandlerMap& handlers) {
    handlers.emplace(cmd::componentRead, componentRead);
    handlers.emplace(cmd::componentReadAll, componentReadAll);
    handlers.emplace(cmd::componentWrite, componentWrite);
}

}  // namespace veltra::sim
