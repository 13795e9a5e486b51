import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltra

// The dimmer's detail: the power switch and the level slider (a drag sends its final
// level once).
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
    Text {
        Layout.alignment: Qt.AlignHCenter
        text: detail.viewModel ? detail.viewModel.levelText : ""
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontHeadline
    }
    Switch {
        Layout.alignment: Qt.AlignHCenter
        visible: detail.viewModel !== null && detail.viewModel.hasSwitch
        enabled: detail.viewModel !== null && !detail.viewModel.switchReadonly && !detail.viewModel.readonly
        checked: detail.viewModel !== null && detail.viewModel.on
        onToggled: detail.viewModel.setOn(checked)
    }
    Slider {
        Layout.fillWidth: true
        visible: detail.viewModel !== null && detail.viewModel.hasSlider
        enabled: detail.viewModel !== null && !detail.viewModel.sliderReadonly && !detail.viewModel.readonly
        from: detail.viewModel ? detail.viewModel.minimum : 0
        to: detail.viewModel ? detail.viewModel.maximum : 100
        stepSize: detail.viewModel ? detail.viewModel.step : 1
        value: detail.viewModel ? detail.viewModel.level : 0
        onMoved: detail.viewModel.moveSlider(value)
        onPressedChanged: if (!pressed) detail.viewModel.releaseSlider()
    }
}
