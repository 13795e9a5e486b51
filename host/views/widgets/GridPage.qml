import QtQuick
import Veltra

// One grid's cells in the grid's columns. Delegates are a frame each; the cell views load
// asynchronously inside them, so hundreds of cells scroll without building all at once.
Rectangle {
    id: page

    // A GridModel (the grid's cells).
    property var grid: null
    property alias detailPanel: detailPanel

    color: Theme.background

    Text {
        id: title
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.unit * 2
        text: page.grid ? page.grid.label : ""
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontHeadline
        elide: Text.ElideRight
    }

    GridView {
        id: cells
        anchors.top: title.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.unit
        clip: true
        model: page.grid
        readonly property int columns: page.grid ? Math.max(1, page.grid.columns) : 1
        cellWidth: Math.floor(width / columns)
        // Square cells.
        cellHeight: cellWidth
        cacheBuffer: cellHeight * 2
        keyNavigationEnabled: true

        delegate: WidgetFrame {
            required property var model
            objectName: "cell:" + model.nodeId
            width: cells.cellWidth - Theme.unit
            height: cells.cellHeight - Theme.unit
            container: model.container
            viewModel: model.viewModel
            label: model.label
            icon: model.icon
            cellView: model.cellView
        }
    }

    DetailPanel {
        id: detailPanel
        grid: page.grid
    }
}
