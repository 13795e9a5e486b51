import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltra

// "Session expired": shown while the account list holds an expiry record.
Dialog {
    id: dialog

    property alias users: expired.users

    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - Theme.unit * 4 : Theme.contentWidth, Theme.contentWidth)
    padding: Theme.unit * 3
    closePolicy: Popup.CloseOnEscape
    onClosed: expired.dismiss()

    SessionExpiredController {
        id: expired
        onRecordChanged: expired.visible ? dialog.open() : dialog.close()
    }

    background: Rectangle { radius: Theme.radius; color: Theme.surface }

    header: Text {
        topPadding: Theme.unit * 3
        leftPadding: Theme.unit * 3
        text: I18n.tr("Session expired")
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontTitle
        font.weight: Font.Medium
    }

    contentItem: ColumnLayout {
        spacing: Theme.unit * 1.5

        Text {
            visible: expired.label.length > 0
            Layout.fillWidth: true
            text: expired.label
            color: Theme.accent
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            font.weight: Font.Medium
            elide: Text.ElideRight
        }
        Text {
            Layout.fillWidth: true
            text: I18n.tr("This device's session has expired")
            wrapMode: Text.WordWrap
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
        }
        Text {
            visible: expired.reason.length > 0
            Layout.fillWidth: true
            text: expired.reason
            wrapMode: Text.WordWrap
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSmall
        }
        AppButton {
            Layout.alignment: Qt.AlignRight
            primary: true
            text: I18n.tr("OK")
            onClicked: dialog.close()
        }
    }
}
