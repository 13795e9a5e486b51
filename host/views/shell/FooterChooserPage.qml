import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltra

// The chooser of one custom footer slot: the account's default for it, hiding it, a
// navigation root or one of the account's rooms and function grids. The current choice
// is marked; a tap stores it and goes back.
Rectangle {
    id: page

    // The CustomFooterModel.
    property var footer: null

    color: Theme.background

    ListView {
        id: list
        objectName: "footerChoices"
        anchors.fill: parent
        anchors.topMargin: Theme.unit * 2
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: page.footer ? page.footer.choices : []

        delegate: AbstractButton {
            id: choice

            required property var modelData

            objectName: "footerChoice:" + choice.modelData.value
            x: Math.max(Theme.unit * 2, (list.width - width) / 2)
            width: Math.min(Theme.contentWidth * 1.5, list.width - Theme.unit * 4)
            height: Math.round(Theme.rem * 3)
            text: choice.modelData.label
            focusPolicy: Qt.TabFocus
            Accessible.name: choice.modelData.label
            Accessible.checkable: true
            Accessible.checked: choice.modelData.chosen
            onClicked: page.footer.choose(choice.modelData.value)

            contentItem: RowLayout {
                spacing: Theme.unit * 2

                WidgetIcon {
                    Layout.preferredWidth: Math.round(Theme.rem * 1.5)
                    Layout.preferredHeight: Layout.preferredWidth
                    Layout.leftMargin: choice.modelData.group === "grid" ? Theme.unit * 2 : 0
                    visible: choice.modelData.iconKey.length > 0
                    key: choice.modelData.iconKey
                    tint: choice.modelData.chosen ? Theme.accent : Theme.textMuted
                }
                Text {
                    Layout.fillWidth: true
                    text: choice.modelData.label
                    color: choice.modelData.chosen ? Theme.accent : Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    font.weight: choice.modelData.group === "grid" ? Font.Normal : Font.Medium
                    elide: Text.ElideRight
                }
            }

            background: Rectangle {
                radius: Theme.radius
                color: choice.down ? Theme.surfaceRaised : "transparent"
                border.width: choice.visualFocus ? 2 : 0
                border.color: Theme.accent
            }
        }
    }
}
