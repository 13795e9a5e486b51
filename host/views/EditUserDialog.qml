import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Veltra

// "Edit user": the account's name, favourite mark, code sharing, server address and
// the log download.
Dialog {
    id: dialog

    property alias users: editor.users
    property alias userId: editor.userId
    // The application model (its logger); the application's own when not set.
    property alias model: editor.model

    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - Theme.unit * 4 : Theme.contentWidth, Theme.contentWidth)
    padding: Theme.unit * 3
    onAboutToShow: {
        editor.reload()
        shareView.visible = false
    }

    EditUserController {
        id: editor
        model: typeof app !== "undefined" && app ? app.model : null
        onLogSaveRequested: {
            logFileDialog.selectedFile = editor.logFileUrl
            logFileDialog.open()
        }
    }

    FileDialog {
        id: logFileDialog
        title: I18n.tr("Download logs")
        fileMode: FileDialog.SaveFile
        nameFilters: [I18n.tr("Compressed logs (*.gz)"), I18n.tr("All files (*)")]
        onAccepted: editor.saveLogFile(selectedFile)
        onRejected: editor.cancelLogSave()
    }

    background: Rectangle { radius: Theme.radius; color: Theme.surface }

    header: Text {
        topPadding: Theme.unit * 3
        leftPadding: Theme.unit * 3
        text: I18n.tr("Edit user")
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

        FieldLabel { text: I18n.tr("Account name") }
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
                text: I18n.tr("Favorite")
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
            text: shareView.visible ? I18n.tr("HIDE") : I18n.tr("SHARE")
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
            text: I18n.tr("QR Code")
        }
        TextField {
            visible: !editor.hasCode
            Layout.fillWidth: true
            text: editor.newCode
            placeholderText: I18n.tr("Login code")
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            onTextEdited: editor.newCode = text
        }

        FieldLabel {
            Layout.topMargin: Theme.unit
            text: I18n.tr("Server IP Address")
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

        RowLayout {
            visible: editor.canDownloadLogs
            Layout.fillWidth: true
            Layout.topMargin: Theme.unit
            Text {
                Layout.fillWidth: true
                text: I18n.tr("Verbose logs")
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
            }
            Switch {
                checked: editor.verboseLogs
                onToggled: editor.verboseLogs = checked
            }
        }
        AppButton {
            visible: editor.canDownloadLogs
            Layout.fillWidth: true
            Layout.topMargin: Theme.unit
            text: I18n.tr("DOWNLOAD LOGS")
            enabled: !editor.logSaveWaiting
            onClicked: editor.downloadLogs()
        }
        Text {
            visible: editor.logSaveError.length > 0
            Layout.fillWidth: true
            text: editor.logSaveError
            wrapMode: Text.WordWrap
            color: Theme.danger
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSmall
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
                text: I18n.tr("CANCEL")
                onClicked: dialog.reject()
            }
            AppButton {
                primary: true
                text: I18n.tr("SAVE")
                onClicked: if (editor.save()) dialog.accept()
            }
        }
    }
}
