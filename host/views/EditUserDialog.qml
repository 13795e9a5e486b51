import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltra

// "Edit user": the account's name, favourite mark, code sharing and server address.
Dialog {
    id: dialog

    property alias users: editor.users
    property alias userId: editor.userId

    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - Theme.unit * 4 : Theme.contentWidth, Theme.contentWidth)
    padding: Theme.unit * 3
    onAboutToShow: {
        editor.reload()
        shareView.visible = false
    }

    EditUserController { id: editor }

    background: Rectangle { radius: Theme.radius; color: Theme.surface }

    header: Text {
        topPadding: Theme.unit * 3
        leftPadding: Theme.unit * 3
        text: qsTr("Edit user")
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontTitle
        font.weight: Font.Medium
    }

    component FieldLabel: Text {
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSmall
    }

    contentItem: ColumnLayout {
        spacing: Theme.unit

        FieldLabel { text: qsTr("Account name") }
        TextField {
            Layout.fillWidth: true
            text: editor.label
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            onTextEdited: editor.label = text
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: Theme.unit
            Text {
                Layout.fillWidth: true
                text: qsTr("Favorite")
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
            }
            Switch {
                checked: editor.favorite
                onToggled: editor.favorite = checked
            }
        }

        AppButton {
            visible: editor.shareable
            Layout.fillWidth: true
            text: shareView.visible ? qsTr("HIDE") : qsTr("SHARE")
            onClicked: shareView.visible = !shareView.visible
        }

        ColumnLayout {
            id: shareView
            visible: false
            Layout.fillWidth: true
            spacing: Theme.unit

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 200
                implicitHeight: 200
                radius: Theme.unit
                color: "white"
                QrCodeItem {
                    id: qr
                    anchors.fill: parent
                    anchors.margins: Theme.unit
                    text: editor.shareCode
                }
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: editor.shareFileName + ".png"
                elide: Text.ElideMiddle
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSmall
            }
        }

        FieldLabel {
            visible: !editor.hasCode
            text: qsTr("QR Code")
        }
        TextField {
            visible: !editor.hasCode
            Layout.fillWidth: true
            text: editor.newCode
            placeholderText: qsTr("Login code")
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            onTextEdited: editor.newCode = text
        }

        FieldLabel {
            Layout.topMargin: Theme.unit
            text: qsTr("Server IP Address")
        }
        TextField {
            Layout.fillWidth: true
            text: editor.staticAddress
            placeholderText: "192.168.0.1"
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            onTextEdited: editor.staticAddress = text
        }

        Text {
            visible: editor.error.length > 0
            text: editor.error
            color: Theme.danger
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSmall
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: Theme.unit * 2
            spacing: Theme.unit
            Item { Layout.fillWidth: true }
            AppButton {
                text: qsTr("CANCEL")
                onClicked: dialog.reject()
            }
            AppButton {
                primary: true
                text: qsTr("SAVE")
                onClicked: if (editor.save()) dialog.accept()
            }
        }
    }
}
