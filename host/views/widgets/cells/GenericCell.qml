import QtQuick
import Veltra

// The cell of every type without its own view: icon and label, no controls.
Item {
    id: cell

    property string label: ""
    property string icon: ""
    property color iconTint: Theme.text
    // What the cell shows under its label ("On", "45 %").
    property string stateText: ""

    WidgetIcon {
        id: glyph
        anchors.top: parent.top
        anchors.left: parent.left
        width: Math.min(cell.width, cell.height) * 0.4
        height: width
        key: cell.icon
        tint: cell.iconTint
    }

    Text {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: stateLine.visible ? stateLine.top : parent.bottom
        text: cell.label
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBody
        elide: Text.ElideRight
        maximumLineCount: 2
        wrapMode: Text.Wrap
    }

    Text {
        id: stateLine
        visible: cell.stateText.length > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        text: cell.stateText
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSmall
        elide: Text.ElideRight
    }
}
