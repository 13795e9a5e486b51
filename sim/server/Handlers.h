#pragma once
// Request handlers of the simulated server, one function per command, registered by
// area (login, data, components, storage, services, position, history, widget timers,
// Matter).
#include "core/Json.h"
#include "session/protocol/Message.h"
#include "session/transport/TransportPath.h"

#include <QByteArray>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace veltra::sim {

class SimServer;
class SimSession;

// What a handler answers: a value, bytes, an error, or nothing at all.
struct Answer {
    json::value data;
    std::optional<QByteArray> bytes;
    std::string error;
    bool showMessage = false;
    bool silent = false;  // a request that takes no answer

    static Answer ok(json::value v = true) { return Answer{std::move(v), std::nullopt, {}, false, false}; }
    static Answer ofBytes(QByteArray b) { return Answer{json::object{}, std::move(b), {}, false, false}; }
    static Answer fail(std::string error, bool show = false) { return Answer{nullptr, std::nullopt, std::move(error), show, false}; }
    static Answer none() { return Answer{nullptr, std::nullopt, {}, false, true}; }
};

struct RequestContext {
    SimServer& server;
    SimSession& session;
    const Message& request;
    TransportPath path;

    // The payload when it is a record (else an empty one).
    const json::object& payload() const;
    // A text member of the payload; nullopt when missing or not text.
    std::optional<std::string> text(std::string_view key) const;
    // Work to do once the answer has gone (events that must follow it).
    std::function<void()> after;
};

using Handler = std::function<Answer(RequestContext&)>;
using HandlerMap = std::map<std::string, Handler, std::less<>>;

void registerLoginHandlers(HandlerMap& handlers);
void registerDataHandlers(HandlerMap& handlers);
void registerComponentHandlers(HandlerMap& handlers);
void registerStorageHandlers(HandlerMap& handlers);
void registerServiceHandlers(HandlerMap& handlers);
void registerPositionHandlers(HandlerMap& handlers);
void registerHistoryHandlers(HandlerMap& handlers);
void registerWidgetTimerHandlers(HandlerMap& handlers);
void registerMatterHandlers(HandlerMap& handlers);

}  // namespace veltra::sim
