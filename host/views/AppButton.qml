import QtQuick
import QtQuick.Controls.Basic
import Veltra

// A button of the account views: filled for the main action, outlined otherwise.
Button {
    id: control

    property bool primary: false
    property bool danger: false

    implicitHeight: Theme.controlHeight
    leftPadding: Theme.unit * 3
    rightPadding: Theme.unit * 3
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontBody
    font.weight: Font.Medium
    font.letterSpacing: 0.6

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.primary ? Theme.accentText : (control.danger ? Theme.danger : Theme.text)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        opacity: control.enabled ? 1 : 0.4
    }

    background: Rectangle {
        radius: height / 2
        color: control.primary ? Theme.accent : (control.down ? Theme.surfaceRaised : "transparent")
        border.width: control.primary ? 0 : 1
        border.color: control.visualFocus ? Theme.accent : Theme.outline
        opacity: control.enabled ? (control.down ? 0.85 : 1) : 0.5
    }
}
