import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltra

// The frame of every detail: a header with the close button, the node's label (a right
// click on it opens the action menu) and the menu button, the age of the component's
// last server value when the user asks for it, and the detail view below. While the
// account is disconnected the body and the menu take no input.
Item {
    id: frame

    // A DetailFrameModel.
    property var model: null
    property string detailView: ""
    // Replaces the label in the header (alerts).
    property string title: ""
    property bool hideActions: false
    property bool disconnected: false
    // The largest height the frame may take; the body scrolls beyond it.
    property real maximumHeight: 100000
    readonly property var detailItem: body.status === Loader.Ready ? body.item : null
    readonly property bool menuAvailable: !frame.hideActions && frame.model !== null && frame.model.hasActions

    // A long press on the menu button asks for the application settings.
    signal settingsRequested()

    implicitWidth: Theme.rem * 26
    implicitHeight: Math.min(frame.maximumHeight, header.height + stamp.height + Theme.unit * 2
                                                  + Math.max(body.implicitHeight, actionEditor.visible ? actionEditor.implicitHeight : 0))

    // The view's menu entries, applied once per opened node (opening resets them).
    property string actionsAppliedFor: ""
    function applyDetailActions() {
        if (!frame.model || !frame.model.open) {
            frame.actionsAppliedFor = ""
            return
        }
        const item = frame.detailItem
        if (!item || item.detailActions === undefined || frame.actionsAppliedFor === frame.model.nodeId) return
        frame.actionsAppliedFor = frame.model.nodeId
        frame.model.setDetailActions(item.detailActions)
    }

    // Later, not inside the change that opened the node: the new entries change the
    // model again.
    Connections {
        target: frame.model
        function onChanged() {
            Qt.callLater(frame.applyDetailActions)
            if (!frame.model.open) actionEditor.close()
        }
        function onEditorRequested(renderId) { actionEditor.open(renderId) }
    }

    function toggleMenu() {
        if (frame.menuAvailable && !frame.disconnected) frame.model.toggleActions()
    }

    RowLayout {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: Theme.unit

        ToolButton {
            objectName: "detailClose"
            text: "\u00d7"
            font.pixelSize: Theme.fontTitle
            Accessible.name: I18n.tr("Close")
            onClicked: if (frame.model) frame.model.closeDetail()
        }
        Text {
            id: titleText
            objectName: "detailTitle"
            Layout.fillWidth: true
            text: frame.title.length > 0 ? frame.title : (frame.model ? frame.model.label : "")
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontTitle
            elide: Text.ElideRight

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: mouse => {
                    if (mouse.modifiers === Qt.NoModifier) frame.toggleMenu()
                }
            }
        }
        ToolButton {
            id: menuButton
            objectName: "detailMenuButton"
            visible: frame.menuAvailable
            enabled: !frame.disconnected
            Accessible.name: I18n.tr("Menu")
            contentItem: Item {
                implicitWidth: Theme.rem * 1.5
                implicitHeight: Theme.rem * 1.5
                WidgetIcon {
                    anchors.fill: parent
                    key: "icon:menu:widget"
                    tint: Theme.text
                }
            }
            onClicked: {
                if (settingsHold.fired) return
                frame.toggleMenu()
            }
            onPressedChanged: {
                settingsHold.fired = false
                if (pressed) settingsHold.restart()
                else settingsHold.stop()
            }

            Timer {
                id: settingsHold
                property bool fired: false
                interval: 2000
                onTriggered: {
                    fired = true
                    frame.settingsRequested()
                }
            }
        }
    }

    Text {
        id: stamp
        objectName: "detailTimestamp"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        visible: frame.model !== null && frame.model.timestampShown
        height: visible ? implicitHeight : 0
        horizontalAlignment: Text.AlignHCenter
        text: frame.model ? frame.model.timestampText : ""
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSmall

        SequentialAnimation on opacity {
            running: frame.model !== null && frame.model.syncing && stamp.visible
            loops: Animation.Infinite
            alwaysRunToEnd: true
            NumberAnimation { to: 0.3; duration: 600 }
            NumberAnimation { to: 1.0; duration: 600 }
        }
    }

    Flickable {
        id: scroller
        anchors.top: stamp.bottom
        anchors.topMargin: Theme.unit * 2
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: body.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Loader {
            id: body
            width: scroller.width
            enabled: !frame.disconnected
            opacity: frame.disconnected ? 0.5 : 1
            source: frame.detailView.length > 0 ? Qt.resolvedUrl(frame.detailView) : ""
            onLoaded: {
                item.label = Qt.binding(() => frame.model ? frame.model.label : "")
                item.viewModel = Qt.binding(() => frame.model ? frame.model.viewModel : null)
                if (item.frame !== undefined) item.frame = frame.model
                frame.actionsAppliedFor = ""
                Qt.callLater(frame.applyDetailActions)
            }
        }
    }

    DetailActionEditor {
        id: actionEditor
        objectName: "detailActionEditor"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        z: 1
        model: frame.model
        enabled: !frame.disconnected
    }

    DetailActionMenu {
        objectName: "detailActionMenu"
        anchors.top: header.bottom
        anchors.right: parent.right
        z: 2
        visible: frame.menuAvailable && frame.model.actionsShown
        enabled: !frame.disconnected
        actions: frame.model ? frame.model.actions : []
        onTriggered: renderId => frame.model.triggerAction(renderId)
    }
}
