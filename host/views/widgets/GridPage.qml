import QtQuick
import Veltra

// One grid's cells, packed by the GridModel (spans, full-width rows, the grid's aspect
// ratio, responsive columns) and drawn in a Flickable. Every frame is a light item; a
// cell's view is built only once it comes near the viewport, so a page of hundreds of
// cells opens at once and scrolls without building everything.
Rectangle {
    id: page

    // A GridModel (the grid's cells).
    property var grid: null
    // The shell's header may show the title instead.
    property bool showTitle: true
    property alias detailPanel: detailPanel
    property alias flickable: flick

    readonly property real gap: Theme.unit
    readonly property int layoutColumns: page.grid ? Math.max(1, page.grid.layoutColumns) : 1
    readonly property real unitWidth: (flick.width - page.gap) / page.layoutColumns
    readonly property real unitHeight: {
        if (!page.grid) return page.unitWidth
        if (page.grid.classicRows) return Math.round(Theme.rem * 3.75)
        return Math.max(Theme.rem * 3.5, page.unitWidth * page.grid.unitAspect)
    }
    readonly property var ticker: page.grid ? page.grid.ticker : null
    // Every blinking cell fades with this one level, in step.
    property real blinkLevel: page.ticker && page.ticker.phase ? 0.3 : 1
    Behavior on blinkLevel { NumberAnimation { duration: 450; easing.type: Easing.InOutSine } }
    // The user's "show last change time" setting.
    property bool showTimestamps: typeof app !== "undefined" && app && app.settings
                                           && app.settings.showWidgetTimestamp === true

    color: Theme.background

    // The cell views, compiled with the page: a frame instantiates one without looking
    // it up by name.
    function cellComponent(view) {
        switch (view) {
        case "cells/SwitchCell.qml": return switchCell
        case "cells/DimmerCell.qml": return dimmerCell
        case "cells/LightCell.qml": return lightCell
        case "cells/PulseCell.qml": return pulseCell
        case "cells/RakoRoomCell.qml": return rakoRoomCell
        case "cells/LinkedGridCell.qml": return linkedGridCell
        case "cells/GenericCell.qml": return genericCell
        default: return null
        }
    }
    Component { id: switchCell; SwitchCell {} }
    Component { id: dimmerCell; DimmerCell {} }
    Component { id: lightCell; LightCell {} }
    Component { id: pulseCell; PulseCell {} }
    Component { id: rakoRoomCell; RakoRoomCell {} }
    Component { id: linkedGridCell; LinkedGridCell {} }
    Component { id: genericCell; GenericCell {} }

    function updateLayout() {
        if (!page.grid || flick.width <= 0) return
        const classic = page.grid.classicRows
        const tall = page.grid.unitAspect >= 0.5
        page.grid.layoutFor(flick.width - page.gap, Theme.rem * (classic ? 18 : 8),
                            Theme.rem * (classic ? 40 : tall ? 14 : 24))
    }

    // Gives keyboard focus to the cell in `row`, scrolling it into view first.
    function focusCell(row) {
        const frame = cells.itemAt(row)
        if (!frame || !frame.visible) return
        if (frame.y < flick.contentY)
            flick.contentY = frame.y - page.gap
        else if (frame.y + frame.height > flick.contentY + flick.height)
            flick.contentY = Math.min(frame.y + frame.height + page.gap - flick.height,
                                      Math.max(0, flick.contentHeight - flick.height))
        frame.forceActiveFocus(Qt.TabFocusReason)
    }

    onGridChanged: {
        flick.contentY = 0
        page.updateLayout()
    }
    onShowTimestampsChanged: if (page.grid) page.grid.showTimestamps = page.showTimestamps
    Component.onCompleted: if (page.grid) page.grid.showTimestamps = page.showTimestamps

    Connections {
        target: page.grid
        // A reloaded tree keeps the place; another grid starts at the top.
        property string shownId: page.grid ? page.grid.gridId : ""
        function onGridChanged() {
            if (page.grid.gridId !== shownId) flick.contentY = 0
            shownId = page.grid.gridId
            page.grid.showTimestamps = page.showTimestamps
            page.updateLayout()
        }
    }

    Text {
        id: title
        visible: page.showTitle
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.unit * 2
        height: visible ? implicitHeight : 0
        text: page.grid ? page.grid.label : ""
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontHeadline
        elide: Text.ElideRight
    }

    Flickable {
        id: flick
        anchors.top: page.showTitle ? title.bottom : parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.unit
        clip: true
        contentWidth: width
        contentHeight: (page.grid ? page.grid.layoutRows : 0) * page.unitHeight + page.gap
        boundsBehavior: Flickable.StopAtBounds
        onWidthChanged: page.updateLayout()

        // A cell is near the viewport within half a screen above or below.
        readonly property real nearTop: contentY - height / 2
        readonly property real nearBottom: contentY + height * 1.5

        // The cells built so far: the first screen at once, the rest on the next turns.
        GridPageCells {
            id: builtCells
            grid: page.grid
            viewRows: page.unitHeight > 0 ? Math.ceil((flick.contentY + flick.height) / page.unitHeight) : 0
        }

        Repeater {
            id: cells
            model: builtCells

            // The roles arrive as required properties: the model sets them directly and
            // a changed role updates only its own property.
            delegate: WidgetFrame {
                id: cellFrame
                required property int index
                required property string nodeId
                required property int column
                required property int row
                required property int columnSpan
                required property int rowSpan
                required property bool drawn
                required property double changedAt
                required container
                required viewModel
                required label
                required icon
                required iconColor
                required cellView
                required mode
                required linkedGrid
                required greyed
                required cellOpacity
                required blink
                required syncing
                required timerText
                required background
                objectName: "cell:" + nodeId
                visible: drawn
                x: page.gap + column * page.unitWidth
                y: page.gap + row * page.unitHeight
                width: Math.max(0, columnSpan * page.unitWidth - page.gap)
                height: Math.max(0, rowSpan * page.unitHeight - page.gap)
                nearViewport: visible && y + height >= flick.nearTop && y <= flick.nearBottom
                inView: visible && y + height >= flick.contentY && y <= flick.contentY + flick.height
                cellComponent: page.cellComponent(cellView)
                blinkLevel: page.blinkLevel
                timestampText: page.showTimestamps && mode === "classic" && !linkedGrid && page.ticker
                               ? (page.ticker.nowMs, page.grid.sinceText(changedAt)) : ""
                onMoveRequested: move => page.focusCell(page.grid.neighbour(index, move))
            }
        }
    }

    DetailPanel {
        id: detailPanel
        grid: page.grid
    }
}
