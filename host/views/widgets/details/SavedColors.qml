import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltra

// The user's saved colours (or whites), shared by all lights: a grid of 7 columns and at
// least 4 rows. A tap writes the saved colour to the light; "+" adds one through the
// colour selector; in edit mode a tap changes or deletes it.
ColumnLayout {
    id: saved

    // A SharedPaletteViewModel and the LightViewModel that taps write to.
    property var shared: null
    property var light: null
    property bool white: false
    property bool editing: false
    property int editedIndex: -1
    readonly property var colors: saved.shared ? saved.shared.colors : []
    readonly property int columns: saved.shared ? saved.shared.columns : 7
    readonly property int cells: saved.shared ? saved.shared.cellCount : 28
    readonly property bool writable: saved.light !== null && !saved.light.readonly

    spacing: Theme.unit

    RowLayout {
        Layout.fillWidth: true
        Item { Layout.fillWidth: true }
        ToolButton {
            objectName: "savedAdd"
            text: "+"
            enabled: saved.shared !== null
            Accessible.name: I18n.tr("Add color")
            onClicked: {
                saved.editedIndex = -1
                selector.heading = I18n.tr("Add color")
                selector.deletable = false
                selector.openWith(saved.white ? { w: 100, t: 0 } : { h: 0, s: 100, v: 100 }, 0)
            }
        }
        ToolButton {
            objectName: "savedEdit"
            checkable: true
            checked: saved.editing
            text: I18n.tr("Edit")
            enabled: saved.colors.length > 0
            onToggled: saved.editing = checked
        }
    }

    Grid {
        objectName: "savedGrid"
        Layout.fillWidth: true
        columns: saved.columns
        spacing: Theme.unit / 2
        readonly property real cellSize: (width - spacing * (columns - 1)) / columns

        Repeater {
            model: saved.cells
            delegate: Rectangle {
                required property int index
                readonly property var entry: index < saved.colors.length ? saved.colors[index] : null
                width: parent.cellSize
                height: width
                radius: Theme.unit / 2
                color: entry ? entry.color : "transparent"
                border.color: saved.editing && entry ? Theme.accent : Theme.outline

                MouseArea {
                    anchors.fill: parent
                    enabled: parent.entry !== null
                    onClicked: {
                        if (saved.editing) {
                            saved.editedIndex = parent.index
                            selector.heading = I18n.tr("Edit color")
                            selector.deletable = true
                            selector.openWith(parent.entry.record, 0)
                        } else if (saved.writable) {
                            saved.light.writeSavedColor(parent.entry.record)
                        }
                    }
                }
            }
        }
    }

    ColorSelector {
        id: selector
        light: saved.light
        white: saved.white
        onAccepted: (record, durationMs) => {
            if (saved.editedIndex < 0) saved.shared.add(record)
            else saved.shared.set(saved.editedIndex, record)
        }
        onDeleted: if (saved.editedIndex >= 0) saved.shared.remove(saved.editedIndex)
    }
}
