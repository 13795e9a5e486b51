import QtQuick
import Veltra

// The layout every cell shares, by render mode: "classic", "accordion" and "label" draw a
// row (icon and label on the left, the state on the right); "minimal" only the icon and
// state; "cell" and the generic layout a tile (icon above, label below). Types without a
// view of their own draw just this.
Item {
    id: cell

    // The frame that loaded this view; a view shown on its own is given its values instead.
    property WidgetFrame frame: null
    property string label: cell.frame ? cell.frame.label : ""
    property string icon: cell.frame ? cell.frame.icon : ""
    property color iconTint: Theme.text
    // What the cell shows beside or under its label ("On", "45 %").
    property string stateText: ""
    property string mode: cell.frame ? cell.frame.mode : "cell"
    // The time since the component's last change (classic rows with the user's setting).
    property string timestampText: cell.frame ? cell.frame.timestampText : ""
    property bool timestampPulsing: cell.frame ? cell.frame.syncing : false
    // A running state timer's remaining time, shown with the timer icon in rows.
    property string timerText: cell.frame ? cell.frame.timerText : ""

    readonly property bool rowLayout: cell.mode === "classic" || cell.mode === "accordion" || cell.mode === "label"
    readonly property bool minimalLayout: cell.mode === "minimal"
    readonly property real gap: Theme.unit

    WidgetIcon {
        id: glyph
        width: cell.rowLayout ? Math.min(cell.height * 0.7, Theme.rem * 2.25)
                              : Math.min(cell.width, cell.height) * (cell.minimalLayout ? 0.5 : 0.4)
        height: width
        x: cell.minimalLayout ? (cell.width - width) / 2 : 0
        y: cell.rowLayout ? (cell.height - height) / 2
                          : cell.minimalLayout ? Math.max(0, (cell.height - height - stateLine.height) / 2) : 0
        key: cell.icon
        tint: cell.iconTint
    }

    // The label, with the last change time under it in classic rows that show it.
    Text {
        id: title
        visible: !cell.minimalLayout
        x: cell.rowLayout ? glyph.width + cell.gap : 0
        width: cell.rowLayout ? Math.max(0, cell.width - x - (stateLine.visible ? stateLine.width + cell.gap : 0))
                              : cell.width
        y: cell.rowLayout ? (cell.height - height - timestamp.height) / 2
                          : cell.height - height - (stateLine.visible ? stateLine.height : 0)
        text: cell.label
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBody
        elide: Text.ElideRight
        maximumLineCount: cell.rowLayout ? 1 : 2
        wrapMode: Text.Wrap
    }

    // The second line of a row: a running state timer and the last change time. Built
    // only for the rows that show one of them (most cells never do).
    Loader {
        id: timestamp
        active: cell.rowLayout && (cell.timestampText.length > 0 || cell.timerText.length > 0)
        visible: active
        x: title.x
        y: title.y + title.height
        width: title.width
        height: active && item ? item.implicitHeight : 0
        sourceComponent: Row {
            spacing: cell.gap
            clip: true

            Row {
                visible: cell.timerText.length > 0
                spacing: cell.gap / 2
                WidgetIcon {
                    objectName: "timerIcon"
                    width: timerLine.font.pixelSize
                    height: width
                    anchors.verticalCenter: parent.verticalCenter
                    key: "icon:timer"
                    tint: Theme.accent
                }
                Text {
                    id: timerLine
                    objectName: "timerText"
                    text: cell.timerText
                    color: Theme.accent
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSmall
                }
            }

            Text {
                visible: cell.timestampText.length > 0
                text: cell.timestampText
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSmall

                SequentialAnimation on opacity {
                    running: cell.timestampPulsing
                    loops: Animation.Infinite
                    alwaysRunToEnd: true
                    NumberAnimation { to: 0.3; duration: 600; easing.type: Easing.InOutSine }
                    NumberAnimation { to: 1.0; duration: 600; easing.type: Easing.InOutSine }
                }
            }
        }
    }

    TextMetrics {
        id: stateMetrics
        font: stateLine.font
        text: cell.rowLayout ? cell.stateText : ""
    }

    Text {
        id: stateLine
        visible: cell.stateText.length > 0
        width: cell.rowLayout ? Math.min(Math.ceil(stateMetrics.advanceWidth) + 1, cell.width * 0.4) : cell.width
        x: cell.rowLayout ? cell.width - width : 0
        y: cell.rowLayout ? (cell.height - height) / 2
                          : cell.minimalLayout ? glyph.y + glyph.height : cell.height - height
        horizontalAlignment: cell.rowLayout ? Text.AlignRight : cell.minimalLayout ? Text.AlignHCenter : Text.AlignLeft
        text: cell.stateText
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSmall
        elide: Text.ElideRight
    }
}
