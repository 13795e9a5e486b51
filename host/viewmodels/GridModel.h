#pragma once
// The cells of one grid page: the grid's child nodes (and the nodes its "Virtual" entries
// link to) with what a cell frame needs: label, icon, render id and mode, the cell and
// detail views to load, the cell's view model and frame controller, its place in the
// grid and its status (drawn, faded, greyed, blinking, last change time). Status follows
// the nodes, their behaviours and the components their conditions name; a change of the
// grid's children rebuilds the cells, a change of one node refreshes only its cell.
// WidgetContainer.h reads its node through a QPointer, which needs the complete class.
#include "host/viewmodels/GridLayout.h"
#include "host/viewmodels/GridTicker.h"
#include "model/tree/WidgetNode.h"
#include "widgets/framework/WidgetContainer.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

namespace veltra {

class Behaviour;

class GridModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString gridId READ gridId NOTIFY gridChanged)
    Q_PROPERTY(QString label READ label NOTIFY gridChanged)
    // The grid's resolved columns, before the page width adapts them.
    Q_PROPERTY(int columns READ columns NOTIFY gridChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY gridChanged)
    // Height ÷ width of one grid unit (the grid's child aspect ratio).
    Q_PROPERTY(double unitAspect READ unitAspect NOTIFY gridChanged)
    // The grid lists classic rows: units get a row's height rather than the aspect ratio.
    Q_PROPERTY(bool classicRows READ classicRows NOTIFY gridChanged)
    // The columns and rows the cells are packed into at the current page width.
    Q_PROPERTY(int layoutColumns READ layoutColumns NOTIFY layoutChanged)
    Q_PROPERTY(int layoutRows READ layoutRows NOTIFY layoutChanged)
    // The active account's connection; cells that need the server are greyed without it.
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)
    // The user's "show last change time" setting.
    Q_PROPERTY(bool showTimestamps READ showTimestamps WRITE setShowTimestamps NOTIFY showTimestampsChanged)
    Q_PROPERTY(QObject* ticker READ ticker CONSTANT)
    // The page's detail controller (open, nodeId, close()).
    Q_PROPERTY(QObject* detail READ detail CONSTANT)
    // The page's password gate: the prompt asks it before a protected action runs.
    Q_PROPERTY(QObject* passwords READ passwords CONSTANT)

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
        ModeRole,
        LinkedNodeIdRole,
        IsVirtualRole,
        LinkedGridRole,
        IconColorRole,
        ColumnRole,
        RowRole,
        ColumnSpanRole,
        RowSpanRole,
        DrawnRole,
        OpacityRole,
        GreyedRole,
        BlinkRole,
        SyncingRole,
        ChangedAtRole,
        // A classic row's running state timer, "HH:MM:ss" ("" when none).
        TimerTextRole,
        // The background colour the user chose for the widget ("#rrggbb", "" for none).
        BackgroundRole,
    };

    explicit GridModel(WidgetEnvironment environment, QObject* parent = nullptr);
    ~GridModel() override;

    // Shows the children of `gridId` (empty: the interface's default grid). Called again
    // with the same id (a reloaded tree) it rebuilds the cells.
    Q_INVOKABLE void setGrid(const QString& gridId);
    QString gridId() const { return m_gridId; }
    QString label() const { return m_label; }
    int columns() const { return m_columns; }
    double unitAspect() const { return m_unitAspect; }
    bool classicRows() const { return m_classicRows; }
    int layoutColumns() const { return m_layoutColumns; }
    int layoutRows() const { return m_layoutRows; }
    bool connected() const { return m_connected; }
    void setConnected(bool connected);
    bool showTimestamps() const { return m_showTimestamps; }
    void setShowTimestamps(bool show);
    QObject* ticker() const { return m_ticker.get(); }
    QObject* detail() const;
    QObject* passwords() const;

    // Packs the cells for a page `width` pixels wide; with the theme's responsive columns
    // (and no column choice of the user or the theme) the column count follows the width
    // so that cells stay between minCellWidth and maxCellWidth.
    Q_INVOKABLE void layoutFor(double width, double minCellWidth, double maxCellWidth);
    // The row keyboard focus moves to from `row`: 0 left, 1 right, 2 up, 3 down, 4 first,
    // 5 last (in the packed layout; rows not drawn are skipped).
    Q_INVOKABLE int neighbour(int row, int move) const;
    // How many cells, in reading order, a page needs to draw the layout rows above
    // `layoutRow`: up to the last drawn cell that starts above it.
    int cellsBefore(int layoutRow) const;
    // The text of a cell's last change time at the ticker's current time.
    Q_INVOKABLE QString sinceText(double changedAtMs) const;

    // A cell's roles by node id ({label, detailView, viewModel, ...}), matching a cell's
    // own id first, then the node a virtual entry shows; empty when not on this page.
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
    void layoutChanged();
    void connectedChanged();
    void showTimestampsChanged();

private:
    struct Cell;

    std::unique_ptr<Cell> makeCell(TreeItem* item, WidgetNode* grid);
    void watch(Cell& cell);
    // A change of a cell's node or behaviour marks the cell; the marked cells are read
    // again once per pass of the event loop, so a burst of events costs one update each.
    void markDirty(Cell* cell);
    void flushDirty();
    // Reads the cell again; false when its views change (the page is rebuilt instead).
    bool refreshCell(Cell& cell, QList<int>& roles, bool& relayoutNeeded);
    void refreshAll();
    void readStatus(Cell& cell) const;
    // notify: false while the model is being reset.
    void relayout(bool notify = true);
    void updateTicker();
    void scheduleRebuild();

    WidgetEnvironment m_env;
    QString m_gridId;
    QString m_label;
    int m_columns = 1;
    double m_unitAspect = 0.25;
    bool m_classicRows = false;
    bool m_responsive = false;
    double m_width = 0;
    double m_minCellWidth = 0;
    double m_maxCellWidth = 0;
    int m_layoutColumns = 1;
    int m_layoutRows = 0;
    bool m_connected = true;
    bool m_showTimestamps = false;
    std::unique_ptr<GridTicker> m_ticker;
    Timer m_rebuild;
    QTimer m_flush;
    QPointer<WidgetNode> m_grid;
    QMetaObject::Connection m_gridConnection;
    std::vector<std::unique_ptr<Cell>> m_cells;
    std::vector<GridRect> m_rects;
};

}  // namespace veltra
