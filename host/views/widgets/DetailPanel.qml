import QtQuick
import QtQuick.Controls
import Veltra

// The page's detail: the node the page's DetailController has open, in the detail frame,
// as a modal over the page, or as a side popup for a map widget that asks for one. It
// also hosts the widget password prompt that shows above the page. Escape, a press
// outside and the back action close the detail through the controller (which may
// refuse); a detail whose node leaves the tree closes and the page rebuilds its cells.
Item {
    id: panel

    property var grid: null
    readonly property var controller: panel.grid ? panel.grid.detail : null
    readonly property var detailItem: frameView.detailItem
    readonly property var bridge: typeof app !== "undefined" && app ? app : null
    readonly property bool showTimestamp: !!panel.bridge && !!panel.bridge.settings
                                          && panel.bridge.settings.showWidgetTimestamp === true
    readonly property var cell: frameModel.open && panel.grid ? panel.grid.cell(frameModel.nodeId) : ({})
    // The frame's own answer; the cell's for types of another registry.
    readonly property string detailView: frameModel.detailView.length > 0
                                         ? frameModel.detailView
                                         : (panel.cell.detailView !== undefined ? panel.cell.detailView : "")
    readonly property bool disconnected: accountState.disconnected || (!!panel.grid && panel.grid.connected === false)
    readonly property real margin: Theme.unit * 2

    anchors.fill: parent

    DetailFrameModel {
        id: frameModel
        controller: panel.controller
        model: panel.bridge ? panel.bridge.model : null
        timestampShown: panel.showTimestamp
        onNodeVanished: if (panel.grid) panel.grid.setGrid(panel.grid.gridId)
    }

    // For the account's connection; the shell raises the account's alerts.
    AccountWidgetState {
        id: accountState
        model: panel.bridge ? panel.bridge.model : null
        alertsEnabled: false
    }

    function openSettings() {
        frameModel.closeDetail()
        if (panel.bridge) panel.bridge.router.navigate(panel.bridge.router.path + "/app-settings")
    }

    Popup {
        id: popup
        objectName: "detailPopup"

        readonly property bool side: frameModel.popup

        parent: panel
        modal: true
        dim: !popup.side
        focus: true
        visible: frameModel.open && panel.detailView.length > 0
        width: Math.min(panel.width - panel.margin * 2, Theme.rem * 28)
        height: popup.side ? panel.height - panel.margin * 2 : Math.min(implicitHeight, panel.height - panel.margin * 2)
        x: popup.side ? panel.width - width - panel.margin : (panel.width - width) / 2
        y: popup.side ? panel.margin : (panel.height - height) / 2
        padding: Theme.unit * 3
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        background: Rectangle {
            radius: Theme.radius
            color: Theme.surfaceRaised
            border.color: Theme.outline
        }

        contentItem: DetailFrame {
            id: frameView
            model: frameModel
            detailView: panel.detailView
            disconnected: panel.disconnected
            maximumHeight: panel.height - panel.margin * 2 - popup.padding * 2
            onSettingsRequested: panel.openSettings()
        }

        // Escape or a press outside: the controller decides; if it refuses, the panel stays.
        onClosed: {
            if (frameModel.open && !frameModel.closeDetail())
                popup.open()
        }
    }

    Shortcut {
        sequences: [StandardKey.Back]
        enabled: popup.visible
        onActivated: frameModel.closeDetail()
    }

    PasswordPrompt {
        // The page's password gate, where the grid hands it out.
        gate: panel.grid && panel.grid.passwords !== undefined ? panel.grid.passwords : null
    }
}
