import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltra

// The light's detail, kept simple: power, the colour (hue, saturation, brightness) for
// colour lights and brightness with temperature where the light has a white range. Each
// slider writes once when released.
ColumnLayout {
    id: detail

    property var viewModel: null
    property string label: ""

    readonly property bool writable: detail.viewModel !== null && !detail.viewModel.readonly
    readonly property bool hasColor: detail.viewModel !== null && !detail.viewModel.whiteOnly
    readonly property bool hasWhite: detail.viewModel !== null && detail.viewModel.hasTemperatureRange

    spacing: Theme.unit * 2

    RowLayout {
        Layout.fillWidth: true
        Rectangle {
            width: Theme.unit * 4
            height: width
            radius: width / 2
            color: detail.viewModel ? detail.viewModel.color : "black"
            border.color: Theme.outline
        }
        Text {
            Layout.fillWidth: true
            text: detail.label
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontTitle
            elide: Text.ElideRight
        }
        Switch {
            visible: detail.viewModel !== null && detail.viewModel.hasPower
            enabled: detail.writable
            checked: detail.viewModel !== null && detail.viewModel.on
            onToggled: detail.viewModel.setOn(checked)
        }
    }

    Label { visible: detail.hasColor; text: I18n.tr("Hue"); color: Theme.textMuted }
    Slider {
        id: hue
        Layout.fillWidth: true
        visible: detail.hasColor
        enabled: detail.writable
        from: 0; to: 360
        value: detail.viewModel ? detail.viewModel.hue : 0
        onPressedChanged: if (!pressed) detail.viewModel.writeHsv(hue.value, saturation.value, brightness.value)
    }
    Label { visible: detail.hasColor; text: I18n.tr("Saturation"); color: Theme.textMuted }
    Slider {
        id: saturation
        Layout.fillWidth: true
        visible: detail.hasColor
        enabled: detail.writable
        from: 0; to: 100
        value: detail.viewModel ? detail.viewModel.saturation : 0
        onPressedChanged: if (!pressed) detail.viewModel.writeHsv(hue.value, saturation.value, brightness.value)
    }
    Label { visible: detail.hasColor; text: I18n.tr("Brightness"); color: Theme.textMuted }
    Slider {
        id: brightness
        Layout.fillWidth: true
        visible: detail.hasColor
        enabled: detail.writable
        from: 0; to: 100
        value: detail.viewModel ? detail.viewModel.brightness : 0
        onPressedChanged: if (!pressed) detail.viewModel.writeHsv(hue.value, saturation.value, brightness.value)
    }

    Label { visible: detail.hasWhite; text: I18n.tr("White"); color: Theme.textMuted }
    Slider {
        id: white
        Layout.fillWidth: true
        visible: detail.hasWhite
        enabled: detail.writable
        from: 0; to: 100
        value: detail.viewModel ? detail.viewModel.whiteBrightness : 0
        onPressedChanged: if (!pressed) detail.viewModel.writeTemperature(white.value, temperature.value)
    }
    Label { visible: detail.hasWhite; text: I18n.tr("Temperature"); color: Theme.textMuted }
    Slider {
        id: temperature
        Layout.fillWidth: true
        visible: detail.hasWhite
        enabled: detail.writable
        from: detail.viewModel ? detail.viewModel.minTemperature : 0
        to: detail.viewModel ? detail.viewModel.maxTemperature : 1
        value: detail.viewModel ? detail.viewModel.temperature : 0
        onPressedChanged: if (!pressed) detail.viewModel.writeTemperature(white.value, temperature.value)
    }
}
