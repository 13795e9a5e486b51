import QtQuick
import Veltra

// The frame of one cell: a rounded tile (or row) that passes pointer and key input to the
// cell's WidgetContainer (which decides between navigation, the cell's own action and the
// detail), draws the cell's status (faded, greyed, blinking, unconfirmed, pressed,
// focused) and loads the cell view, asynchronously and only once the cell comes near the
// viewport. A page draws hundreds of these: the frame keeps to four objects.
Item {
    id: frame

    property var container: null
    property var viewModel: null
    property string label: ""
    property string icon: ""
    property string iconColor: ""
    property string cellView: "cells/GenericCell.qml"
    // The compiled view for cellView (the page holds one per view); null loads by name.
    property Component cellComponent: null
    property string mode: "cell"
    property bool linkedGrid: false
    property bool greyed: false
    property real cellOpacity: 1
    property bool blink: false
    // The page's shared blink level (1 → 0.3 → 1), the same for every blinking cell.
    property real blinkLevel: 1
    // The cell's write is not confirmed yet: the tile's outline shows it.
    property bool syncing: false
    // The last change time text ("" hides it).
    property string timestampText: ""
    // A running state timer's remaining time ("" when none).
    property string timerText: ""
    // The background colour the user chose for this widget ("" for the theme's).
    property string background: ""
    // False while the cell is far from the viewport: its view is not built yet.
    property bool nearViewport: true
    // Inside the viewport when its view is built: the view is built at once, so the page's
    // first frame shows the cells in view whole; views further away are built between
    // frames.
    property bool inView: true

    // The loaded cell view (null until it is built). Set when it loads: reading the
    // Loader's item while it incubates would finish the view at once.
    property Item cellItem: null
    // Cells with their own control (a switch) take the tap themselves.
    readonly property bool cellHandlesTap: frame.cellItem !== null && frame.cellItem.handlesTap === true
    readonly property bool enabledForInput: !frame.greyed
    readonly property bool pressed: area.pressed
    readonly property bool rowLayout: frame.mode === "classic" || frame.mode === "accordion" || frame.mode === "label"

    // Arrow keys, Home and End: 0 left, 1 right, 2 up, 3 down, 4 first, 5 last.
    signal moveRequested(int move)

    activeFocusOnTab: true
    opacity: frame.cellOpacity * (frame.blink ? frame.blinkLevel : 1)

    onNearViewportChanged: if (frame.nearViewport) cellLoader.wanted = true
    Component.onCompleted: {
        if (frame.nearViewport) cellLoader.wanted = true
        frame.follow(frame.container)
    }
    onCellHandlesTapChanged: if (frame.container) frame.container.hasOnClick = frame.cellHandlesTap

    // The container asks for the cell's own action (after a password where one is needed).
    function runCellAction() {
        if (frame.cellItem && frame.cellItem.activate) frame.cellItem.activate()
    }
    // One connection to the container's clicks, moved when the container changes.
    property var followed: null
    function follow(target) {
        if (frame.followed === target) return
        if (frame.followed) frame.followed.clicked.disconnect(frame.runCellAction)
        frame.followed = target
        if (target) {
            target.clicked.connect(frame.runCellAction)
            target.hasOnClick = frame.cellHandlesTap
        }
    }
    onContainerChanged: frame.follow(frame.container)
    Component.onDestruction: frame.follow(null)

    // The tile.
    Rectangle {
        anchors.fill: parent
        radius: frame.rowLayout ? Theme.radius / 2 : Theme.radius
        color: {
            const base = frame.background.length > 0 ? frame.background
                                                     : frame.linkedGrid ? Theme.surfaceRaised : Theme.surface
            return frame.pressed && frame.enabledForInput
                    ? Qt.tint(base, Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18)) : base
        }
        border.width: frame.activeFocus || frame.syncing ? 2 : 1
        border.color: frame.activeFocus || frame.syncing ? Theme.accent : Theme.outline
        scale: frame.pressed && frame.enabledForInput ? 0.97 : 1
    }

    Loader {
        id: cellLoader
        property bool wanted: false
        anchors.fill: parent
        anchors.leftMargin: frame.rowLayout ? Theme.unit * 1.5 : Theme.unit
        anchors.rightMargin: frame.rowLayout ? Theme.unit * 1.5 : Theme.unit
        anchors.topMargin: Theme.unit
        anchors.bottomMargin: Theme.unit
        asynchronous: !frame.inView
        // Once built, a view stays: scrolling back shows it at once.
        active: wanted || frame.nearViewport
        source: frame.cellComponent ? "" : Qt.resolvedUrl(frame.cellView)
        sourceComponent: frame.cellComponent
        // The view reads label, icon, mode, view model and status from its frame.
        onLoaded: {
            item.frame = frame
            frame.cellItem = item
        }
    }

    MouseArea {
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

    // The cell's view failed to load: the error frame in its place (after the pointer
    // area, so its "Bug report" button takes its own clicks).
    Loader {
        anchors.fill: parent
        active: cellLoader.status === Loader.Error
        sourceComponent: CellErrorFrame {
            label: frame.label
            mode: frame.mode
            view: frame.cellView
            errorText: frame.cellComponent ? frame.cellComponent.errorString() : ""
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
