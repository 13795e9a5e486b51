#include "host/viewmodels/GridModel.h"

#include "host/viewmodels/GridCellViewModels.h"
#include "model/tree/UserInterface.h"
#include "model/tree/WidgetNode.h"
#include "widgets/framework/DetailController.h"
#include "widgets/framework/WidgetType.h"
#include "widgets/framework/WidgetTypeRegistry.h"

#include <QSet>

namespace veltra {

namespace {

// The views this host ships; a name outside the set falls back to the generic cell.
const QSet<QString>& shippedCellViews() {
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
    };
    return views;
}

// Both light kinds share one cell and one detail.
QString lightView(QString view) {
    view.replace(QStringLiteral("RgbLight"), QStringLiteral("Light"));
    view.replace(QStringLiteral("WhiteLight"), QStringLiteral("Light"));
    return view;
}

QString iconKey(const WidgetNode& node) {
    if (const auto* icon = node.config().if_contains("icon"); icon && icon->is_string())
        return QString::fromUtf8(icon->get_string().data(), qsizetype(icon->get_string().size()));
    const json::value fallback = node.defaultIcon();
    if (fallback.is_string())
        return QString::fromUtf8(fallback.get_string().data(), qsizetype(fallback.get_string().size()));
    return {};
}

int resolvedColumns(const WidgetNode& grid) {
    const json::value columns = grid.resolvedColumns();
    std::int64_t n = columns.is_int64() ? columns.get_int64() : grid.autoResolvedColumns();
    return int(std::max<std::int64_t>(1, n));
}

}  // namespace

GridModel::GridModel(WidgetEnvironment environment, QObject* parent)
    : QAbstractListModel(parent), m_env(std::move(environment)) {}

GridModel::~GridModel() = default;

QString GridModel::cellViewFor(const WidgetType* type) {
    if (!type || !type->familyBuilt) return kGenericCellView;
    const QString view = lightView(type->cellView);
    return shippedCellViews().contains(view) ? view : kGenericCellView;
}

QString GridModel::detailViewFor(const WidgetType* type) {
    if (!type || !type->opensDetail()) return {};
    const QString view = lightView(type->detailView);
    return shippedDetailViews().contains(view) ? view : QString();
}

void GridModel::setGrid(const QString& gridId) {
    beginResetModel();
    m_cells.clear();
    m_label.clear();
    m_columns = 1;
    UserInterface* ui = m_env.ui;
    const std::string id = gridId.isEmpty() && ui ? ui->defaultGridId() : gridId.toStdString();
    m_gridId = QString::fromStdString(id);
    if (WidgetNode* grid = ui ? ui->getWidget(id) : nullptr) {
        m_label = QString::fromStdString(grid->label());
        m_columns = resolvedColumns(*grid);
        for (TreeItem* item : grid->children()) {
            auto* node = dynamic_cast<WidgetNode*>(item);
            if (!node || node->isHidden()) continue;
            const std::string renderId = node->renderId();
            const WidgetType* type = m_env.registry ? m_env.registry->find(renderId) : nullptr;
            Cell cell;
            cell.nodeId = QString::fromStdString(node->id());
            cell.label = QString::fromStdString(node->label());
            cell.icon = iconKey(*node);
            cell.renderId = QString::fromStdString(renderId);
            cell.cellView = cellViewFor(type);
            cell.detailView = detailViewFor(type);
            if (cell.cellView != kGenericCellView) cell.viewModel = makeCellViewModel(node);
            // A cell whose behaviour belongs to another type draws the generic form.
            if (!cell.viewModel) cell.cellView = kGenericCellView;
            cell.container = std::make_unique<WidgetContainer>(m_env, node);
            cell.container->setModeName(QStringLiteral("cell"));
            m_cells.push_back(std::move(cell));
        }
    }
    endResetModel();
    Q_EMIT gridChanged();
}

QObject* GridModel::detail() const {
    return m_env.detail;
}

QVariantMap GridModel::cell(const QString& nodeId) const {
    QVariantMap roles;
    for (size_t row = 0; row < m_cells.size(); ++row) {
        if (m_cells[row].nodeId != nodeId) continue;
        const QModelIndex at = index(int(row));
        const auto names = roleNames();
        for (auto it = names.begin(); it != names.end(); ++it)
            roles.insert(QString::fromLatin1(it.value()), data(at, it.key()));
        break;
    }
    return roles;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_cells.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_cells.size())) return {};
    const Cell& cell = m_cells[size_t(index.row())];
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
    default: return {};
    }
}

QHash<int, QByteArray> GridModel::roleNames() const {
    return {
        {NodeIdRole, "nodeId"},         {LabelRole, "label"},       {IconRole, "icon"},
        {RenderIdRole, "renderId"},     {CellViewRole, "cellView"}, {DetailViewRole, "detailView"},
        {ViewModelRole, "viewModel"},   {ContainerRole, "container"},
    };
}

}  // namespace veltra
