import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltra

// The dimmer's detail: the level as a large number (a tap opens a keypad field whose
// value is rounded, clamped and moved to the step), the power switch and the level
// slider (a drag sends its final level once; a click on the track jumps there).
ColumnLayout {
    id: detail

    property var viewModel: null
    property string label: ""
    property bool typing: false
    readonly property var detailActions: [
        { renderId: "WidgetLabelAction" }, { renderId: "FavoriteAction" }, { renderId: "WidgetBackgroundAction" },
        { renderId: "WidgetScheduleEventsAction" }, { renderId: "WidgetStateTimerAction" },
        { renderId: "ActivityAction" }, { renderId: "WidgetNotificationAction" }
    ]
    readonly property bool sliderWritable: detail.viewModel !== null && !detail.viewModel.sliderReadonly
                                           && !detail.viewModel.readonly

    spacing: Theme.unit * 2

    Text {
        objectName: "dimmerLevel"
        Layout.alignment: Qt.AlignHCenter
        visible: !detail.typing
        text: detail.viewModel ? detail.viewModel.levelText : ""
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontHeadline

        MouseArea {
            anchors.fill: parent
            enabled: detail.sliderWritable
            onClicked: {
                keypad.text = detail.viewModel.keypadText()
                detail.typing = true
                keypad.forceActiveFocus()
                keypad.selectAll()
            }
        }
    }
    TextField {
        id: keypad
        objectName: "dimmerKeypad"
        Layout.alignment: Qt.AlignHCenter
        visible: detail.typing
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        horizontalAlignment: TextInput.AlignHCenter
        font.pixelSize: Theme.fontHeadline
        onAccepted: {
            detail.viewModel.enterKeypad(text)
            detail.typing = false
        }
        onActiveFocusChanged: if (!activeFocus) detail.typing = false
        Keys.onEscapePressed: event => {
            detail.typing = false
            event.accepted = true
        }
    }
    Switch {
        Layout.alignment: Qt.AlignHCenter
        visible: detail.viewModel !== null && detail.viewModel.hasSwitch
        enabled: detail.viewModel !== null && !detail.viewModel.switchReadonly && !detail.viewModel.readonly
        checked: detail.viewModel !== null && detail.viewModel.on
        onToggled: detail.viewModel.setOn(checked)
    }
    Slider {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredHeight: Theme.rem * 14
        orientation: Qt.Vertical
        visible: detail.viewModel !== null && detail.viewModel.hasSlider
        enabled: detail.sliderWritable
        from: detail.viewModel ? detail.viewModel.minimum : 0
        to: detail.viewModel ? detail.viewModel.maximum : 100
        stepSize: detail.viewModel ? detail.viewModel.step : 1
        snapMode: Slider.SnapAlways
        value: detail.viewModel ? detail.viewModel.level : 0
        onMoved: detail.viewModel.moveSlider(value)
        onPressedChanged: if (!pressed) detail.viewModel.releaseSlider()
    }
}
