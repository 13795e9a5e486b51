// Matter devices of the installation's Matter network: commissioning by pairing code,
// the device list, renaming and removing. Needs the feature matterCommissioning. A
// request the server cannot carry out is answered {success: false, error}, as a real
// commissioner does. The pairing code is a secret of the device: it is never logged.
#include "core/log/Log.h"
#include "session/protocol/Commands.h"
#include "sim/server/Handlers.h"
#include "sim/server/SimServer.h"

#include <QString>

#include <algorithm>
#include <map>
#include <memory>

namespace veltra::sim {

namespace {

struct MatterDevice {
    std::string name;
    bool available = true;
};

struct MatterState {
    std::map<std::int64_t, MatterDevice> devices;
    // Node ids count up from 1 and are not reused after a remove.
    std::int64_t nextNodeId = 1;
};

// Every device reports this same vendor and product.
constexpr const char* kVendor = "Simulated Matter vendor";
constexpr const char* kProduct = "Matter plug";

// A QR payload ("MT:" and more, any case) or a manual code of 11 or 21 digits once
// blanks and "-" are taken out.
bool validPairingCode(const std::string& raw) {
    const QString code = QString::fromStdString(raw).trimmed();
    // The prefix is matched in any case, and anything after it is accepted; "MT:" alone is
    // refused.
    if (code.startsWith(QLatin1String("MT:"), Qt::CaseInsensitive)) return code.size() > 3;
    QString digits = code;
    // Blanks, hyphens and tabs are removed anywhere in the code: "1234-567-8901" becomes 11 digits
    // and passes.
    digits.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).remove(QLatin1Char('\t'));
    if (digits.size() != 11 && digits.size() != 21) return false;
    // Only ASCII 0–9 count as digits.
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Failures are sent as ordinary answers carrying success false, not as request errors.
json::object failure(std::string error) { return json::object{{"success", false}, {"error", std::move(error)}}; }

// The node id may come as a signed or unsigned integer or as decimal text. "12" gives 12, while
// "abc", a fractional number or a missing member gives nullopt.
std::optional<std::int64_t> nodeIdOf(RequestContext& ctx) {
    const json::value* v = ctx.payload().if_contains("nodeId");
    if (v && v->is_int64()) return v->get_int64();
    if (v && v->is_uint64()) return static_cast<std::int64_t>(v->get_uint64());
    if (v && v->is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(std::string(asView(v->get_string()))).toLongLong(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

Answer commission(MatterState& state, RequestContext& ctx) {
    const std::optional<std::string> code = ctx.text("code");
    const std::string name = QString::fromStdString(ctx.text("name").value_or("")).trimmed().toStdString();
    const bool wellFormed = code && validPairingCode(*code);
    // Only the session, the name and the outcome are logged, never the code.
    Log::info("sim:matter:commission", json::object{{"session", ctx.session.id()}, {"name", name}, {"success", wellFormed}});
    if (!wellFormed) return Answer::ok(failure("Invalid pairing code"));
    const std::int64_t nodeId = state.nextNodeId++;
    // A device without a name is called, for example, "Matter device 3" for node 3.
    state.devices[nodeId] = MatterDevice{name.empty() ? "Matter device " + std::to_string(nodeId) : name, true};
    return Answer::ok(json::object{{"success", true}, {"nodeId", nodeId}, {"vendor", kVendor}, {"product", kProduct}});
}

Answer readDevices(const MatterState& state) {
    json::array devices;
    // The std::map keeps the devices in ascending node id order.
    for (const auto& [nodeId, d] : state.devices)
        devices.push_back(json::object{{"nodeId", nodeId}, {"name", d.name}, {"vendor", kVendor},
                                       {"product", kProduct}, {"available", d.available}});
    return Answer::ok(json::object{{"success", true}, {"devices", std::move(devices)}});
}

Answer rename(MatterState& state, RequestContext& ctx) {
    const std::optional<std::int64_t> nodeId = nodeIdOf(ctx);
    const std::string name = QString::fromStdString(ctx.text("name").value_or("")).trimmed().toStdString();
    // An unknown or unreadable node id is reported before an empty name.
    const auto it = nodeId ? state.devices.find(*nodeId) : state.devices.end();
    if (it == state.devices.end()) return Answer::ok(failure("Unknown device"));
    if (name.empty()) return Answer::ok(failure("A device needs a name"));
    it->second.name = name;
    Log::info("sim:matter:rename", json::object{{"nodeId", *nodeId}, {"name", name}});
    return Answer::ok(json::object{{"success", true}});
}

Answer remove(MatterState& state, RequestContext& ctx) {
    const std::optional<std::int64_t> nodeId = nodeIdOf(ctx);
    // erase returns 0 for a node that is not there, which is answered as an unknown device.
    if (!nodeId || state.devices.erase(*nodeId) == 0) return Answer::ok(failure("Unknown device"));
    Log::info("sim:matter:remove", json::object{{"nodeId", *nodeId}});
    return Answer::ok(json::object{{"success", true}});
}

// Matter requests are refused as not implemented by a server without Matter.
Handler gated(std::string_view name, std::function<Answer(RequestContext&)> handler) {
    // The feature is checked on every request, so switching it while the server runs takes effect
    // at once.
    return [name = std::string(name), handler = std::move(handler)](RequestContext& ctx) {
        if (!ctx.server.feature("matterCommissioning")) return Answer::fail("Command not implemented yet: " + name);
        return handler(ctx);
    };
}

}  // namespace

void registerMatterHandlers(HandlerMap& handlers) {
    // One state is shared by all four handlers, so a device commissioned in one session shows up
    // in every other.
    auto state = std::make_shared<MatterState>();
    handlers.emplace(cmd::matterCommission, gated(cmd::matterCommission, [state](RequestContext& ctx) { return commission(*state, ctx); }));
    handlers.emplace(cmd::matterDevicesRead, gated(cmd::matterDevicesRead, [state](RequestContext&) { return readDevices(*state); }));
    handlers.emplace(cmd::matterDeviceRename, gated(cmd::matterDeviceRename, [state](RequestContext& ctx) { return rename(*state, ctx); }));
    handlers.emplace(cmd::matterDeviceRemove, gated(cmd::matterDeviceRemove, [state](RequestContext& ctx) { return remove(*state, ctx); }));
}

}  // namespace veltra::sim
