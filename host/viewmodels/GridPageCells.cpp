/*
 * Shows a growing prefix of a GridModel's rows as its own list model, reading data and role names
 * from the grid by row. reset sets the prefix to the cells the viewport needs
 * (cellsBefore(viewRows), capped at the grid's rowCount). The zero-interval single-shot m_grow
 * timer then adds kBatch rows per event-loop turn through exposeUpTo, and growLater re-arms it
 * until every grid row is held. The grid's resets and destruction restart this, and its
 * dataChanged is clipped to the rows held.
 */
#include "host/viewmodels/GridPageCells.h"

#include "host/viewmodels/GridModel.h"

#include <algorithm>

namespace veltra {

GridPageCells::GridPageCells(QObject* parent) : QAbstractListModel(parent) {
    m_grow.setSingleShot(true);
    m_grow.setInterval(0);
    // Each turn adds one batch and re-arms; with 100 grid rows and 30 held, three turns give 54,
    // 78 and then 100 (capped by exposeUpTo).
    connect(&m_grow, &QTimer::timeout, this, [this] {
        if (!m_grid) return;
        exposeUpTo(m_count + kBatch);
        growLater();
    });
}

QObject* GridPageCells::grid() const { return m_grid.data(); }

void GridPageCells::setGrid(QObject* grid) {
    auto* model = qobject_cast<GridModel*>(grid);
    if (model == m_grid) return;
    if (m_grid) disconnect(m_grid, nullptr, this, nullptr);
    m_grid = model;
    if (m_grid) {
        connect(m_grid, &QAbstractItemModel::modelReset, this, &GridPageCells::reset);
        connect(m_grid, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                    // A change of rows 20–40 while 30 are held is forwarded as 20–29; one lying
                    // wholly past the held rows is dropped, since those rows arrive later by
                    // insertion with fresh data.
                    const int last = std::min(to.row(), m_count - 1);
                    if (from.row() <= last) Q_EMIT dataChanged(index(from.row()), index(last), roles);
                });
        connect(m_grid, &QObject::destroyed, this, &GridPageCells::reset);
    }
    reset();
    Q_EMIT gridChanged();
}

void GridPageCells::setViewRows(int rows) {
    if (rows == m_viewRows) return;
    m_viewRows = rows;
    // Cells the viewport now reaches are needed for the next frame.
    if (m_grid) exposeUpTo(m_grid->cellsBefore(m_viewRows));
    Q_EMIT viewRowsChanged();
}

void GridPageCells::reset() {
    m_grow.stop();
    beginResetModel();
    m_count = m_grid ? std::min(m_grid->rowCount(), m_grid->cellsBefore(m_viewRows)) : 0;
    endResetModel();
    Q_EMIT countChanged();
    growLater();
}

void GridPageCells::exposeUpTo(int count) {
    const int target = m_grid ? std::min(count, m_grid->rowCount()) : 0;
    if (target <= m_count) return;
    beginInsertRows({}, m_count, target - 1);
    m_count = target;
    endInsertRows();
    Q_EMIT countChanged();
}

void GridPageCells::growLater() {
    if (m_grid && m_count < m_grid->rowCount()) m_grow.start();
}

int GridPageCells::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_count; }

QVariant GridPageCells::data(const QModelIndex& index, int role) const {
    if (!m_grid || !index.isValid() || index.row() >= m_count) return {};
    return m_grid->data(m_grid->index(index.row()), role);
}

QHash<int, QByteArray> GridPageCells::roleNames() const {
    return m_grid ? m_grid->roleNames() : QHash<int, QByteArray>{};
}

}  // namespace veltra
