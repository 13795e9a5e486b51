#pragma once
// One message listener on the active node, routing server events by command name to the
// data services that follow them. It moves to the node of every login (registered
// again under the same key, so never twice) and reports the loss of the connection.
#include "session/protocol/Message.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veltra {

class ConnectionNode;
class SessionContext;

class NodeEventRouter {
public:
    using Handler = std::function<void(const Message&)>;

    explicit NodeEventRouter(SessionContext& context);
    ~NodeEventRouter();
    NodeEventRouter(const NodeEventRouter&) = delete;
    NodeEventRouter& operator=(const NodeEventRouter&) = delete;

    // Follows events named cmd under key (again under the same key: replaces).
    void follow(std::string_view cmd, const std::string& key, Handler handler);
    void unfollow(std::string_view cmd, const std::string& key);
    bool follows(std::string_view cmd, const std::string& key = {}) const;
    // Called when the connection goes away (subscriptions stay).
    void onConnectionLost(const std::string& key, std::function<void()> fn);

    // Registers the listener on the active node when it is not there yet.
    void attach();
    ConnectionNode* attachedNode() const;
    // Delivers a message as the node's listener does.
    void route(const Message& message);

private:
    SessionContext& m_context;
    QPointer<ConnectionNode> m_node;
    std::map<std::string, std::map<std::string, std::shared_ptr<Handler>>, std::less<>> m_handlers;
    std::map<std::string, std::function<void()>> m_lossHandlers;
    std::string m_key;
};

}  // namespace veltra
