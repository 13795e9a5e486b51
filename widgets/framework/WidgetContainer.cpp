/*
 * Turns pointer and key input on one grid cell into the cell's action. Input passes through the
 * gesture recogniser, whose outcomes reach onGesture. A click goes through the password gate to
 * runAction, while a long press or a context menu opens the detail. runAction emits clicked when
 * the cell has its own handler; otherwise it picks navigation or the detail from the node and its
 * render mode. Setters that affect gestures call updateGestureOptions, and the view-facing ones
 * emit changed.
 */
#include "widgets/framework/WidgetContainer.h"

#include "core/Config.h"
#include "model/tree/UserInterface.h"
#include "model/tree/WidgetNode.h"
#include "widgets/framework/DetailController.h"
#include "widgets/framework/LinkedGridTarget.h"
#include "widgets/framework/PageNavigation.h"
#include "widgets/framework/PasswordGate.h"
#include "widgets/framework/WidgetTypeRegistry.h"

#include <QtCore/qnamespace.h>

namespace veltra {
namespace {

// Reads the configured list on every call; only string entries equal to the render id match.
bool preventsClickFix(std::string_view renderId) {
    for (const auto& v : CONFIG.list("preventClickFixWidgetTypes"))
        if (v.is_string() && v.as_string() == renderId) return true;
    return false;
}

}  // namespace

WidgetContainer::WidgetContainer(WidgetEnvironment environment, WidgetNode* node, QObject* parent)
    : QObject(parent),
      m_env(std::move(environment)),
      m_node(node),
      m_gestures([this](GestureOutcome outcome) { onGesture(outcome); }) {
    // The type is looked up once; with no node or no registry it stays unset, and canOpenDetail is
    // then false.
    if (m_node && m_env.registry) m_type = m_env.registry->find(m_node->renderId());
    if (m_node) m_mode = renderModeFromJson(m_node->widgetRenderMode());
    // Called here so the recogniser starts with the options that match the initial mode.
    updateGestureOptions();
}

WidgetContainer::~WidgetContainer() = default;

void WidgetContainer::setMode(RenderMode mode) {
    if (m_mode == mode) return;
    m_mode = mode;
    updateGestureOptions();
    Q_EMIT changed();
}

QString WidgetContainer::modeName() const {
    const std::string_view n = renderModeName(m_mode);
    return QString::fromUtf8(n.data(), qsizetype(n.size()));
}

void WidgetContainer::setReadonly(bool readonly) {
    if (m_readonly == readonly) return;
    m_readonly = readonly;
    Q_EMIT changed();
}

void WidgetContainer::setAllowNavigation(bool allow) {
    if (m_allowNavigation == allow) return;
    m_allowNavigation = allow;
    Q_EMIT changed();
}

void WidgetContainer::setVirtualNode(bool isVirtual) {
    if (m_virtual == isVirtual) return;
    m_virtual = isVirtual;
    Q_EMIT changed();
}

void WidgetContainer::setHasOnClick(bool has) {
    if (m_hasOnClick == has) return;
    m_hasOnClick = has;
    Q_EMIT changed();
}

// These two setters emit no changed; they only feed the long-press option.
void WidgetContainer::setAllowLongPress(std::optional<bool> allow) {
    m_allowLongPress = allow;
    updateGestureOptions();
}

void WidgetContainer::setDetailAllowed(bool allowed) {
    m_detailAllowed = allowed;
    updateGestureOptions();
}

void WidgetContainer::updateGestureOptions() {
    GestureOptions options = m_gestures.options();
    options.allowLongPress = longPressEnabled();
    // The touch click fix stays on unless the node's render type is in preventClickFixWidgetTypes.
    options.touchClickFix = !(m_node && preventsClickFix(m_node->renderId()));
    m_gestures.setOptions(options);
}

bool WidgetContainer::navigable() const {
    // A node navigates when it has children or is itself the root of one of the user interface's
    // trees; a virtual entry, or one with navigation turned off, never does.
    if (!m_node || !m_allowNavigation || m_virtual) return false;
    if (!m_node->children().empty()) return true;
    if (m_env.ui)
        for (const auto& [rootId, tree] : m_env.ui->trees())
            if (rootId == m_node->id()) return true;
    return false;
}

bool WidgetContainer::opensLinkedGrid() const {
    return m_node && m_allowNavigation && m_node->isLinkedGridWidget();
}

bool WidgetContainer::canOpenDetail() const {
    return m_node && m_detailAllowed && m_env.detail && m_type && m_type->opensDetail();
}

bool WidgetContainer::longPressEnabled() const {
    // A long press needs a detail that can open; longPressAllowed then decides from the mode, the
    // explicit setting and whether the node is a linked grid.
    return canOpenDetail() && longPressAllowed(m_mode, m_allowLongPress, m_node && m_node->isLinkedGridWidget());
}

WidgetContainer::DefaultAction WidgetContainer::defaultAction() const {
    // Navigation wins over the detail, and a cell with its own click handler gets no default
    // detail.
    if (navigable() || opensLinkedGrid()) return DefaultAction::Navigate;
    if (!m_node || !canOpenDetail() || m_hasOnClick) return DefaultAction::None;
    const json::object merged = m_node->mergedWidgetConfig();
    const json::value* mode = merged.if_contains("mode");
    // Classic mode, on the container or as the mode in the merged widget config, makes a click
    // open the detail; in any other mode the default action is None.
    const bool mergedClassic = mode && renderModeFromJson(*mode) == RenderMode::Classic;
    return m_mode == RenderMode::Classic || mergedClassic ? DefaultAction::OpenDetail : DefaultAction::None;
}

CellStatus WidgetContainer::status() const {
    // Without a node the status is a fixed default.
    if (!m_node) return CellStatus{false, 0, false, false, true};
    CellStatusInputs inputs;
    if (m_env.ui) {
        const json::value* show = m_env.ui->theme().if_contains("showHiddenWidgets");
        inputs.showHiddenWidgets = show && show->is_bool() && show->as_bool();
        inputs.demo = m_env.ui->isDemo();
    }
    // A missing connected callback counts as connected.
    inputs.connected = !m_env.connected || m_env.connected();
    return gridCellStatus(*m_node, inputs);
}

void WidgetContainer::press(qreal x, qreal y, int button, bool touch) {
    if (!isEnabled()) return;
    // Any button other than right or middle counts as left.
    const PointerButton b = button == Qt::RightButton    ? PointerButton::Right
                            : button == Qt::MiddleButton ? PointerButton::Middle
                                                         : PointerButton::Left;
    m_gestures.press(x, y, touch ? PointerKind::Touch : PointerKind::Mouse, b);
}

void WidgetContainer::move(qreal x, qreal y) { m_gestures.move(x, y); }
void WidgetContainer::release(qreal x, qreal y, bool inside) { m_gestures.release(x, y, inside); }
void WidgetContainer::cancel() { m_gestures.cancel(); }

bool WidgetContainer::key(int qtKey) {
    if (!isEnabled()) return false;
    return m_gestures.key(qtKey);
}

bool WidgetContainer::rightClick(int modifiers) {
    // No context menu when no detail can open; the recogniser is told whether any modifier is
    // held.
    if (!isEnabled() || !canOpenDetail()) return false;
    const int held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return m_gestures.contextMenu((modifiers & held) != 0);
}

void WidgetContainer::onGesture(GestureOutcome outcome) {
    // Every gesture outcome counts as user interaction, noted before the action runs.
    if (m_env.ui) m_env.ui->noteUserInteraction();
    switch (outcome) {
    case GestureOutcome::Click: onClick(); break;
    case GestureOutcome::LongPress:
    case GestureOutcome::ContextMenu: openDetail(); break;
    }
}

void WidgetContainer::onClick() {
    if (!m_node) return;
    // The action may run later, after the password is answered, so it holds a QPointer and does
    // nothing once the container is gone.
    QPointer<WidgetContainer> self(this);
    auto action = [self] {
        if (self) self->runAction();
    };
    // Without a gate a click on a protected node is dropped, while an unprotected one runs at
    // once.
    if (m_env.passwords)
        m_env.passwords->request(m_node, std::move(action));
    else if (!m_node->hasPassword())
        action();
}

void WidgetContainer::runAction() {
    if (!m_node) return;
    if (m_hasOnClick) {
        Q_EMIT clicked();
        return;
    }
    switch (defaultAction()) {
    // While a user scenario is being recorded, navigation replaces the current entry instead of
    // adding one.
    case DefaultAction::Navigate: navigate(m_env.ui && m_env.ui->userScenarioRecording().active); break;
    case DefaultAction::OpenDetail: openDetail(); break;
    case DefaultAction::None: break;
    }
}

void WidgetContainer::navigate(bool replace) {
    // A linked grid navigates to its target rather than to itself.
    WidgetNode* target = opensLinkedGrid() ? linkedGridTarget(m_node) : m_node.data();
    if (m_env.navigation) {
        // An entry of a list stands far from its page: walk there so Back retraces the tree.
        if (m_virtual)
            m_env.navigation->openPagePath(target->path(), replace);
        else
            m_env.navigation->openChildPage(target->id(), replace);
    }
    // navigated fires even without a navigation service.
    Q_EMIT navigated(QString::fromStdString(target->id()));
}

bool WidgetContainer::openDetail() {
    // Checked again because a long press or a context menu reaches here directly, without
    // runAction.
    if (!canOpenDetail()) return false;
    return m_env.detail->open(m_node);
}

}  // namespace veltra
