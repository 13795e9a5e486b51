import QtQuick
import Veltra

// Shades of one hue or one temperature ([{color, index}]) in 7 columns; a tap picks one.
Grid {
    id: grid

    property var shades: []
    signal picked(int index)

    columns: 7
    spacing: Theme.unit / 2
    readonly property real cellSize: (width - spacing * (columns - 1)) / columns

    Repeater {
        model: grid.shades
        delegate: Rectangle {
            id: shade
            required property var modelData
            objectName: "shade:" + shade.modelData.index
            width: grid.cellSize
            height: Theme.rem * 1.5
            radius: Theme.unit / 2
            color: shade.modelData.color
            border.color: Theme.outline

            MouseArea {
                anchors.fill: parent
                enabled: grid.enabled
                onClicked: grid.picked(shade.modelData.index)
            }
        }
    }
}
