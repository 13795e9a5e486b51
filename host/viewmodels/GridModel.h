#pragma once
// The cells of one grid page: the grid's child nodes with what a cell frame needs (label,
// icon, render id, the cell and detail views to load, the cell's view model and its
// frame controller). Cells are built once per grid, so scrolling creates nothing in C++.
// WidgetContainer.h reads its node through a QPointer, which needs the complete class.
#include "model/tree/WidgetNode.h"
#include "widgets/framework/WidgetContainer.h"

#include <QAbstractListModel>
#include <QPointer>

#include <memory>
#include <vector>

namespace veltra {

class GridModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString gridId READ gridId NOTIFY gridChanged)
    Q_PROPERTY(QString label READ label NOTIFY gridChanged)
    Q_PROPERTY(int columns READ columns NOTIFY gridChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY gridChanged)
    // The page's detail controller (open, nodeId, close()).
    Q_PROPERTY(QObject* detail READ detail CONSTANT)

public:
    enum Role {
        NodeIdRole = Qt::UserRole + 1,
        LabelRole,
        IconRole,
        RenderIdRole,
        CellViewRole,
        DetailViewRole,
        ViewModelRole,
        ContainerRole,
    };

    explicit GridModel(WidgetEnvironment environment, QObject* parent = nullptr);
    ~GridModel() override;

    // Shows the children of `gridId` (empty: the interface's default grid).
    Q_INVOKABLE void setGrid(const QString& gridId);
    QString gridId() const { return m_gridId; }
    QString label() const { return m_label; }
    int columns() const { return m_columns; }
    QObject* detail() const;
    // A cell's roles by node id ({label, detailView, viewModel, ...}); empty when the
    // node is not on this page.
    Q_INVOKABLE QVariantMap cell(const QString& nodeId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The view name a cell of `renderId` loads: the registry's when this host draws it,
    // else the generic cell.
    static QString cellViewFor(const WidgetType* type);
    static QString detailViewFor(const WidgetType* type);

Q_SIGNALS:
    void gridChanged();

private:
    struct Cell {
        QString nodeId;
        QString label;
        QString icon;
        QString renderId;
        QString cellView;
        QString detailView;
        std::unique_ptr<QObject> viewModel;
        std::unique_ptr<WidgetContainer> container;
    };

    WidgetEnvironment m_env;
    QString m_gridId;
    QString m_label;
    int m_columns = 1;
    std::vector<Cell> m_cells;
};

}  // namespace veltra
