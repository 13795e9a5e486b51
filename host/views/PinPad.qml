import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltra

// A masked PIN pad that also takes the keyboard. The PIN goes out through `completed`.
FocusScope {
    id: pad

    property alias length: entry.length
    property string error: ""

    signal completed(string pin)

    function clear() { entry.clear() }

    implicitWidth: layout.implicitWidth
    implicitHeight: layout.implicitHeight
    focus: true

    PinEntry {
        id: entry
        onCompleted: (pin) => pad.completed(pin)
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Backspace) {
            entry.backspace()
            event.accepted = true
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            entry.confirm()
            event.accepted = true
        } else if (event.text.length > 0 && event.text >= "0" && event.text <= "9") {
            entry.append(event.text)
            event.accepted = true
        }
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        spacing: Theme.unit * 2

        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredHeight: Theme.fontHeadline * 1.4
            text: entry.count > 0 ? entry.masked : " "
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontHeadline
            font.letterSpacing: 6
        }

        Text {
            Layout.alignment: Qt.AlignHCenter
            visible: pad.error.length > 0
            text: I18n.tr(pad.error)
            color: Theme.danger
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSmall
        }

        GridLayout {
            Layout.alignment: Qt.AlignHCenter
            columns: 3
            rowSpacing: Theme.unit * 1.5
            columnSpacing: Theme.unit * 1.5

            Repeater {
                model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "back", "0", "ok"]

                AbstractButton {
                    id: key
                    required property string modelData

                    implicitWidth: 64
                    implicitHeight: 64
                    focusPolicy: Qt.NoFocus
                    visible: key.modelData !== "ok" || entry.needsConfirm
                    onClicked: {
                        if (key.modelData === "back")
                            entry.backspace()
                        else if (key.modelData === "ok")
                            entry.confirm()
                        else
                            entry.append(key.modelData)
                    }

                    background: Rectangle {
                        radius: width / 2
                        color: key.down ? Theme.outline : Theme.surfaceRaised
                    }
                    contentItem: Text {
                        text: key.modelData === "back" ? "\u232B" : (key.modelData === "ok" ? I18n.tr("OK") : key.modelData)
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: key.modelData.length > 1 ? Theme.fontBody : Theme.fontTitle
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }
}
