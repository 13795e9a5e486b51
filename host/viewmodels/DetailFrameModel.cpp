/*
 * Exposes to QML the state of whatever node a DetailController has open. When the controller
 * changes or is destroyed, follow() runs; it rebinds if the open node differs, then emits changed
 * and refreshes the timestamp. bind() replaces the tree, storage and behaviour connections, the
 * per-node view model and the detail view path, and rebuilds the shared palettes when the
 * interface differs. Menu entries and their actions go through the owned DetailActionRunner. A
 * one-second timer keeps the since-change text current while it is shown and a detail is open.
 */
#include "host/viewmodels/DetailFrameModel.h"

#include "core/log/Log.h"
#include "host/viewmodels/GridCellViewModels.h"
#include "host/viewmodels/GridModel.h"
#include "model/tree/UserInterface.h"
#include "model/tree/WidgetNode.h"
#include "assets/themes/Themes.h"
#include "services/boot/Model.h"
#include "widgets/framework/DetailController.h"
#include "widgets/framework/JsonVariant.h"
#include "widgets/framework/WidgetBehavior.h"
#include "host/viewmodels/GridTicker.h"
#include "widgets/framework/WidgetTypeRegistry.h"
#include "widgets/lighting/SharedPaletteViewModel.h"

namespace veltra {

namespace {

const json::value* member(const json::object& record, std::string_view key) { return record.if_contains(key); }

// Reads mapModeStyle.detailViewMode from the node's merged config; a missing or mistyped member at
// either level means no popup.
bool mapStyleAsksForPopup(const WidgetNode& node) {
    const json::object config = node.mergedWidgetConfig();
    const json::value* style = member(config, "mapModeStyle");
    if (!style || !style->is_object()) return false;
    const json::value* mode = member(style->get_object(), "detailViewMode");
    return mode && mode->is_string() && mode->get_string() == "popup";
}

}  // namespace

DetailFrameModel::DetailFrameModel(QObject* parent) : QObject(parent) {}

// Cuts the three connections that bind() made before the members are destroyed.
DetailFrameModel::~DetailFrameModel() {
    disconnect(m_treeConnection);
    disconnect(m_behaviorConnection);
    disconnect(m_storageConnection);
}

QObject* DetailFrameModel::controller() const { return m_controller.data(); }

void DetailFrameModel::setController(QObject* controller) {
    auto* next = qobject_cast<DetailController*>(controller);
    // qobject_cast gives null for any object of another type, so setting a non-controller acts
    // like clearing the controller.
    if (next == m_controller) return;
    if (m_controller) disconnect(m_controller, nullptr, this, nullptr);
    m_controller = next;
    if (m_controller) {
        connect(m_controller, &DetailController::changed, this, &DetailFrameModel::follow);
        // Connecting destroyed lets follow react when the controller is deleted, as well as when
        // it changes.
        connect(m_controller, &QObject::destroyed, this, &DetailFrameModel::follow);
    }
    Q_EMIT controllerChanged();
    // Runs once at once, so a controller that already has a node open is shown without waiting for
    // its next change.
    follow();
}

QObject* DetailFrameModel::model() const { return m_model.data(); }

void DetailFrameModel::setModel(QObject* model) {
    auto* next = qobject_cast<Model*>(model);
    if (next == m_model) return;
    m_model = next;
    Q_EMIT changed();
}

void DetailFrameModel::setTimestampShown(bool shown) {
    if (shown == m_timestampShown) return;
    m_timestampShown = shown;
    Q_EMIT changed();
    tick();
}

bool DetailFrameModel::isOpen() const { return m_controller && m_controller->isOpen() && m_node; }
QString DetailFrameModel::nodeId() const { return QString::fromStdString(m_nodeId); }
QString DetailFrameModel::label() const { return m_node ? QString::fromStdString(m_node->label()) : QString(); }

QVariantList DetailFrameModel::actions() const {
    QVariantList out;
    if (!isOpen()) return out;
    for (const DetailAction& a : m_runner.entries())
        out.append(QVariantMap{{QStringLiteral("renderId"), QString::fromStdString(a.renderId)},
                               {QStringLiteral("key"), QString::fromStdString(a.key)},
                               {QStringLiteral("label"), QString::fromStdString(a.label)},
                               {QStringLiteral("checked"), m_runner.isChecked(a.renderId)}});
    return out;
}

bool DetailFrameModel::actionsShown() const { return isOpen() && m_controller->actionsShown(); }

bool DetailFrameModel::popup() const {
    // Only map widgets whose config asks for a popup qualify. Without a model no theme can forbid
    // the popup, so it stands.
    if (!m_node || !m_node->isInsideMap() || !mapStyleAsksForPopup(*m_node)) return false;
    if (!m_model) return true;
    const json::value* allowed = member(m_model->themes().activeConfig(), "widgetDetailAsPopup");
    // The theme forbids the popup only with an explicit boolean false; a missing or non-boolean
    // widgetDetailAsPopup allows it.
    return !(allowed && allowed->is_bool() && !allowed->get_bool());
}

bool DetailFrameModel::isSyncing() const {
    auto* behavior = m_node ? qobject_cast<WidgetBehavior*>(m_node->behavior().get()) : nullptr;
    return behavior && behavior->showsSyncing();
}

QObject* DetailFrameModel::hsvPalette() const { return m_hsvPalette.get(); }
QObject* DetailFrameModel::temperaturePalette() const { return m_temperaturePalette.get(); }

void DetailFrameModel::toggleActions() {
    if (!isOpen()) return;
    if (m_controller->actionsShown())
        m_controller->hideDetailActions();
    else if (hasActions())
        m_controller->showDetailActions();
}

void DetailFrameModel::hideActions() {
    if (m_controller) m_controller->hideDetailActions();
}

bool DetailFrameModel::closeDetail() { return m_controller && m_controller->close(); }

void DetailFrameModel::setDetailActions(const QVariantList& actions) {
    if (!m_controller) return;
    std::vector<DetailAction> list;
    for (const QVariant& entry : actions) {
        const json::value record = variantToJson(entry);
        // Entries that do not convert to JSON objects are skipped, and the controller's list is
        // replaced as a whole.
        if (record.is_object()) list.push_back(detailActionFromJson(record.get_object()));
    }
    m_controller->setDetailActions(std::move(list));
}

void DetailFrameModel::triggerAction(const QString& renderId) {
    // The menu closes before the action runs, whatever the entry turns out to do.
    hideActions();
    Log::info("widget:detail:action", json::object{{"id", m_nodeId}, {"renderId", renderId.toStdString()}});
    const std::string id = renderId.toStdString();
    // run() handles the favourite and default-grid entries itself; the label and background
    // entries need an editor in QML. actionTriggered is emitted for every choice so other handlers
    // can answer.
    if (m_runner.run(id))
        Q_EMIT changed();
    else if (id == "WidgetLabelAction" || id == "WidgetBackgroundAction")
        Q_EMIT editorRequested(renderId);
    Q_EMIT actionTriggered(renderId);
}

void DetailFrameModel::rename(const QString& label) { m_runner.rename(label); }

void DetailFrameModel::setBackgroundColor(const QString& color) { m_runner.setBackgroundColor(color); }

QVariant DetailFrameModel::nodeData(const QString& key) const {
    if (!m_node) return {};
    const json::value* v = m_node->data().if_contains(key.toStdString());
    return v ? jsonToVariant(*v) : QVariant();
}

void DetailFrameModel::setNodeData(const QString& key, const QVariant& value) {
    if (m_node) m_node->setData(json::object{{key.toStdString(), variantToJson(value)}});
}

void DetailFrameModel::follow() {
    WidgetNode* node = m_controller && m_controller->isOpen() ? m_controller->node() : nullptr;
    // A QPointer to a deleted node reads as null while m_nodeId still holds its id; the second
    // test clears that stale binding.
    if (node != m_node || (!node && !m_nodeId.empty())) bind(node);
    Q_EMIT changed();
    tick();
}

void DetailFrameModel::bind(WidgetNode* node) {
    // The old connections are cut before m_node changes, so signals from the previous node's
    // interface or behaviour stop reaching this frame.
    disconnect(m_treeConnection);
    disconnect(m_behaviorConnection);
    disconnect(m_storageConnection);
    m_node = node;
    m_runner.bind(m_controller, node);
    m_nodeId = node ? node->id() : std::string();
    // Each binding makes a new cell view model, and the unique_ptr deletes the previous one.
    m_viewModel = node ? makeCellViewModel(node) : nullptr;
    const WidgetType* type = node ? WidgetTypeRegistry::global().find(node->renderId()) : nullptr;
    m_detailView = GridModel::detailViewFor(type);
    UserInterface* ui = node ? node->userInterface() : nullptr;
    if (ui) {
        m_treeConnection = connect(ui, &UserInterface::treesChanged, this, &DetailFrameModel::onTreesChanged);
        // The user's label, background and start page live in the storage record.
        m_storageConnection = connect(ui, &UserInterface::storageChanged, this, &DetailFrameModel::changed);
        // Palettes are rebuilt only when the interface differs or none exist yet. Moving between
        // nodes of one interface keeps the same palette objects, and with no interface the old
        // ones stay.
        if (ui != m_paletteUi || !m_hsvPalette) {
            m_paletteUi = ui;
            m_hsvPalette = std::make_unique<lighting::SharedPaletteViewModel>(ui, false);
            m_temperaturePalette = std::make_unique<lighting::SharedPaletteViewModel>(ui, true);
        }
    }
    if (auto* behavior = node ? qobject_cast<WidgetBehavior*>(node->behavior().get()) : nullptr)
        m_behaviorConnection = connect(behavior, &Behaviour::stateChanged, this, &DetailFrameModel::tick);
}

void DetailFrameModel::onTreesChanged() {
    // The tree was replaced: the open node is another object now, or gone.
    WidgetNode* node = m_node;
    UserInterface* ui = node ? node->userInterface() : nullptr;
    // Returns only when no node is bound or the interface still maps the id to this same object. A
    // node that has lost its interface counts as vanished.
    if (!node || (ui && ui->getWidget(node->id()) == node)) return;
    Log::debug("widget:detail:vanished", json::object{{"id", m_nodeId}});
    if (m_controller) m_controller->close(true);
    bind(nullptr);
    Q_EMIT changed();
    Q_EMIT nodeVanished();
}

void DetailFrameModel::tick() {
    QString text;
    if (m_timestampShown && isOpen()) {
        const Behaviour* behavior = m_node->behavior().get();
        // A node without a behaviour passes 0 as the remote timestamp.
        text = sinceChangeText(clock().nowMs(), behavior ? behavior->record().remoteTimestamp() : 0);
        // Each tick restarts the one-second timer, so the text refreshes every second while shown
        // and open; in any other state the timer stops and the text is cleared.
        m_timer.start(1000, [this] { tick(); });
    } else {
        m_timer.stop();
    }
    m_timestampText = text;
    Q_EMIT timestampChanged();
}

}  // namespace veltra
