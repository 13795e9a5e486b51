/*
 * Tracks the one open detail: its node, the close callbacks its view and actions register, its
 * action list and the preventClose and actionsShown flags, reporting every state change through
 * changed(). open() force-closes any detail already open, resets the per-detail state and, when
 * asked and a navigation exists, writes the page's detail parameters. close() moves the callbacks
 * out and resets the flags before running them, then clears the node and the navigation state and
 * emits closed() with the old id.
 */
#include "widgets/framework/DetailController.h"

#include "core/log/Log.h"
#include "model/component/Behaviour.h"
#include "model/tree/WidgetNode.h"
#include "widgets/framework/PageNavigation.h"

#include <algorithm>

namespace veltra {

DetailController::DetailController(PageNavigation* navigation, QObject* parent)
    : QObject(parent), m_navigation(navigation) {}

DetailController::~DetailController() = default;

// Answers false without touching state for a null or password-locked node; otherwise it always
// opens.
bool DetailController::open(WidgetNode* node, bool throughNavigation, Callback containerClose) {
    if (!node) return false;
    if (node->hasPassword() || node->requiredParentsPassword()) {
        Log::debug("widget:detail:locked", json::object{{"id", node->id()}});
        return false;
    }
    // Forced, so a preventClose left on the old detail cannot block the new one. The old detail's
    // callbacks and closed() signal run before any new state is set.
    if (m_open) close(true);

    m_open = true;
    m_node = node;
    m_nodeId = node->id();
    // Without a navigation object the detail opens as view-hosted, and close() then skips clearing
    // parameters.
    m_throughNavigation = throughNavigation && m_navigation;
    m_containerClose = std::move(containerClose);
    m_viewClose = nullptr;
    m_keyedClose.clear();
    m_unkeyedClose = nullptr;
    // Any list from the previous detail is dropped, so the view must call setDetailActions again
    // after each open.
    m_actions = defaultDetailActions();
    m_actionsShown = false;
    m_preventClose = false;

    // Empty when the node has no behaviour; setDetailParameters then sets only detail.
    const std::string componentId = node->behavior() ? node->behavior()->componentId() : std::string();
    if (m_throughNavigation) {
        m_navigation->setDetailParameters(m_nodeId, componentId);
        Log::info("tracking:detail:open", json::object{{"id", m_nodeId},
                                                       {"renderId", node->renderId()},
                                                       {"componentId", componentId}});
    }
    // The flag is set before the signals fire, so listeners already see isDetailOpen true.
    setNodeOpenFlag(true);
    Q_EMIT changed();
    Q_EMIT opened(QString::fromStdString(m_nodeId));
    return true;
}

bool DetailController::close(bool force) {
    if (!m_open) return false;
    // force bypasses preventClose, and open() uses it when replacing a detail.
    if (m_preventClose && !force) return false;

    // Taken out first: a callback may open another detail.
    Callback view = std::move(m_viewClose);
    auto keyed = std::move(m_keyedClose);
    Callback unkeyed = std::move(m_unkeyedClose);
    Callback container = std::move(m_containerClose);
    const std::string id = m_nodeId;
    // Captured because m_throughNavigation is reset below but still decides the navigation
    // cleanup.
    const bool throughNavigation = m_throughNavigation;

    m_open = false;
    m_viewClose = nullptr;
    m_keyedClose.clear();
    m_unkeyedClose = nullptr;
    m_containerClose = nullptr;
    m_actionsShown = false;
    m_preventClose = false;

    // Runs the view callback, then the keyed callbacks in registration order, then the unkeyed
    // one, then the container's.
    if (view) view();
    for (auto& [key, callback] : keyed)
        if (callback) callback();
    if (unkeyed) unkeyed();
    if (container) container();

    // Writes through m_node, a QPointer, so nothing is written if the node was destroyed
    // meanwhile.
    setNodeOpenFlag(false);
    m_node.clear();
    m_nodeId.clear();
    m_throughNavigation = false;
    if (throughNavigation && m_navigation) {
        m_navigation->clearDetailParameters();
        Log::info("tracking:detail:close", json::object{{"id", id}});
    }
    Q_EMIT changed();
    Q_EMIT closed(QString::fromStdString(id));
    return true;
}

// Keyed callbacks sit in a vector searched linearly. Registering a key again replaces its callback
// in place, keeping its position in the run order.
void DetailController::onCloseDetail(const std::string& key, Callback callback) {
    if (key.empty()) {
        m_unkeyedClose = std::move(callback);
        return;
    }
    auto it = std::find_if(m_keyedClose.begin(), m_keyedClose.end(), [&](const auto& e) { return e.first == key; });
    if (it != m_keyedClose.end())
        it->second = std::move(callback);
    else
        m_keyedClose.emplace_back(key, std::move(callback));
}

void DetailController::setDetailActions(std::vector<DetailAction> actions) {
    m_actions = std::move(actions);
    Q_EMIT changed();
}

std::vector<DetailAction> DetailController::visibleActions() const {
    // With no node open, or the node deleted, the menu is empty.
    if (!m_node) return {};
    return visibleDetailActions(m_actions, *m_node, m_actionContext);
}

void DetailController::setPreventClose(bool prevent) {
    // The setters emit changed() only on an actual change.
    if (m_preventClose == prevent) return;
    m_preventClose = prevent;
    Q_EMIT changed();
}

void DetailController::setActionsShown(bool shown) {
    if (m_actionsShown == shown) return;
    m_actionsShown = shown;
    Q_EMIT changed();
}

void DetailController::setNodeOpenFlag(bool open) {
    // Passes setData an object holding only isDetailOpen.
    if (m_node) m_node->setData(json::object{{"isDetailOpen", open}});
}

}  // namespace veltra
