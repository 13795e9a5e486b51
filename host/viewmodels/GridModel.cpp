/*
 * Qt list model with one row per drawable child of a grid node; each row carries the cell's views,
 * status and packed position. setGrid rebuilds everything: makeCell filters and builds each cell,
 * readStatus fills its displayed values, watch connects its sources, and relayout packs the drawn
 * cells' spans into m_rects, which stays index-aligned with m_cells. Source signals only set a
 * dirty flag, and a zero-delay single-shot timer batches them into flushDirty. flushDirty re-reads
 * each dirty cell and emits dataChanged for just the roles whose values moved. A changed link or
 * type cannot be patched and leads to a deferred full rebuild.
 */
#include "host/viewmodels/GridModel.h"

#include "host/viewmodels/GridCellViewModels.h"
#include "model/component/Behaviour.h"
#include "model/tree/UserInterface.h"
#include "model/tree/VirtualWidgetNode.h"
#include "model/tree/WidgetNode.h"
#include "widgets/framework/DetailController.h"
#include "widgets/framework/PasswordGate.h"
#include "widgets/framework/WidgetBehavior.h"
#include "widgets/framework/WidgetPreferences.h"
#include "widgets/framework/WidgetType.h"
#include "widgets/framework/WidgetTypeRegistry.h"

#include <QColor>
#include <QQmlEngine>
#include <QSet>

#include <algorithm>

