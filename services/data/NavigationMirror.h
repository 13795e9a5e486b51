#pragma once
// Mirrors the visible grid with the server: a route change to a grid below the home root
// is sent as its path of positions (counted from 1), and a path from the server (counted
// from 0) opens the grid it leads to. Only with the feature appNavigationByLogic, and
// never for a demo account.
#include "core/Json.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltra {

class NodeEventRouter;
class SessionContext;

// The view of the widget tree that navigation needs.
struct NavigationTree {
    std::string rootId;                                                   // the home root ("ambients")
    std::function<std::vector<std::string>(const std::string&)> children;  // ordered child ids
    std::function<std::string(const std::string&)> parent;                // "" at the top
    std::function<bool(const std::string&)> isWidgetNode;                  // exists and is a widget node
    std::function<void(const std::optional<std::string>&)> setActiveGrid;  // may be empty
};

class NavigationMirror {
public:
    NavigationMirror(SessionContext& context, NodeEventRouter& router);
    ~NavigationMirror();
    NavigationMirror(const NavigationMirror&) = delete;
    NavigationMirror& operator=(const NavigationMirror&) = delete;

    void setTree(NavigationTree tree) { m_tree = std::move(tree); }
    // Called with the grid id that an incoming path leads to.
    void setNavigateCallback(std::function<void(const std::string&)> callback) { m_navigate = std::move(callback); }

    // appNavigationEvent {path}; nothing for a demo account or without appNavigationByLogic.
    bool writeAppNavigation(const json::array& path);
    // Follows appNavigationChange (records or their JSON text); nothing for a demo account.
    void listenAppNavigationEvent();

    // A route ("/route/{gridId}") became current.
    void onRouteChanged(const std::string& route);
    // Applies an incoming appNavigationChange record ({path: [...]}).
    void onNavigationChange(const json::value& record);

    // Positions (from 1) of gridId below the root; nullopt when it is not below it.
    static std::optional<json::array> outgoingPath(const NavigationTree& tree, const std::string& gridId);
    // The node a path (from 0) leads to from the root; nullopt when a step misses.
    static std::optional<std::string> walkPath(const NavigationTree& tree, const json::array& path);

private:
    SessionContext& m_context;
    NodeEventRouter& m_router;
    NavigationTree m_tree;
    std::function<void(const std::string&)> m_navigate;
    std::string m_key = "data:navigation";
};

}  // namespace veltra
