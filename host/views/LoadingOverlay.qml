import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltra

// Covers the window while the active account connects, logs in, waits for a PIN or
// failed: what is going on, the progress, RETRY and CANCEL.
Rectangle {
    id: overlay

    property alias users: controller.users
    readonly property alias controller: controller

    // CANCEL was pressed: the window goes to the login page.
    signal cancelled()

    visible: controller.visible
    color: Theme.scrim

    LoadingOverlayController {
        id: controller
        onCancelled: overlay.cancelled()
        onPinErrorChanged: if (controller.pinError.length > 0) pinPad.clear()
    }

    // Clicks and wheel events stop here.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onWheel: (wheel) => wheel.accepted = true
    }

    RoundButton {
        visible: controller.canEditUser
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: Theme.unit * 2
        text: "\u2699"
        font.pixelSize: Theme.fontTitle
        flat: true
        onClicked: editDialog.open()
        Accessible.name: I18n.tr("Edit user")
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - Theme.unit * 6, Theme.contentWidth)
        spacing: Theme.unit * 2

        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: I18n.tr(controller.title)
            wrapMode: Text.WordWrap
            color: controller.kind === "error" ? Theme.danger : Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontHeadline
            font.weight: Font.Medium
        }

        Text {
            Layout.fillWidth: true
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            text: I18n.tr(controller.detail)
            wrapMode: Text.WordWrap
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
        }

        PulsingDots {
            Layout.alignment: Qt.AlignHCenter
            visible: controller.kind === "progress"
        }

        ProgressBar {
            id: progress
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 240
            visible: controller.kind === "progress" && controller.progressValue > 0
            from: 0
            to: 100
            value: controller.progressValue
            background: Rectangle {
                implicitHeight: 4
                radius: 2
                color: Theme.surfaceRaised
            }
            contentItem: Item {
                implicitHeight: 4
                Rectangle {
                    width: progress.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: Theme.accent
                    Behavior on width { NumberAnimation { duration: 300 } }
                }
            }
        }

        PinPad {
            id: pinPad
            Layout.alignment: Qt.AlignHCenter
            visible: controller.kind === "pin"
            focus: visible
            length: controller.pinLength
            error: controller.pinError
            onCompleted: (pin) => controller.submitPin(pin)
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.unit * 2
            spacing: Theme.unit * 2
            visible: controller.kind !== "progress" || controller.activeUserId.length > 0

            AppButton {
                visible: controller.kind === "error" || controller.kind === "pending"
                primary: true
                text: I18n.tr("RETRY")
                onClicked: controller.retry()
            }
            AppButton {
                text: I18n.tr("CANCEL")
                onClicked: controller.cancel()
            }
        }
    }

    EditUserDialog {
        id: editDialog
        parent: overlay
        users: controller.users
        userId: controller.activeUserId
    }
}
