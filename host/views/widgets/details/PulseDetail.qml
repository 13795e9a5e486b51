import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltra

// The push button's detail: the same button as the cell, larger. Held, it writes true,
// and false on release (or earlier, by its auto-release time); as a virtual list entry
// each click toggles it. A press still held when the view goes away is released.
ColumnLayout {
    id: detail

    property var viewModel: null
    property string label: ""
    readonly property var detailActions: [
        { renderId: "WidgetLabelAction" }, { renderId: "FavoriteAction" }, { renderId: "WidgetBackgroundAction" },
        { renderId: "WidgetScheduleEventsAction" }, { renderId: "WidgetStateTimerAction" },
        { renderId: "WidgetHistoryAction" }
    ]
    readonly property bool lit: detail.viewModel !== null && detail.viewModel.lit
    readonly property bool writable: detail.viewModel !== null && !detail.viewModel.readonly

    spacing: Theme.unit * 2

    Rectangle {
        id: button
        objectName: "pulseButton"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: Theme.unit * 2
        implicitWidth: Theme.rem * 9
        implicitHeight: implicitWidth
        radius: width / 2
        color: detail.lit ? Theme.accent : Theme.surface
        border.width: 2
        border.color: area.pressed ? Theme.accent : Theme.outline
        opacity: detail.writable ? 1 : 0.5
        scale: area.pressed ? 0.96 : 1

        Text {
            anchors.centerIn: parent
            text: detail.lit ? I18n.tr("On") : I18n.tr("Off")
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontTitle
        }

        MouseArea {
            id: area
            anchors.fill: parent
            enabled: detail.writable
            onPressed: {
                if (detail.viewModel.toggleMode) detail.viewModel.click()
                else detail.viewModel.press()
            }
            onReleased: if (!detail.viewModel.toggleMode) detail.viewModel.release()
            onCanceled: if (!detail.viewModel.toggleMode) detail.viewModel.cancel()
        }

        SyncHalo {
            anchors.fill: parent
            active: detail.viewModel !== null && detail.viewModel.syncing
        }
    }

    Component.onDestruction: {
        if (!!area && area.pressed && detail.viewModel && !detail.viewModel.toggleMode) detail.viewModel.cancel()
    }
}
