#pragma once
// The cells a grid page has built so far, in the grid's reading order. At a reset it holds
// the cells up to the bottom of the viewport and adds the others in batches on the
// following turns of the event loop, so a page of hundreds of cells draws its first
// screen without first building the frames of every cell below it. A viewport that moves
// past the cells held takes the missing ones at once. Roles and changes are the grid's.
#include <QAbstractListModel>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace veltra {

class GridModel;

class GridPageCells : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // A GridModel.
    Q_PROPERTY(QObject* grid READ grid WRITE setGrid NOTIFY gridChanged)
    // The layout rows the viewport reaches (its bottom edge counted in grid rows).
    Q_PROPERTY(int viewRows READ viewRows WRITE setViewRows NOTIFY viewRowsChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    // Cells added per turn of the event loop after the first screen.
    static constexpr int kBatch = 24;

    explicit GridPageCells(QObject* parent = nullptr);

    QObject* grid() const;
    void setGrid(QObject* grid);
    int viewRows() const { return m_viewRows; }
    void setViewRows(int rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void gridChanged();
    void viewRowsChanged();
    void countChanged();

private:
    void reset();
    void exposeUpTo(int count);
    void growLater();

    QPointer<GridModel> m_grid;
    int m_viewRows = 0;
    int m_count = 0;
    QTimer m_grow;
};

}  // namespace veltra
