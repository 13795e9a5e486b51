#pragma once
// What a component record needs from the account's session. Kept abstract so that the
// model has no network code: the session's data services implement it, and a record
// without services (null pointer: virtualized copies, tests, no server) still works.
#include "core/Json.h"
#include "core/PCancelable.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veltra {

// One server event for a component: the event record without `component` and `type`
// (so `timestamp`, and any of `value`, `config`, `command`, `msgId`), and the bytes the
// event carried as its `blob`, if any.
struct ComponentEvent {
    json::object data;
    std::optional<QByteArray> blob;
};

// The server's answer to a componentWrite or componentRead. An error answer is not a
// failure of the request: it arrives here with isError() set.
struct ComponentAnswer {
    json::value data;            // the answer's value (null when there was none)
    std::string error;           // the error text of an error answer, else empty
    bool showMessage = false;    // the server asks for the error to be shown
    bool hasAnswer = true;       // false when the request ended without any answer

    bool isError() const { return !error.empty(); }
};

// Receives a component's events while subscribed. `connectionLost` runs whenever the
// connection that carried the events goes away; the subscription itself stays and
// follows the next active connection.
struct ComponentSubscriber {
    std::function<void(const ComponentEvent&)> onEvent;
    std::function<void()> connectionLost;
};

class ComponentServices {
public:
    virtual ~ComponentServices() = default;

    // Subscribes to the events of componentId under behaviourId; subscribing again under
    // the same pair replaces the earlier subscriber. Several behaviour ids may follow one
    // component. Resolves true once subscribed; fails with MissingConnectionError
    // without an active connection.
    virtual PCancelable<bool> listenComponent(const std::string& componentId, const std::string& behaviourId,
                                              ComponentSubscriber subscriber) = 0;
    // Removes one behaviour's subscription; the others of the component stay.
    virtual void unlistenComponent(const std::string& componentId, const std::string& behaviourId) = 0;

    // componentRead: the component's current state (the parsed JSON text of the answer).
    virtual PCancelable<json::value> componentRead(const std::string& componentId) = 0;
    // componentWrite {type "write", timestamp (now, unless fields bring one), component,
    // fields...} plus `blob` when given. Error answers resolve (see ComponentAnswer);
    // transport failures and a missing connection reject.
    virtual PCancelable<ComponentAnswer> componentWrite(const std::string& componentId, json::object fields,
                                                        std::optional<QByteArray> blob = std::nullopt) = 0;

    // The next widget command id of the session ("1", "2", ...).
    virtual std::string nextMessageId() = 0;
    // A boolean of the server's `features` record (false when absent).
    virtual bool hasFeature(std::string_view name) const = 0;
    virtual bool isDemo() const = 0;
    // The account's user name (activity entries of demo writes).
    virtual std::string userName() const = 0;
    // Adds an entry to the activity log when the account has one; otherwise ignored.
    virtual void recordActivity(const json::object& entry) = 0;
    // A transient error notice keyed by `key` (one per key at a time); the sink decides
    // whether notices are shown at all (the log setting "Show error messages").
    virtual void showErrorNotice(const std::string& key, const std::string& title, const std::string& text) = 0;
};

}  // namespace veltra
