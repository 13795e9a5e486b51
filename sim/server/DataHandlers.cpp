// userInterface, assetRead, features, serverInfo.
#include "session/protocol/Commands.h"
#include "sim/server/Handlers.h"
#include "sim/server/SimServer.h"

namespace veltra::sim {

namespace {

// The client asks for SVG pictures under this folder name.
constexpr std::string_view kIconFolder = "vosk-icons/";

Answer userInterface(RequestContext& ctx) {
    const SimUser* user = ctx.session.user();
    if (ctx.text("username").value_or(ctx.session.userName()) != ctx.session.userName())
        return Answer::fail("Forbidden: the interface of another user");
    const std::optional<std::string> ui = ctx.text("ui");
    if (ui && !ui->empty() && *ui != user->interfaceId) return Answer::fail("Unknown interface " + *ui);
    return Answer::ok(user->interface->document);
}

Answer assetRead(RequestContext& ctx) {
    std::string id = ctx.text("asset").value_or("");
    if (std::string_view(id).starts_with(kIconFolder)) id.erase(0, kIconFolder.size());
    // Ids are keys of the installation's table, never paths: nothing outside it is read.
    const auto it = ctx.server.installation().assets.find(id);
    if (id.empty() || it == ctx.server.installation().assets.end()) return Answer::fail("Missing asset " + id);
    return Answer::ofBytes(it->second.bytes);
}

Answer features(RequestContext& ctx) { return Answer::ok(ctx.server.features()); }

Answer serverInfo(RequestContext& ctx) { return Answer::ok(ctx.server.serverInfo()); }

}  // namespace

void registerDataHandlers(HandlerMap& handlers) {
    handlers.emplace(cmd::userInterface, userInterface);
    handlers.emplace(cmd::assetRead, assetRead);
    handlers.emplace(cmd::features, features);
    handlers.emplace(cmd::serverInfo, serverInfo);
}

}  // namespace veltra::sim
