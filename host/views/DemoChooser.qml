import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltra

// The demo chooser: a phone-style ("classic") or a tablet-style ("map") interface.
Dialog {
    id: dialog

    signal chosen(string style)

    modal: true
    anchors.centerIn: parent
    padding: Theme.unit * 3

    background: Rectangle { radius: Theme.radius; color: Theme.surface }

    header: Text {
        topPadding: Theme.unit * 3
        leftPadding: Theme.unit * 3
        text: I18n.tr("Try the demo")
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontTitle
        font.weight: Font.Medium
    }

    contentItem: RowLayout {
        spacing: Theme.unit * 2

        Repeater {
            model: [
                { style: "classic", title: I18n.tr("Phone"), text: I18n.tr("Tiles in a grid") },
                { style: "map", title: I18n.tr("Tablet"), text: I18n.tr("Floor-plan pages") }
            ]

            AbstractButton {
                id: choice
                required property var modelData

                implicitWidth: 160
                implicitHeight: 120
                onClicked: {
                    dialog.chosen(choice.modelData.style)
                    dialog.accept()
                }

                background: Rectangle {
                    radius: Theme.radius
                    color: choice.down ? Theme.outline : Theme.surfaceRaised
                    border.color: choice.hovered ? Theme.accent : "transparent"
                }
                contentItem: Column {
                    spacing: Theme.unit / 2
                    topPadding: Theme.unit * 4
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: choice.modelData.title
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontBody
                        font.weight: Font.Medium
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: choice.modelData.text
                        color: Theme.textMuted
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSmall
                    }
                }
            }
        }
    }
}
