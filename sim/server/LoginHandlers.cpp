// login, ping, checkPassword, writePassword, userData.
#include "core/log/Log.h"
#include "session/protocol/Commands.h"
#include "sim/installation/PinHash.h"
#include "sim/server/Handlers.h"
#include "sim/server/SimServer.h"

namespace veltra::sim {

namespace {

Answer login(RequestContext& ctx) {
    const auto username = ctx.text("username");
    const auto deviceId = ctx.text("deviceId");
    // The username is checked first, so a request missing both is refused for the username.
    if (!username || username->empty()) return Answer::fail("login needs a username");
    if (!deviceId || deviceId->empty()) return Answer::fail("login needs a deviceId");

    const Installation& inst = ctx.server.installation();
    const SimUser* user = inst.user(*username);
    // Every answer starts with all flags false and an empty token; an unknown user gets this
    // record unchanged.
    json::object answer{{"authorized", false}, {"isPendingAuth", false}, {"isActive", false},   {"isEnabled", false},
                        {"token", ""},         {"requirePassword", false}, {"apiVersion", inst.apiVersion}};
    if (!user) {
        ctx.session.setLogin(SimSession::State::Refused, nullptr, *username, *deviceId, {});
        Log::info("sim:login:unknown-user", json::object{{"session", ctx.session.id()}, {"user", *username}});
        return Answer::ok(std::move(answer));
    }
    // A device is pending only for users whose device authorization is Pending and only while that
    // device is not yet granted.
    const bool pending = user->deviceAuthorization == SimUser::DeviceAuthorization::Pending &&
                         !user->grantedDevices.count(*deviceId);
    const bool admitted = !pending && user->active && user->enabled;
    // Pending wins over Refused: a pending device of an inactive user gives PendingAuthorization.
    const SimSession::State state = admitted ? SimSession::State::LoggedIn
                                             : (pending ? SimSession::State::PendingAuthorization
                                                        : SimSession::State::Refused);
    std::string token = admitted ? ctx.server.newToken() : std::string();
    // authorized reflects only the device. An inactive user on a granted device is authorized but
    // gets no token.
    answer["authorized"] = !pending;
    answer["isPendingAuth"] = pending;
    answer["isActive"] = user->active;
    answer["isEnabled"] = user->enabled;
    answer["token"] = token;
    answer["requirePassword"] = user->requirePassword();
    ctx.session.setLogin(state, user, *username, *deviceId, std::move(token));
    Log::info("sim:login", json::object{{"session", ctx.session.id()},
                                        {"user", *username},
                                        {"deviceId", *deviceId},
                                        {"admitted", admitted},
                                        {"pending", pending},
                                        {"requirePassword", user->requirePassword()}});
    return Answer::ok(std::move(answer));
}

Answer ping(RequestContext& ctx) {
    // Without appKeepAlive the request is answered just like a command the server does not have.
    if (!ctx.server.feature("appKeepAlive")) return Answer::fail("Command not implemented yet: ping");
    return Answer::ok(json::object{});
}

Answer checkPassword(RequestContext& ctx) {
    const SimUser* user = ctx.server.installation().user(ctx.session.userName());
    // With no user, or no PIN required, the PIN counts as confirmed without any check.
    if (!user || !user->requirePassword()) {
        ctx.session.confirmPin();
        return Answer::ok(true);
    }
    // By how the result is used here: empty text means the PIN matched, "LOCKED" means too many
    // tries, and any other text means a wrong PIN. A wrong PIN answers false, not an error.
    const std::string refused = ctx.server.pinGuard(user->name).check(ctx.text("password").value_or(""), user->pinHash);
    if (refused == "LOCKED") return Answer::fail("Too many wrong PINs, try again later", true);
    if (!refused.empty()) {
        Log::info("sim:login:pin:wrong", json::object{{"session", ctx.session.id()}});
        return Answer::ok(false);
    }
    ctx.session.confirmPin();
    return Answer::ok(true);
}

Answer writePassword(RequestContext& ctx) {
    SimUser* user = ctx.server.installation().user(ctx.session.userName());
    if (!user) return Answer::fail("Unknown user");
    const std::string newPassword = ctx.text("newPassword").value_or("");
    // An empty new PIN is refused before the old one is checked.
    if (newPassword.empty()) return Answer::fail("A new PIN is required", true);
    // The old PIN is asked for only when the user has one to require; otherwise a PIN is set
    // directly.
    if (user->requirePassword()) {
        const std::string refused =
            ctx.server.pinGuard(user->name).check(ctx.text("password").value_or(""), user->pinHash);
        if (refused == "LOCKED") return Answer::fail("Too many wrong PINs, try again later", true);
        if (!refused.empty()) return Answer::ok(false);
    }
    // Only the hash made by PinHash::make is stored.
    user->pinHash = PinHash::make(newPassword);
    Log::info("sim:login:pin:changed", json::object{{"user", user->name}});
    return Answer::ok(true);
}

Answer userData(RequestContext& ctx) {
    const SimUser* user = ctx.session.user();
    // A missing username defaults to the session's own, so omitting it passes.
    if (ctx.text("username").value_or(ctx.session.userName()) != ctx.session.userName())
        return Answer::fail("Forbidden: userData of another user");
    // The fixed keys below overwrite any settings with the same names.
    json::object data = user->settings;
    data["voskUiMd5"] = user->interface->md5;
    data["voskFooterContent"] = user->footerContent;
    data["voskInterfaceId"] = user->interfaceId;
    data["name"] = user->name;
    data["label"] = user->label;
    return Answer::ok(std::move(data));
}

}  // namespace

void registerLoginHandlers(HandlerMap& handlers) {
    handlers.emplace(cmd::login, login);
    handlers.emplace(cmd::ping, ping);
    handlers.emplace(cmd::checkPassword, checkPassword);
    handlers.emplace(cmd::writePassword, writePassword);
    handlers.emplace(cmd::userData, userData);
}

}  // namespace veltra::sim
