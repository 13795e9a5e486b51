/*
 * Gives the session one message listener on the active node and passes each message to the
 * handlers registered for its cmd. The listener moves through attach, which runs at construction,
 * on every "login" event and on each follow. Handlers are kept per cmd and per key, and they stay
 * across node changes. A "disconnected" event runs the loss handlers. m_node is a QPointer, so it
 * reads as null once the node is destroyed.
 */
#include "services/data/NodeEventRouter.h"

#include "core/events/EventHub.h"
#include "services/data/SessionContext.h"
#include "session/transport/ConnectionNode.h"

namespace veltra {

NodeEventRouter::NodeEventRouter(SessionContext& context)
    : m_context(context), m_key("data:events:" + std::to_string(reinterpret_cast<std::uintptr_t>(this))) {
    m_context.events().on("login", [this](const json::value&) { attach(); }, m_key);
    m_context.events().on("disconnected", [this](const json::value&) {
        // Iterates over a copy, so a loss handler may register or replace loss handlers while they
        // run.
        auto handlers = m_lossHandlers;
        for (auto& [key, fn] : handlers)
            if (fn) fn();
    }, m_key);
    attach();
}

NodeEventRouter::~NodeEventRouter() {
    m_context.events().off("login", m_key);
    m_context.events().off("disconnected", m_key);
    if (m_node) m_node->removeListenMessage(m_key);
}

ConnectionNode* NodeEventRouter::attachedNode() const { return m_node.data(); }

void NodeEventRouter::attach() {
    ConnectionNode* node = m_context.activeNode();
    // The same node is skipped, so repeated logins or follows never register the listener twice.
    if (node == m_node.data()) return;
    if (m_node) m_node->removeListenMessage(m_key);
    m_node = node;
    if (node) node->listenMessage(m_key, [this](const Message& m) { route(m); });
}

void NodeEventRouter::follow(std::string_view cmd, const std::string& key, Handler handler) {
    // The same key replaces the handler. The attach call covers a follow made after the active
    // node changed but before any login event.
    m_handlers[std::string(cmd)][key] = std::make_shared<Handler>(std::move(handler));
    attach();
}

void NodeEventRouter::unfollow(std::string_view cmd, const std::string& key) {
    // The map's std::less<> comparator lets a string_view look up std::string keys without a copy.
    auto it = m_handlers.find(cmd);
    if (it == m_handlers.end()) return;
    it->second.erase(key);
    if (it->second.empty()) m_handlers.erase(it);
}

bool NodeEventRouter::follows(std::string_view cmd, const std::string& key) const {
    auto it = m_handlers.find(cmd);
    if (it == m_handlers.end()) return false;
    // An empty key asks whether anyone follows cmd.
    return key.empty() ? !it->second.empty() : it->second.contains(key);
}

void NodeEventRouter::onConnectionLost(const std::string& key, std::function<void()> fn) {
    m_lossHandlers[key] = std::move(fn);
}

void NodeEventRouter::route(const Message& message) {
    auto it = m_handlers.find(message.cmd);
    if (it == m_handlers.end()) return;
    // The copied shared_ptr keeps a handler alive even if it unfollows itself while it runs.
    if (it->second.size() == 1) {
        auto handler = it->second.begin()->second;  // keeps it alive if it unfollows itself
        (*handler)(message);
        return;
    }
    // Delivers to a snapshot in key order. A handler that follows or unfollows during delivery
    // cannot break the loop, and handlers removed meanwhile still get this message.
    std::vector<std::shared_ptr<Handler>> snapshot;
    snapshot.reserve(it->second.size());
    for (auto& [key, h] : it->second) snapshot.push_back(h);
    for (auto& h : snapshot) (*h)(message);
}

}  // namespace veltra