namespace veltra {

namespace {

const QString kLinkedGridCellView = QStringLiteral("cells/LinkedGridCell.qml");

// The views this host ships; a name outside the set falls back to the generic cell.
const QSet<QString>& shippedCellViews() {
    // Built once on the first call and shared afterwards.
    static const QSet<QString> views{
        QStringLiteral("cells/GenericCell.qml"), QStringLiteral("cells/SwitchCell.qml"),
        QStringLiteral("cells/DimmerCell.qml"),  QStringLiteral("cells/LightCell.qml"),
        QStringLiteral("cells/PulseCell.qml"),   QStringLiteral("cells/RakoRoomCell.qml"),
    };
    return views;
}

const QSet<QString>& shippedDetailViews() {
    static const QSet<QString> views{
        QStringLiteral("details/SwitchDetail.qml"),
        QStringLiteral("details/DimmerDetail.qml"),
        QStringLiteral("details/LightDetail.qml"),
        QStringLiteral("details/PulseDetail.qml"),
        QStringLiteral("details/RakoRoomDetail.qml"),
    };
    return views;
}

// Both light kinds share one cell and one detail.
QString lightView(QString view) {
    // For example, cells/RgbLightCell.qml becomes cells/LightCell.qml before the shipped-set
    // check.
    view.replace(QStringLiteral("RgbLight"), QStringLiteral("Light"));
    view.replace(QStringLiteral("WhiteLight"), QStringLiteral("Light"));
    return view;
}

// Copies by pointer and length, so the text needs no terminator.
QString qstr(const json::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Tries the configured icon string first, then a default icon that is a string, then the id inside
// a default icon object; empty when none applies.
QString iconKey(const WidgetNode& node) {
    if (const auto* icon = node.config().if_contains("icon"); icon && icon->is_string()) return qstr(icon->get_string());
    const json::value fallback = node.defaultIcon();
    if (fallback.is_string()) return qstr(fallback.get_string());
    if (const json::object* entry = fallback.if_object())
        if (const json::value* id = entry->if_contains("id"); id && id->is_string()) return qstr(id->get_string());
    return {};
}

// The icon entry's own colour where it is enabled ("#AARRGGBB"), else empty.
QString iconColor(const WidgetNode& node) {
    const json::value icon = node.defaultIcon();
    const json::object* entry = icon.if_object();
    const json::value* color = entry ? entry->if_contains("color") : nullptr;
    const json::object* c = color ? color->if_object() : nullptr;
    if (!c) return {};
    const json::value* enabled = c->if_contains("enabled");
    if (!enabled || !enabled->is_bool() || !enabled->as_bool()) return {};
    // Missing or non-numeric channels fall back to 0 for colour and 1 for alpha. Values are then
    // clamped, so R 300 becomes 255 and A 2 becomes fully opaque.
    auto channel = [c](std::string_view key, double fallback) {
        const json::value* v = c->if_contains(key);
        return v && v->is_number() ? v->to_number<double>() : fallback;
    };
    QColor rgb(std::clamp(int(channel("R", 0)), 0, 255), std::clamp(int(channel("G", 0)), 0, 255),
               std::clamp(int(channel("B", 0)), 0, 255));
    rgb.setAlphaF(float(std::clamp(channel("A", 1), 0.0, 1.0)));
    return rgb.name(QColor::HexArgb);
}

int resolvedColumns(const WidgetNode& grid) {
    const json::value columns = grid.resolvedColumns();
    // A setting that is not an integer uses the automatic count. Either value is clamped to 1..24,
    // so 0 gives 1 and 40 gives 24.
    std::int64_t n = columns.is_int64() ? columns.get_int64() : grid.autoResolvedColumns();
    return int(std::clamp<std::int64_t>(n, 1, 24));
}

// Height ÷ width of one unit from `childrenAspectRatio` ({width 4, height 1} by default).
double unitAspectOf(const json::object& gridConfig) {
    double width = 4, height = 1;
    if (const json::value* ratio = gridConfig.if_contains("childrenAspectRatio"); ratio && ratio->is_object()) {
        const json::object& r = ratio->as_object();
        if (const json::value* w = r.if_contains("width"); w && w->is_number()) width = w->to_number<double>();
        if (const json::value* h = r.if_contains("height"); h && h->is_number()) height = h->to_number<double>();
    }
    // The negated tests also catch NaN. The defaults give 1/4 = 0.25, {width 2, height 3} gives
    // 1.5, and {width 100, height 1} gives 0.01, which is raised to 0.05.
    if (!(width > 0) || !(height > 0)) return 0.25;
    return std::clamp(height / width, 0.05, 20.0);
}

bool themeFlag(const UserInterface* ui, std::string_view key, bool fallback) {
    if (!ui) return fallback;
    const json::value* v = ui->theme().if_contains(key);
    // A missing or non-boolean theme entry also gives the fallback.
    return v && v->is_bool() ? v->as_bool() : fallback;
}

}  // namespace

// State of one row. Only the fields copied into refreshCell's snapshot are compared for change.
// container is declared last, so it is destroyed first; that drops the connections watch made with
// it as context before the rest of the cell goes.
struct GridModel::Cell {
    QPointer<TreeItem> item;
    QPointer<WidgetNode> node;  // the node drawn: the item itself or the node it links to
    QPointer<Behaviour> behavior;
    bool isVirtual = false;
    bool linkedGrid = false;
    // Placeholder cells are drawn as labels and allow no navigation or detail.
    bool placeholder = false;
    QString nodeId;
    QString linkedNodeId;
    QString label;
    QString icon;
    QString iconColor;
    QString renderId;
    QString cellView;
    QString detailView;
    RenderMode mode = RenderMode::Generic;
    GridSpan span;
    CellStatus status;
    bool syncing = false;
    // Set by markDirty and cleared when flushDirty re-reads the cell.
    bool dirty = false;
    // The behaviour record's remote timestamp, or 0 when there is no behaviour.
    std::int64_t changedAt = 0;
    QString timerText;
    QString background;
    std::unique_ptr<QObject> viewModel;
    std::unique_ptr<WidgetContainer> container;
};

GridModel::GridModel(WidgetEnvironment environment, QObject* parent)
    : QAbstractListModel(parent), m_env(std::move(environment)), m_ticker(std::make_unique<GridTicker>()) {
    // A zero-interval single shot runs once the current events are handled, so a burst of changes
    // yields one flush.
    m_flush.setSingleShot(true);
    m_flush.setInterval(0);
    connect(&m_flush, &QTimer::timeout, this, &GridModel::flushDirty);
    // A state timer ticks once a second: only the cells of its widget are read again.
    if (m_env.ui)
        connect(m_env.ui, &UserInterface::widgetTimerChanged, this, [this](const QString& widgetId) {
            // List entries are matched by the id of the node they link to.
            for (auto& cell : m_cells)
                if ((cell->isVirtual ? cell->linkedNodeId : cell->nodeId) == widgetId) markDirty(cell.get());
        });
    // The user's own labels and backgrounds live in the storage record.
    if (m_env.ui)
        connect(m_env.ui, &UserInterface::storageChanged, this, [this](const QString& key) {
            const std::string k = key.toStdString();
            // An empty key counts as any change and refreshes every cell.
            if (!k.empty() && k != storage_keys::kWidgetLabels && k != storage_keys::kBackgrounds) return;
            for (auto& cell : m_cells) markDirty(cell.get());
        });
    // The frames see this page's connection state together with the shell's.
    auto outer = m_env.connected;
    // outer is captured by value before the replacement, so the new predicate does not call
    // itself. Containers built later copy m_env and so see both states.
    m_env.connected = [this, outer] { return m_connected && (!outer || outer()); };
}

GridModel::~GridModel() {
    disconnect(m_gridConnection);
    // Containers go before the cells' nodes may be touched by their destruction.
    m_cells.clear();
}

// A missing type, a type not built for the family, or a view outside the shipped set all give the
// generic cell.
QString GridModel::cellViewFor(const WidgetType* type) {
    if (!type || !type->familyBuilt) return kGenericCellView;
    const QString view = lightView(type->cellView);
    return shippedCellViews().contains(view) ? view : kGenericCellView;
}

QString GridModel::detailViewFor(const WidgetType* type) {
    // Empty when the type opens no detail or its view is not shipped; the cell then offers no
    // detail view.
    if (!type || !type->opensDetail()) return {};
    const QString view = lightView(type->detailView);
    return shippedDetailViews().contains(view) ? view : QString();
}

// Returns null, leaving the child out of the model, for timer entries, entries with no linked
// node, items that are not widget nodes, nodes without a render id and, when a registry exists,
// render ids the registry does not know.
std::unique_ptr<GridModel::Cell> GridModel::makeCell(TreeItem* item, WidgetNode* grid) {
    auto cell = std::make_unique<Cell>();
    cell->item = item;
    WidgetNode* node = nullptr;
    Behaviour* behavior = nullptr;
    json::object size;
    if (auto* entry = qobject_cast<VirtualWidgetNode*>(item)) {
        if (entry->isTimer()) return nullptr;
        node = entry->linkedNode();
        if (!node) return nullptr;
        // An entry's own behaviour and size take precedence over those of the linked node.
        behavior = entry->behavior() ? entry->behavior().get() : node->behavior().get();
        size = entry->size() ? *entry->size() : node->size();
        cell->isVirtual = true;
        cell->linkedNodeId = QString::fromStdString(node->id());
    } else {
        node = qobject_cast<WidgetNode*>(item);
        if (!node) return nullptr;
        behavior = node->behavior().get();
        size = node->size();
    }
    std::string renderId = node->renderId();
    if (renderId.empty()) renderId = "DefaultWidget";
    const WidgetType* type = m_env.registry ? m_env.registry->find(renderId) : nullptr;
    // A node whose type has no widget view is not drawn at all.
    if (renderId == "DefaultWidget" || (m_env.registry && !type)) return nullptr;

    cell->node = node;
    cell->behavior = behavior;
    // This is the item's id: for a list entry it is the entry's own id, and the linked node's id
    // is kept separately.
    cell->nodeId = QString::fromStdString(item->id());
    cell->renderId = QString::fromStdString(renderId);
    cell->span = gridSpanFromSize(size);
    cell->linkedGrid = node->isLinkedGridWidget();
    cell->placeholder = renderId == "DefaultPlaceholderWidget";
    const json::object gridConfig = grid->mergedGridConfig();
    const json::value* childrenMode = gridConfig.if_contains("childrenDefaultMode");
    // For cells that are not placeholders, the grid's childrenDefaultMode (or a null value) is
    // passed to resolveRenderMode.
    cell->mode = cell->placeholder ? RenderMode::Label
                                   : resolveRenderMode(*node, nullptr, childrenMode ? *childrenMode : json::value());
    if (cell->linkedGrid) {
        cell->cellView = kLinkedGridCellView;
    } else {
        cell->cellView = cellViewFor(type);
        cell->detailView = cell->placeholder ? QString() : detailViewFor(type);
        if (cell->cellView != kGenericCellView) cell->viewModel = makeCellViewModel(node, behavior, false, cell->isVirtual);
        // A cell whose behaviour belongs to another type draws the generic form.
        if (!cell->viewModel) cell->cellView = kGenericCellView;
    }
    // The container receives a copy of m_env, including the wrapped connected predicate.
    cell->container = std::make_unique<WidgetContainer>(m_env, node);
    // The cells own these; views that receive them must never collect them.
    QQmlEngine::setObjectOwnership(cell->container.get(), QQmlEngine::CppOwnership);
    if (cell->viewModel) QQmlEngine::setObjectOwnership(cell->viewModel.get(), QQmlEngine::CppOwnership);
    cell->container->setMode(cell->mode);
    cell->container->setVirtualNode(cell->isVirtual);
    if (cell->placeholder) {
        cell->container->setAllowNavigation(false);
        cell->container->setDetailAllowed(false);
    }
    return cell;
}

// Re-reads everything a cell displays from its node, container, behaviour and the UI's timers and
// storage.
void GridModel::readStatus(Cell& cell) const {
    if (cell.node) {
        cell.label = QString::fromStdString(cell.node->label());
        cell.icon = iconKey(*cell.node);
        cell.iconColor = iconColor(*cell.node);
    }
    cell.status = cell.container ? cell.container->status() : CellStatus{false, 0, false, false, true};
    // A hidden list entry stays undrawn unless the theme's showHiddenWidgets is true.
    if (auto* entry = qobject_cast<VirtualWidgetNode*>(cell.item.data()); entry && entry->isHidden() &&
                                                                           !themeFlag(m_env.ui, "showHiddenWidgets", false))
        cell.status.drawn = false;
    // Greyed cells are capped at half opacity: 0.8 becomes 0.5, while 0.3 stays.
    if (cell.status.greyed) cell.status.opacity = std::min(cell.status.opacity, 0.5);
    auto* widgetBehavior = qobject_cast<WidgetBehavior*>(cell.behavior.data());
    // A WidgetBehavior decides through showsSyncing, any other behaviour reports isSyncing, and no
    // behaviour means not syncing.
    cell.syncing = widgetBehavior ? widgetBehavior->showsSyncing() : cell.behavior && cell.behavior->isSyncing();
    cell.changedAt = cell.behavior ? cell.behavior->record().remoteTimestamp() : 0;
    // Timers are kept per widget: a list entry shows the timer of the node it links to.
    const std::int64_t remaining = cell.mode == RenderMode::Classic && cell.node && m_env.ui
                                       ? m_env.ui->widgetTimers().getRemainingTime(cell.node->id())
                                       : 0;
    cell.timerText = remaining > 0 ? countdownText(remaining) : QString();
    // Full-render widgets draw their own surface; linked grids and the rest take the
    // user's background when there is one.
    cell.background = cell.node && m_env.ui && !cell.node->isFullRenderWidget()
                          ? QString::fromStdString(widgetBackgroundColor(*m_env.ui, cell.node->id()))
                          : QString();
}

// Every connection uses the container as context, so the lambdas stop running when the cell's
// container is destroyed, before the raw cell pointer they hold goes stale.
void GridModel::watch(Cell& cell) {
    Cell* c = &cell;
    QObject* context = cell.container.get();
    auto refresh = [this, c] { markDirty(c); };
    connect(cell.item.data(), &TreeItem::changed, context, refresh);
    // A list entry also follows the node it links to, since it shows that node's label and icon.
    if (cell.isVirtual && cell.node) connect(cell.node.data(), &TreeItem::changed, context, refresh);
    if (cell.behavior) {
        connect(cell.behavior.data(), &Behaviour::stateChanged, context, refresh);
        connect(cell.behavior.data(), &Behaviour::syncStatusChanged, context, refresh);
    }
    // Conditions on other components are evaluated again when those change.
    if (!cell.node || !m_env.ui) return;
    for (std::string_view member : {"hideWhen", "blinkWhen", "disableWhen"}) {
        const json::value* record = cell.node->status().if_contains(member);
        const json::object* condition = record ? record->if_object() : nullptr;
        const json::value* componentId = condition ? condition->if_contains("componentId") : nullptr;
        if (!componentId || !componentId->is_string() || componentId->as_string().empty()) continue;
        Behaviour* source = m_env.ui->getWidgetBehaviorByComponentId(asView(componentId->as_string()));
        // The cell's own behaviour is skipped because it is already connected above.
        if (source && source != cell.behavior) connect(source, &Behaviour::stateChanged, context, refresh);
    }
}

void GridModel::markDirty(Cell* cell) {
    cell->dirty = true;
    // Starting the timer only when it is idle keeps one pending flush however many cells change.
    if (!m_flush.isActive()) m_flush.start();
}

void GridModel::flushDirty() {
    bool relayoutNeeded = false;
    bool rebuild = false;
    std::vector<std::pair<int, QList<int>>> changed;
    for (size_t row = 0; row < m_cells.size(); ++row) {
        Cell& cell = *m_cells[row];
        if (!cell.dirty) continue;
        cell.dirty = false;
        QList<int> roles;
        // A cell that needs new views stops the pass, and the collected roles are dropped because
        // the rebuild resets the model.
        if (!refreshCell(cell, roles, relayoutNeeded)) {
            rebuild = true;
            break;
        }
        if (!roles.isEmpty()) changed.emplace_back(int(row), std::move(roles));
    }
    if (rebuild) {
        scheduleRebuild();
        return;
    }
    // Relayout runs before the role updates and emits its own geometry changes.
    if (relayoutNeeded) relayout();
    for (const auto& [row, roles] : changed) Q_EMIT dataChanged(index(row), index(row), roles);
    if (!changed.empty()) updateTicker();
}

bool GridModel::refreshCell(Cell& cell, QList<int>& roles, bool& relayoutNeeded) {
    // The entry now links elsewhere or the node changed type: its views change.
    WidgetNode* shown = cell.node;
    if (auto* entry = qobject_cast<VirtualWidgetNode*>(cell.item.data())) shown = entry->linkedNode();
    // Returns false when the entry now links to another node or the node's render id changed; the
    // caller answers with a rebuild.
    if (!shown || shown != cell.node || QString::fromStdString(shown->renderId()) != cell.renderId) return false;
    // A snapshot of only the values compared below; the other Cell fields stay at their defaults.
    const Cell before{.label = cell.label,
                      .icon = cell.icon,
                      .iconColor = cell.iconColor,
                      .span = cell.span,
                      .status = cell.status,
                      .syncing = cell.syncing,
                      .changedAt = cell.changedAt,
                      .timerText = cell.timerText,
                      .background = cell.background};
    // An entry's own size overrides the linked node's size, as in makeCell.
    json::object size = cell.node->size();
    if (auto* entry = qobject_cast<VirtualWidgetNode*>(cell.item.data()); entry && entry->size()) size = *entry->size();
    cell.span = gridSpanFromSize(size);
    readStatus(cell);
    const bool spanChanged = before.span.width != cell.span.width || before.span.height != cell.span.height ||
                             before.span.fullWidth != cell.span.fullWidth;
    // A change of visibility or span can move every later cell, so the whole grid is repacked.
    if (before.status.drawn != cell.status.drawn || spanChanged) relayoutNeeded = true;
    // Only the roles whose value changed: a cell's view re-reads nothing else.
    if (before.label != cell.label) roles << LabelRole << Qt::DisplayRole;
    if (before.icon != cell.icon) roles << IconRole;
    if (before.iconColor != cell.iconColor) roles << IconColorRole;
    if (before.status.drawn != cell.status.drawn) roles << DrawnRole;
    if (before.status.opacity != cell.status.opacity) roles << OpacityRole;
    if (before.status.greyed != cell.status.greyed) roles << GreyedRole;
    if (before.status.blink != cell.status.blink) roles << BlinkRole;
    if (before.syncing != cell.syncing) roles << SyncingRole;
    if (before.changedAt != cell.changedAt) roles << ChangedAtRole;
    if (before.timerText != cell.timerText) roles << TimerTextRole;
    if (before.background != cell.background) roles << BackgroundRole;
    return true;
}

void GridModel::refreshAll() {
    for (auto& cell : m_cells) readStatus(*cell);
    relayout();
    // An empty role list tells views that every role of every row may have changed.
    if (!m_cells.empty()) Q_EMIT dataChanged(index(0), index(int(m_cells.size()) - 1));
    updateTicker();
}

void GridModel::setGrid(const QString& gridId) {
    // Pending flush and rebuild timers are stopped first so they cannot act on cells about to be
    // discarded.
    m_rebuild.stop();
    m_flush.stop();
    beginResetModel();
    disconnect(m_gridConnection);
    m_cells.clear();
    m_rects.clear();
    m_label.clear();
    m_columns = 1;
    m_unitAspect = 0.25;
    m_classicRows = false;
    m_responsive = false;
    UserInterface* ui = m_env.ui;
    // An empty id asks the UI for its default grid. An id that resolves to no widget leaves the
    // model empty but still reports the reset.
    const std::string id = gridId.isEmpty() && ui ? ui->defaultGridId() : gridId.toStdString();
    m_gridId = QString::fromStdString(id);
    m_grid = ui ? ui->getWidget(id) : nullptr;
    if (WidgetNode* grid = m_grid) {
        m_label = QString::fromStdString(grid->label());
        m_columns = resolvedColumns(*grid);
        m_unitAspect = unitAspectOf(grid->mergedGridConfig());
        m_classicRows = grid->hasClassicChildren();
        // Responsive columns need the theme flag, which is true when absent, and the grid's
        // automatic columns.
        m_responsive = themeFlag(ui, "responsiveGridColumns", true) && grid->autoColumns();
        for (TreeItem* item : grid->children()) {
            std::unique_ptr<Cell> cell = makeCell(item, grid);
            if (!cell) continue;
            readStatus(*cell);
            watch(*cell);
            m_cells.push_back(std::move(cell));
        }
        // Any change to the children rebuilds the whole model rather than patching rows.
        m_gridConnection = connect(grid, &WidgetNode::childrenChanged, this, &GridModel::scheduleRebuild);
    }
    // No notification here, because the model reset already tells views to read everything.
    relayout(false);
    endResetModel();
    Q_EMIT gridChanged();
    Q_EMIT layoutChanged();
    updateTicker();
}

void GridModel::scheduleRebuild() {
    // Deferred: the signal that asks for it may come from a node whose cell goes.
    m_rebuild.start(0, [this] { setGrid(m_gridId); });
}

void GridModel::layoutFor(double width, double minCellWidth, double maxCellWidth) {
    // Compares exactly, so a repeated identical call from the view does no work.
    if (width == m_width && minCellWidth == m_minCellWidth && maxCellWidth == m_maxCellWidth) return;
    m_width = width;
    m_minCellWidth = minCellWidth;
    m_maxCellWidth = maxCellWidth;
    relayout();
}

void GridModel::relayout(bool notify) {
    const int columns = responsiveColumns(m_columns, m_width, m_minCellWidth, m_maxCellWidth, m_responsive);
    std::vector<GridSpan> spans;
    spans.reserve(m_cells.size());
    for (const auto& cell : m_cells)
        if (cell->status.drawn) spans.push_back(cell->span);
    const std::vector<GridRect> packed = packGrid(columns, spans);
    std::vector<GridRect> rects(m_cells.size());
    size_t next = 0;
    for (size_t row = 0; row < m_cells.size(); ++row)
        if (m_cells[row]->status.drawn) rects[row] = packed[next++];
    const int rows = gridRowCount(rects);
    const bool changed = rects != m_rects || columns != m_layoutColumns || rows != m_layoutRows;
    m_rects = std::move(rects);
    m_layoutColumns = columns;
    m_layoutRows = rows;
    // Nothing is emitted when the geometry is unchanged or the caller asked for no notification.
    if (!changed || !notify) return;
    if (!m_cells.empty())
        Q_EMIT dataChanged(index(0), index(int(m_cells.size()) - 1),
                           {ColumnRole, RowRole, ColumnSpanRole, RowSpanRole, DrawnRole});
    Q_EMIT layoutChanged();
}

void GridModel::updateTicker() {
    bool needed = false;
    for (const auto& cell : m_cells) {
        if (!cell->status.drawn) continue;
        // The ticker runs while a drawn cell blinks or, with timestamps shown, a classic cell has
        // a behaviour whose since-text must advance.
        if (cell->status.blink || (m_showTimestamps && cell->mode == RenderMode::Classic && cell->behavior)) {
            needed = true;
            break;
        }
    }
    m_ticker->setRunning(needed);
}

void GridModel::setConnected(bool connected) {
    if (m_connected == connected) return;
    m_connected = connected;
    // Every cell is re-read because containers see the connection state through the wrapped
    // predicate.
    refreshAll();
    Q_EMIT connectedChanged();
}

void GridModel::setShowTimestamps(bool show) {
    if (m_showTimestamps == show) return;
    m_showTimestamps = show;
    updateTicker();
    Q_EMIT showTimestampsChanged();
}

QObject* GridModel::passwords() const {
    return m_env.passwords;
}

QObject* GridModel::detail() const {
    return m_env.detail;
}

int GridModel::neighbour(int row, int move) const {
    // Moves arrive from the view as ints; anything outside 0..Last leaves focus where it is.
    if (move < 0 || move > int(GridMove::Last)) return row;
    return gridNeighbour(m_rects, row, GridMove(move));
}

int GridModel::cellsBefore(int layoutRow) const {
    // Scans from the end for the last drawn cell starting above layoutRow and returns its index
    // plus one, which counts every model row before it. Rects at rows 0, 0, 1 and 2 with layoutRow
    // 2 give 3.
    for (size_t row = m_rects.size(); row > 0; --row) {
        const GridRect& rect = m_rects[row - 1];
        if (rect.width > 0 && rect.y < layoutRow) return int(row);
    }
    return 0;
}

QString GridModel::sinceText(double changedAtMs) const {
    // Measured against the ticker's current time.
    return sinceChangeText(m_ticker->nowMs(), std::int64_t(changedAtMs));
}

QVariantMap GridModel::cell(const QString& nodeId) const {
    // Own ids are searched across all rows before linked ids, so a row found by its own id wins
    // over one that only links there.
    int found = -1;
    for (size_t row = 0; row < m_cells.size() && found < 0; ++row)
        if (m_cells[row]->nodeId == nodeId) found = int(row);
    for (size_t row = 0; row < m_cells.size() && found < 0; ++row)
        if (m_cells[row]->linkedNodeId == nodeId) found = int(row);
    QVariantMap roles;
    if (found < 0) return roles;
    const QModelIndex at = index(found);
    const auto names = roleNames();
    // Returns every role keyed by its QML name, or an empty map when no row matches.
    for (auto it = names.begin(); it != names.end(); ++it)
        roles.insert(QString::fromLatin1(it.value()), data(at, it.key()));
    return roles;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    // A flat list: children of any valid index have no rows.
    return parent.isValid() ? 0 : int(m_cells.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_cells.size())) return {};
    const Cell& cell = *m_cells[size_t(index.row())];
    // An index beyond m_rects reads an empty rect, so the cell is undrawn and sits at 0,0.
    const GridRect rect = size_t(index.row()) < m_rects.size() ? m_rects[size_t(index.row())] : GridRect{};
    switch (role) {
    case NodeIdRole: return cell.nodeId;
    case Qt::DisplayRole:
    case LabelRole: return cell.label;
    case IconRole: return cell.icon;
    case RenderIdRole: return cell.renderId;
    case CellViewRole: return cell.cellView;
    case DetailViewRole: return cell.detailView;
    case ViewModelRole: return QVariant::fromValue(cell.viewModel.get());
    case ContainerRole: return QVariant::fromValue(static_cast<QObject*>(cell.container.get()));
    case ModeRole: {
        const std::string_view name = renderModeName(cell.mode);
        return QString::fromUtf8(name.data(), qsizetype(name.size()));
    }
    case LinkedNodeIdRole: return cell.linkedNodeId;
    case IsVirtualRole: return cell.isVirtual;
    case LinkedGridRole: return cell.linkedGrid;
    case IconColorRole: return cell.iconColor;
    case ColumnRole: return rect.x;
    case RowRole: return rect.y;
    case ColumnSpanRole: return rect.width;
    case RowSpanRole: return rect.height;
    // A cell is shown only when both its status and its packed rect say so.
    case DrawnRole: return cell.status.drawn && rect.width > 0;
    case OpacityRole: return cell.status.opacity;
    case GreyedRole: return cell.status.greyed;
    case BlinkRole: return cell.status.blink;
    case SyncingRole: return cell.syncing;
    // Sent as a double, the number type QML reads.
    case ChangedAtRole: return double(cell.changedAt);
    case TimerTextRole: return cell.timerText;
    case BackgroundRole: return cell.background;
    default: return {};
    }
}

QHash<int, QByteArray> GridModel::roleNames() const {
    return {
        {NodeIdRole, "nodeId"},         {LabelRole, "label"},         {IconRole, "icon"},
        {RenderIdRole, "renderId"},     {CellViewRole, "cellView"},   {DetailViewRole, "detailView"},
        {ViewModelRole, "viewModel"},   {ContainerRole, "container"}, {ModeRole, "mode"},
        {LinkedNodeIdRole, "linkedNodeId"}, {IsVirtualRole, "isVirtual"}, {LinkedGridRole, "linkedGrid"},
        {IconColorRole, "iconColor"},   {ColumnRole, "column"},       {RowRole, "row"},
        {ColumnSpanRole, "columnSpan"}, {RowSpanRole, "rowSpan"},     {DrawnRole, "drawn"},
        {OpacityRole, "cellOpacity"},   {GreyedRole, "greyed"},       {BlinkRole, "blink"},
        {SyncingRole, "syncing"},       {ChangedAtRole, "changedAt"}, {TimerTextRole, "timerText"},
        {BackgroundRole, "background"},
    };
}

}  // namespace veltra
