import QtQuick
import Veltra

// The frame of one cell: a rounded tile (or row) that passes pointer and key input to the
// cell's WidgetContainer (which decides between navigation, the cell's own action and the
// detail), draws the cell's status (faded, greyed, blinking, pressed, focused) and loads
// the cell view by name, asynchronously and only once the cell comes near the viewport.
FocusScope {
    id: frame

    property var container: null
    property var viewModel: null
    property string label: ""
    property string icon: ""
    property string iconColor: ""
    property string cellView: "cells/GenericCell.qml"
    property string mode: "cell"
    property bool linkedGrid: false
    property bool greyed: false
    property real cellOpacity: 1
    property bool blink: false
    // The shared pulse of every blinking cell of the page.
    property bool blinkPhase: false
    property bool syncing: false
    // The last change time text ("" hides it).
    property string timestampText: ""
    // False while the cell is far from the viewport: its view is not built yet.
    property bool nearViewport: true

    readonly property var cellItem: cellLoader.status === Loader.Ready ? cellLoader.item : null
    // Cells with their own control (a switch) take the tap themselves.
    readonly property bool cellHandlesTap: cellLoader.item !== null && cellLoader.item.handlesTap === true
    readonly property bool enabledForInput: !frame.greyed
    readonly property bool pressed: pointer.item !== null && pointer.item.pressed
    readonly property bool rowLayout: frame.mode === "classic" || frame.mode === "accordion" || frame.mode === "label"

    // Arrow keys, Home and End: 0 left, 1 right, 2 up, 3 down, 4 first, 5 last.
    signal moveRequested(int move)

    activeFocusOnTab: true
    opacity: frame.cellOpacity * (frame.blink && frame.blinkPhase ? 0.3 : 1)
    Behavior on opacity { NumberAnimation { duration: 450; easing.type: Easing.InOutSine } }

    onNearViewportChanged: if (frame.nearViewport) cellLoader.wanted = true
    Component.onCompleted: if (frame.nearViewport) cellLoader.wanted = true
    onCellHandlesTapChanged: if (frame.container) frame.container.hasOnClick = frame.cellHandlesTap
    // The container asks for the cell's own action (after a password where one is needed).
    function runCellAction() {
        if (cellLoader.item && cellLoader.item.activate) cellLoader.item.activate()
    }
    // A Connections follows the container without piling up connections: the model hands
    // the same container again on every refresh of the cell.
    Connections {
        target: frame.container
        function onClicked() { frame.runCellAction() }
    }

    // The tile and its pointer input exist only once the cell comes near the viewport.
    Loader {
        id: chrome
        anchors.fill: parent
        z: -1
        active: cellLoader.active
        sourceComponent: Rectangle {
            radius: frame.rowLayout ? Theme.radius / 2 : Theme.radius
            color: {
                const base = frame.linkedGrid ? Theme.surfaceRaised : Theme.surface
                return frame.pressed && frame.enabledForInput ? Qt.tint(base, Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18))
                                                             : base
            }
            border.width: frame.activeFocus ? 2 : 1
            border.color: frame.activeFocus ? Theme.accent : Theme.outline
            scale: frame.pressed && frame.enabledForInput ? 0.97 : 1
        }
    }

    Loader {
        id: cellLoader
        property bool wanted: false
        anchors.fill: parent
        anchors.leftMargin: frame.rowLayout ? Theme.unit * 1.5 : Theme.unit
        anchors.rightMargin: frame.rowLayout ? Theme.unit * 1.5 : Theme.unit
        anchors.topMargin: Theme.unit
        anchors.bottomMargin: Theme.unit
        asynchronous: true
        // Once built, a view stays: scrolling back shows it at once.
        active: wanted || frame.nearViewport
        source: Qt.resolvedUrl(frame.cellView)
        onLoaded: {
            item.label = Qt.binding(() => frame.label)
            item.icon = Qt.binding(() => frame.icon)
            item.mode = Qt.binding(() => frame.mode)
            item.timestampText = Qt.binding(() => frame.timestampText)
            item.timestampPulsing = Qt.binding(() => frame.syncing)
            if (item.viewModel !== undefined) item.viewModel = Qt.binding(() => frame.viewModel)
            if (item.iconColor !== undefined) item.iconColor = Qt.binding(() => frame.iconColor)
        }
    }

    Loader {
        id: pointer
        anchors.fill: parent
        active: cellLoader.active
        sourceComponent: MouseArea {
            id: area
            anchors.fill: parent
            enabled: frame.enabledForInput && frame.container !== null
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
    }

    Keys.onPressed: event => {
        const moves = {
            [Qt.Key_Left]: 0, [Qt.Key_Right]: 1, [Qt.Key_Up]: 2, [Qt.Key_Down]: 3,
            [Qt.Key_Home]: 4, [Qt.Key_End]: 5
        }
        if (moves[event.key] !== undefined) {
            frame.moveRequested(moves[event.key])
            event.accepted = true
            return
        }
        if (frame.container && frame.enabledForInput
                && (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter))
            event.accepted = frame.container.key(event.key)
    }
}
