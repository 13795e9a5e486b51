#pragma once
// What the session's data services need from the account session: the active
// connection, who is logged in, the server's features and the session's event hub.
// The account session implements it; tests use a small fake around a real node.
#include "core/Json.h"

#include <string>
#include <string_view>

namespace veltra {

class ConnectionNode;
class EventHub;

class SessionContext {
public:
    virtual ~SessionContext() = default;

    // The node whose server answered the login, or null while there is none.
    virtual ConnectionNode* activeNode() const = 0;

    // The login code's project and user (server storage addresses, userData).
    virtual std::string projectId() const = 0;
    virtual std::string userName() const = 0;
    // The account's interface id (`voskInterfaceId` of userData), for userInterface.
    virtual std::string interfaceId() const = 0;
    virtual bool isDemo() const = 0;

    // The server's `features` record (data.serverFeatures). The services replace it with
    // each `features` answer and merge every `featuresEvent` over it.
    virtual const json::object& serverFeatures() const = 0;
    virtual void setServerFeatures(json::object features) = 0;
    bool hasFeature(std::string_view name) const {
        const json::object& f = serverFeatures();
        const auto it = f.find(name);
        return it != f.end() && it->value().is_bool() && it->value().get_bool();
    }

    // The session's event hub. The services follow its topics "login" (a login answer
    // on the active node: listeners are registered again) and "disconnected".
    virtual EventHub& events() = 0;

    // Error notices at the top of the window, one per key at a time; shown only while
    // the log setting "Show error messages" is on (the implementation decides).
    virtual void showErrorNotice(const std::string& key, const std::string& title, const std::string& text) = 0;
    // Adds an activity entry when the account has an activity log (demo writes).
    virtual void recordActivity(const json::object& entry) = 0;
};

}  // namespace veltra
