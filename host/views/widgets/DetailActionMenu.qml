import QtQuick
import QtQuick.Controls
import Veltra

// The detail's action menu: one row per entry the frame allows ([{renderId, key, label,
// checked}]); "Favorites" and "Default view" show whether they are on.
Rectangle {
    id: menu

    property var actions: []
    signal triggered(string renderId)

    // The background-picture entry has no label of its own.
    function entryText(entry) {
        if (entry.renderId === "ActivityAction") return I18n.tr("Activity", "widget")
        if (entry.label && entry.label.length > 0) return I18n.tr(entry.label)
        if (entry.renderId === "WidgetBackgroundAction") return I18n.tr("Background")
        return entry.key && entry.key.length > 0 ? entry.key : entry.renderId
    }

    implicitWidth: Math.max(Theme.rem * 12, entries.implicitWidth)
    implicitHeight: entries.implicitHeight + Theme.unit
    radius: Theme.radius / 2
    color: Theme.surfaceRaised
    border.color: Theme.outline

    Column {
        id: entries
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: Theme.unit / 2

        Repeater {
            model: menu.actions
            delegate: ItemDelegate {
                required property var modelData
                width: entries.width
                objectName: "action:" + modelData.renderId
                text: menu.entryText(modelData) + (modelData.checked === true ? "  \u2713" : "")
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                onClicked: menu.triggered(modelData.renderId)
            }
        }
    }
}
