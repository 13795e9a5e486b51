/*
 * Keeps the client's current grid and the server's navigation path in step, in both directions. A
 * route change to "/route/{id}" marks that grid active through the tree's setActiveGrid, turns it
 * into 1-based positions below the root with outgoingPath, and sends them with writeAppNavigation.
 * Once listenAppNavigationEvent has run, each incoming appNavigationChange record is walked from
 * the root with 0-based indices by walkPath, and the node it reaches goes to the navigate
 * callback. Both directions read the NavigationTree given to setTree; while its functions are
 * empty, neither path can be built.
 */
#include "services/data/NavigationMirror.h"

#include "core/log/Log.h"
#include "services/data/NodeEventRouter.h"
#include "services/data/SessionContext.h"
#include "services/data/SessionRequest.h"
#include "session/protocol/Commands.h"

#include <algorithm>

namespace veltra {

NavigationMirror::NavigationMirror(SessionContext& context, NodeEventRouter& router) : m_context(context), m_router(router) {}

// The router's handler captures this, so it must be removed here or a later appNavigationChange
// would reach a destroyed object.
NavigationMirror::~NavigationMirror() { m_router.unfollow(cmd::appNavigationChange, m_key); }

bool NavigationMirror::writeAppNavigation(const json::array& path) {
    // True only means the request was issued; the server's refusal is never reported back to the
    // caller.
    if (m_context.isDemo() || !m_context.hasFeature("appNavigationByLogic") || !m_context.activeNode()) return false;
    // The final true is sessionRequest's ignoreResponse flag; with no logPayload the path itself
    // goes to the debug line.
    sessionRequest(m_context, "session:navigation:write", cmd::appNavigationEvent, json::object{{"path", path}}, nullptr,
                   true)
        .catchError([](std::exception_ptr e) { Log::warn("session:navigation:write:error", errorToJSON(e)); });
    return true;
}

void NavigationMirror::listenAppNavigationEvent() {
    if (m_context.isDemo()) return;
    // Following again under the same fixed key replaces the earlier handler, so calling this twice
    // never delivers an event twice.
    m_router.follow(cmd::appNavigationChange, m_key, [this](const Message& m) {
        // String data is JSON text; text that fails to parse is dropped without a warning.
        if (m.data.is_string()) {
            bool ok = false;
            const json::value parsed = parseJsonOrNull(asView(m.data.get_string()), &ok);
            if (ok) onNavigationChange(parsed);
            return;
        }
        onNavigationChange(m.data);
    });
}

std::optional<json::array> NavigationMirror::outgoingPath(const NavigationTree& tree, const std::string& gridId) {
    if (!tree.parent || !tree.children) return std::nullopt;
    std::vector<std::int64_t> positions;
    std::string node = gridId;
    // Climbs from gridId to the root, recording each node's 1-based place among its parent's
    // children. Example: root children [a,b], b children [x,y,z]; for z it records 3, then 2 for
    // b, and the path becomes [2,3].
    for (int depth = 0; node != tree.rootId; ++depth) {
        // At most 65 levels are climbed; deeper grids and parent cycles both give nullopt.
        if (node.empty() || depth > 64) return std::nullopt;  // not below the root (or a cycle)
        const std::string parent = tree.parent(node);
        if (parent.empty()) return std::nullopt;
        const auto siblings = tree.children(parent);
        const auto it = std::find(siblings.begin(), siblings.end(), node);
        // A parent that does not list the node among its children breaks the chain.
        if (it == siblings.end()) return std::nullopt;
        positions.push_back(static_cast<std::int64_t>(it - siblings.begin()) + 1);
        node = parent;
    }
    // gridId equal to the root gives no steps, so the root itself is never sent.
    if (positions.empty()) return std::nullopt;
    json::array out;
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) out.emplace_back(*it);
    return out;
}

std::optional<std::string> NavigationMirror::walkPath(const NavigationTree& tree, const json::array& path) {
    if (!tree.children) return std::nullopt;
    std::string node = tree.rootId;
    for (const json::value& step : path) {
        if (!step.is_number()) return std::nullopt;
        const double index = step.to_number<double>();
        const auto children = tree.children(node);
        // Rejects negative, out-of-range and fractional steps; for example, 1.5 differs from its
        // integer part 1 and fails.
        if (index < 0 || index >= static_cast<double>(children.size()) || index != static_cast<std::int64_t>(index))
            return std::nullopt;
        node = children[static_cast<std::size_t>(index)];
        // When isWidgetNode is set, every node reached must be a widget node. An empty path
        // returns the root without this check.
        if (tree.isWidgetNode && !tree.isWidgetNode(node)) return std::nullopt;
    }
    return node;
}

void NavigationMirror::onRouteChanged(const std::string& route) {
    static constexpr std::string_view prefix = "/route/";
    if (!route.starts_with(prefix) || !m_context.activeNode()) return;
    const std::string gridId = route.substr(prefix.size());
    // A grid that is not a widget node clears the active grid and sends nothing.
    if (m_tree.isWidgetNode && !m_tree.isWidgetNode(gridId)) {
        if (m_tree.setActiveGrid) m_tree.setActiveGrid(std::nullopt);
        return;
    }
    if (m_tree.setActiveGrid) m_tree.setActiveGrid(gridId);
    // The grid is made active even when no path can be built for it.
    if (auto path = outgoingPath(m_tree, gridId)) writeAppNavigation(*path);
}

void NavigationMirror::onNavigationChange(const json::value& record) {
    const json::value* path = record.is_object() ? record.get_object().if_contains("path") : nullptr;
    if (!path || !path->is_array()) {
        Log::warn("session:navigation:path:invalid", json::object{{"record", record}});
        return;
    }
    const auto target = walkPath(m_tree, path->get_array());
    if (!target) {
        Log::warn("session:navigation:path:invalid", json::object{{"path", *path}});
        return;
    }
    // Without a navigate callback, a valid path only passes validation.
    if (m_navigate) m_navigate(*target);
}

}  // namespace veltra
