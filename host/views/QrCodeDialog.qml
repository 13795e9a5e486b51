import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Veltra

// "LOGIN WITH CODE": a login code typed or pasted, or read from a picture file.
Dialog {
    id: dialog

    // (code, label) typed; (path) of a picture.
    signal codeEntered(string code, string label)
    signal pictureChosen(string path)

    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - Theme.unit * 4 : Theme.contentWidth, Theme.contentWidth)
    padding: Theme.unit * 3
    onOpened: {
        codeField.clear()
        labelField.clear()
        codeField.forceActiveFocus()
    }

    background: Rectangle { radius: Theme.radius; color: Theme.surface }

    header: Text {
        topPadding: Theme.unit * 3
        leftPadding: Theme.unit * 3
        text: qsTr("Login with code")
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontTitle
        font.weight: Font.Medium
    }

    contentItem: ColumnLayout {
        spacing: Theme.unit * 2

        TextField {
            id: codeField
            Layout.fillWidth: true
            placeholderText: qsTr("Login code")
            color: Theme.text
            placeholderTextColor: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            onAccepted: if (text.length > 0) dialog.submit()
        }

        TextField {
            id: labelField
            Layout.fillWidth: true
            placeholderText: qsTr("Account name (optional)")
            color: Theme.text
            placeholderTextColor: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
        }

        Text {
            Layout.fillWidth: true
            text: qsTr("Or choose a picture of the QR code, or drop it onto the login page.")
            wrapMode: Text.WordWrap
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSmall
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.unit

            AppButton {
                text: qsTr("PICTURE…")
                onClicked: fileDialog.open()
            }
            Item { Layout.fillWidth: true }
            AppButton {
                text: qsTr("CANCEL")
                onClicked: dialog.reject()
            }
            AppButton {
                primary: true
                text: qsTr("LOGIN")
                enabled: codeField.text.trim().length > 0
                onClicked: dialog.submit()
            }
        }
    }

    function submit() {
        dialog.codeEntered(codeField.text, labelField.text)
        dialog.accept()
    }

    FileDialog {
        id: fileDialog
        title: qsTr("Picture of a QR code")
        nameFilters: [qsTr("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.webp)")]
        onAccepted: {
            dialog.pictureChosen(fileDialog.selectedFile.toString())
            dialog.accept()
        }
    }
}
