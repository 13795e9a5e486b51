import QtQuick
import QtQuick.Controls.Basic
import Veltra

// A round icon button of the shell's bars; `text` names it for assistive technology.
AbstractButton {
    id: control

    property string iconKey: ""
    property color tint: Theme.text

    implicitWidth: Theme.controlHeight
    implicitHeight: Theme.controlHeight
    focusPolicy: Qt.TabFocus
    Accessible.name: control.text

    contentItem: Item {
        WidgetIcon {
            anchors.centerIn: parent
            width: Math.round(Theme.rem * 1.5)
            height: width
            key: control.iconKey
            tint: control.tint
        }
    }

    background: Rectangle {
        radius: height / 2
        color: control.down ? Theme.surfaceRaised : (control.hovered ? Theme.surface : "transparent")
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.accent
    }
}
