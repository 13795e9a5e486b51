import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltra

// The navigation at the bottom of narrow windows: one button per root (and the settings),
// the page shown marked with the accent and a dot; a compact footer shows icons only. An
// account with a custom footer shows its slots instead; a long press on a slot opens the
// slot's chooser.
Rectangle {
    id: footer

    // The NavigationModel and the CustomFooterModel.
    property var nav: null
    property var custom: null
    readonly property bool compact: !!footer.nav && footer.nav.compactFooter
    readonly property bool customActive: !!footer.custom && footer.custom.active

    implicitHeight: Math.round(Theme.rem * (footer.compact ? 3 : 4))
    color: Theme.background

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Theme.outline
    }

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: 1
        spacing: 0

        Repeater {
            model: footer.customActive ? null : footer.nav

            delegate: FooterButton {
                required property string entryId
                required property string path
                required property int depth

                objectName: "shellFooter:" + entryId
                compact: footer.compact
                // Grids below the roots are reached through the roots' pages.
                visible: depth === 0
                onClicked: footer.nav.open(path)
            }
        }

        Repeater {
            model: footer.customActive ? footer.custom.footerSlots : []

            delegate: FooterButton {
                id: slot
                required property var modelData

                objectName: "shellFooterSlot:" + slot.modelData.position
                compact: footer.compact
                label: slot.modelData.label
                iconKey: slot.modelData.iconKey
                current: slot.modelData.current
                onClicked: footer.custom.open(slot.modelData.path)
                onPressAndHold: footer.custom.openChooser(slot.modelData.position)
            }
        }
    }

    component FooterButton: AbstractButton {
        id: button

        required property string label
        required property string iconKey
        required property bool current
        // Icons only.
        property bool compact: false

        Layout.fillWidth: true
        Layout.fillHeight: true
        text: label
        focusPolicy: Qt.TabFocus
        Accessible.name: label
        Accessible.checkable: true
        Accessible.checked: current

        contentItem: Item {
            Column {
                anchors.centerIn: parent
                spacing: 2

                WidgetIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.round(Theme.rem * 1.5)
                    height: width
                    key: button.iconKey
                    tint: button.current ? Theme.accent : Theme.textMuted
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, button.width - Theme.unit)
                    visible: !button.compact
                    text: button.label
                    color: button.current ? Theme.text : Theme.textMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSmall
                    elide: Text.ElideRight
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 4
                    height: 4
                    radius: 2
                    color: Theme.accent
                    opacity: button.current ? 1 : 0
                }
            }
        }

        background: Rectangle {
            color: button.down ? Theme.surfaceRaised : "transparent"
            border.width: button.visualFocus ? 2 : 0
            border.color: Theme.accent
        }
    }
}
