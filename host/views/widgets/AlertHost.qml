import QtQuick
import QtQuick.Controls
import Veltra

// The active account's widget alert: the alerting node's detail over the whole window,
// or as a side popup between the application's header and footer when the alert asks
// for one (then without the dimming overlay if it says so). Its header shows the alert's title when given and the action menu unless
// hidden. Closing it (close button, Escape, back) clears the alert.
Popup {
    id: host

    // An AccountWidgetState.
    property var account: null
    property var appModel: null
    property bool showTimestamp: false
    readonly property var detailItem: alertFrame.detailItem
    readonly property bool side: host.account !== null && host.account.alertPopup
    readonly property real margin: Theme.unit * 2
    // The header's and the footer's heights: a side popup stays between them.
    property real headerHeight: 0
    property real footerHeight: 0

    parent: Overlay.overlay
    objectName: "alertPopup"
    modal: true
    dim: host.account !== null && !host.account.alertHideOverlay
    focus: true
    visible: host.account !== null && host.account.alertActive && frameModel.detailView.length > 0
    x: host.side && parent ? parent.width - width - host.margin : 0
    y: host.side ? host.headerHeight + host.margin : 0
    width: parent ? (host.side ? Math.min(parent.width - host.margin * 2, Theme.rem * 28) : parent.width) : 0
    height: parent ? (host.side ? Math.max(0, parent.height - host.headerHeight - host.footerHeight - host.margin * 2)
                                : parent.height) : 0
    padding: Theme.unit * 3
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        radius: host.side ? Theme.radius : 0
        color: Theme.surfaceRaised
        border.color: Theme.outline
    }

    DetailFrameModel {
        id: frameModel
        controller: host.account ? host.account.alertDetail : null
        model: host.appModel
        timestampShown: host.showTimestamp
    }

    contentItem: DetailFrame {
        id: alertFrame
        model: frameModel
        detailView: frameModel.detailView
        title: host.account ? host.account.alertTitle : ""
        hideActions: host.account !== null && host.account.alertHideActions
        disconnected: host.account !== null && host.account.disconnected
    }

    onClosed: if (frameModel.open) frameModel.closeDetail()

    Shortcut {
        sequences: [StandardKey.Back]
        enabled: host.visible
        onActivated: frameModel.closeDetail()
    }
}
