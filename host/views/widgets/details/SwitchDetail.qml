import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltra

// The switch's detail: its state and a power switch.
ColumnLayout {
    id: detail

    property var viewModel: null
    property string label: ""

    spacing: Theme.unit * 2

    Text {
        Layout.fillWidth: true
        text: detail.label
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontTitle
        elide: Text.ElideRight
    }
    Switch {
        Layout.alignment: Qt.AlignHCenter
        enabled: detail.viewModel !== null && !detail.viewModel.readonly
        checked: detail.viewModel !== null && detail.viewModel.on
        text: checked ? I18n.tr("On") : I18n.tr("Off")
        onToggled: detail.viewModel.setOn(checked)
    }
}
