/*
 * Filters the detail action menu down to the entries this client handles and carries them out
 * against the bound node's UserInterface. bind() must be called whenever the controller's open
 * node changes. Until then, entries(), isChecked() and run() return empty or false. A favourite
 * toggle is only recorded in a shared pending flag and applied by a close callback registered on
 * the controller. Changes to the default grid, label and background are written to the interface
 * at once.
 */
#include "host/viewmodels/DetailActionRunner.h"

#include "core/log/Log.h"
#include "model/tree/UserInterface.h"
#include "model/tree/WidgetNode.h"
#include "widgets/framework/DetailController.h"
#include "widgets/framework/WidgetPreferences.h"

#include <algorithm>
#include <utility>

namespace veltra {
namespace {

constexpr std::string_view kLabel = "WidgetLabelAction";
constexpr std::string_view kFavorite = "FavoriteAction";
constexpr std::string_view kBackground = "WidgetBackgroundAction";
constexpr std::string_view kDefaultGrid = "WidgetDefaultGridAction";

}  // namespace

bool DetailActionRunner::carriesOut(const DetailAction& action) {
    // An entry with no renderId belongs to a detail view and is identified by its key; an entry
    // with neither is dropped.
    if (action.renderId.empty()) return !action.key.empty();
    static const std::string_view kCarriedOut[] = {kLabel, kFavorite, kBackground, kDefaultGrid};
    return std::find(std::begin(kCarriedOut), std::end(kCarriedOut), action.renderId) != std::end(kCarriedOut);
}

void DetailActionRunner::bind(DetailController* controller, WidgetNode* node) {
    // A new node gets a fresh pending flag, so a toggle still pending for the previous node's
    // close callback is never read as this node's. Rebinding the same node keeps its pending
    // toggle.
    if (node != m_node) m_pendingFavorite = std::make_shared<std::optional<bool>>();
    m_controller = controller;
    m_node = node;
}

std::vector<DetailAction> DetailActionRunner::entries() const {
    if (!m_controller || !m_node) return {};
    DetailActionContext context = m_controller->actionContext();
    if (const UserInterface* ui = m_node->userInterface())
        context.isDefaultGrid = context.isDefaultGrid || isUserDefaultGrid(*ui, m_node->id());
    std::vector<DetailAction> out;
    for (DetailAction& a : visibleDetailActions(m_controller->detailActions(), *m_node, context))
        if (carriesOut(a)) out.push_back(std::move(a));
    return out;
}

bool DetailActionRunner::isChecked(const std::string& renderId) const {
    if (!m_node) return false;
    if (renderId == kFavorite) return isFavorite();
    if (renderId == kDefaultGrid) {
        const UserInterface* ui = m_node->userInterface();
        return ui && isUserDefaultGrid(*ui, m_node->id());
    }
    return false;
}

bool DetailActionRunner::run(const std::string& renderId) {
    UserInterface* ui = m_node ? m_node->userInterface() : nullptr;
    if (!ui || !m_controller) return false;
    if (renderId == kFavorite) {
        *m_pendingFavorite = !isFavorite();
        toggleFavoriteOnClose();
        return true;
    }
    if (renderId == kDefaultGrid) {
        toggleUserDefaultGrid(*ui, m_node->id());
        Log::info("widget:detail:action:default-grid",
                  json::object{{"id", m_node->id()}, {"isDefault", isUserDefaultGrid(*ui, m_node->id())}});
        return true;
    }
    return false;
}

bool DetailActionRunner::isFavorite() const {
    if (*m_pendingFavorite) return **m_pendingFavorite;
    const UserInterface* ui = m_node ? m_node->userInterface() : nullptr;
    return ui && ui->isFavoriteWidgetNode(m_node);
}

void DetailActionRunner::toggleFavoriteOnClose() {
    // Applied on close: the favourites page under an open detail does not change beneath it.
    m_controller->onCloseDetail(std::string(kFavorite), [pending = m_pendingFavorite, node = m_node] {
        // Clearing the pending value here makes isFavorite read the tree's state again after the
        // detail closes.
        const std::optional<bool> wanted = std::exchange(*pending, std::nullopt);
        UserInterface* ui = node ? node->userInterface() : nullptr;
        // Nothing changes when the node or its interface is gone, nothing is pending, or the tree
        // already has the wanted state; the toggle is called only when it would flip the mark.
        if (!ui || !wanted || ui->isFavoriteWidgetNode(node) == *wanted) return;
        ui->toggleFavoriteWidgetNode(node);
        Log::info("widget:detail:action:favorite", json::object{{"id", node->id()}, {"favorite", *wanted}});
    });
}

QString DetailActionRunner::ownLabel() const {
    const UserInterface* ui = m_node ? m_node->userInterface() : nullptr;
    return ui ? QString::fromStdString(ownWidgetLabel(*ui, m_node->id())) : QString();
}

void DetailActionRunner::rename(const QString& label) {
    UserInterface* ui = m_node ? m_node->userInterface() : nullptr;
    if (!ui) return;
    // Whitespace is trimmed first, so a label made only of spaces is stored as empty.
    setOwnWidgetLabel(*ui, m_node->id(), label.trimmed().toStdString());
    Log::info("widget:detail:action:rename", json::object{{"id", m_node->id()}});
}

QString DetailActionRunner::backgroundColor() const {
    const UserInterface* ui = m_node ? m_node->userInterface() : nullptr;
    return ui ? QString::fromStdString(widgetBackgroundColor(*ui, m_node->id())) : QString();
}

void DetailActionRunner::setBackgroundColor(const QString& color) {
    UserInterface* ui = m_node ? m_node->userInterface() : nullptr;
    if (!ui) return;
    setWidgetBackgroundColor(*ui, m_node->id(), color.toStdString());
    Log::info("widget:detail:action:background", json::object{{"id", m_node->id()}, {"color", color.toStdString()}});
}

}  // namespace veltra
