import QtQuick
import Veltra

// A round avatar with the account's letter on the account's colour.
Rectangle {
    id: avatar

    property string letter: "?"
    property color letterColor: "white"

    implicitWidth: 44
    implicitHeight: 44
    radius: width / 2

    Text {
        anchors.centerIn: parent
        text: avatar.letter
        color: avatar.letterColor
        font.family: Theme.fontFamily
        font.pixelSize: avatar.height * 0.42
        font.weight: Font.Medium
    }
}
