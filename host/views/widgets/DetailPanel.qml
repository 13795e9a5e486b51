import QtQuick
import QtQuick.Controls
import Veltra

// The modal detail of the node the page's detail controller has open, loading that
// node's detail view; closing goes through the controller (which may refuse).
Popup {
    id: panel

    property var grid: null
    readonly property var controller: panel.grid ? panel.grid.detail : null
    readonly property var cell: panel.controller && panel.controller.open ? panel.grid.cell(panel.controller.nodeId) : ({})
    readonly property string detailView: panel.cell.detailView !== undefined ? panel.cell.detailView : ""
    readonly property var detailItem: detailLoader.status === Loader.Ready ? detailLoader.item : null

    modal: true
    focus: true
    visible: panel.detailView.length > 0
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - Theme.unit * 4 : 400, Theme.rem * 28)
    padding: Theme.unit * 3
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: Theme.radius
        color: Theme.surfaceRaised
        border.color: Theme.outline
    }

    contentItem: Loader {
        id: detailLoader
        source: panel.detailView.length > 0 ? Qt.resolvedUrl(panel.detailView) : ""
        onLoaded: {
            item.label = Qt.binding(() => panel.cell.label !== undefined ? panel.cell.label : "")
            item.viewModel = Qt.binding(() => panel.cell.viewModel !== undefined ? panel.cell.viewModel : null)
        }
    }

    // Escape or a press outside: the controller decides; if it refuses, the panel stays.
    onClosed: {
        if (panel.controller && panel.controller.open && !panel.controller.close())
            panel.open()
    }
}
