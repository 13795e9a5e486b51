import QtQuick
import Veltra

// The frame of one cell: it passes pointer and key input to the cell's WidgetContainer
// (which decides between navigation, the cell's own action and the detail) and loads
// the cell view by name, asynchronously, so a page of hundreds of cells stays fluid.
FocusScope {
    id: frame

    property var container: null
    property var viewModel: null
    property string label: ""
    property string icon: ""
    property string cellView: "cells/GenericCell.qml"
    readonly property var cellItem: cellLoader.status === Loader.Ready ? cellLoader.item : null
    // Cells with their own control (a switch) take the tap themselves.
    readonly property bool cellHandlesTap: cellLoader.item !== null && cellLoader.item.handlesTap === true

    readonly property bool enabledForInput: frame.container === null || frame.container.enabled

    activeFocusOnTab: true
    opacity: frame.enabledForInput ? 1 : 0.5

    onCellHandlesTapChanged: if (frame.container) frame.container.hasOnClick = frame.cellHandlesTap

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius / 2
        color: area.pressed ? Theme.surfaceRaised : Theme.surface
        border.width: frame.activeFocus ? 2 : 1
        border.color: frame.activeFocus ? Theme.accent : Theme.outline
    }

    Loader {
        id: cellLoader
        anchors.fill: parent
        anchors.margins: Theme.unit
        asynchronous: true
        source: Qt.resolvedUrl(frame.cellView)
        onLoaded: {
            item.label = Qt.binding(() => frame.label)
            item.icon = Qt.binding(() => frame.icon)
            if (item.viewModel !== undefined) item.viewModel = Qt.binding(() => frame.viewModel)
        }
    }

    Connections {
        target: frame.container
        function onClicked() {
            if (cellLoader.item && cellLoader.item.activate) cellLoader.item.activate()
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: frame.enabledForInput
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: mouse => {
            frame.forceActiveFocus()
            if (mouse.button === Qt.RightButton) {
                frame.container.rightClick(mouse.modifiers)
                return
            }
            frame.container.press(mouse.x, mouse.y, mouse.button, false)
        }
        onPositionChanged: mouse => frame.container.move(mouse.x, mouse.y)
        onReleased: mouse => {
            if (mouse.button === Qt.LeftButton)
                frame.container.release(mouse.x, mouse.y, area.containsMouse)
        }
        onCanceled: frame.container.cancel()
    }

    Keys.onPressed: event => {
        if (frame.container && (event.key === Qt.Key_Space || event.key === Qt.Key_Return
                                || event.key === Qt.Key_Enter))
            event.accepted = frame.container.key(event.key)
    }
}
