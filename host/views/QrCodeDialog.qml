import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import QtMultimedia
import Veltra

// "LOGIN WITH CODE": a login code read by the camera (when the system has one), typed or
// pasted, or read from a picture file or a picture dropped here.
Dialog {
    id: dialog

    // (code, label) typed; (path) of a picture; (code) read by the camera.
    signal codeEntered(string code, string label)
    signal pictureChosen(string path)
    signal cameraCodeRead(string code)

    property bool cameraFailed: false

    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - Theme.unit * 4 : Theme.contentWidth, Theme.contentWidth)
    padding: Theme.unit * 3
    onOpened: {
        cameraFailed = false
        codeField.clear()
        labelField.clear()
        codeField.forceActiveFocus()
    }

    // A picture dropped anywhere on the dialog is read like a chosen file.
    background: Rectangle {
        radius: Theme.radius
        color: Theme.surface
        DropArea {
            id: drop
            anchors.fill: parent
            keys: ["text/uri-list"]
            onDropped: (event) => {
                if (!event.hasUrls || event.urls.length === 0)
                    return
                dialog.pictureChosen(event.urls[0].toString())
                dialog.accept()
            }
            Rectangle {
                anchors.fill: parent
                visible: drop.containsDrag
                color: Qt.rgba(0, 0, 0, 0.6)
                radius: Theme.radius
                Text {
                    anchors.centerIn: parent
                    text: I18n.tr("Drop QR here")
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontTitle
                }
            }
        }
    }

    header: Text {
        topPadding: Theme.unit * 3
        leftPadding: Theme.unit * 3
        text: I18n.tr("Login with code")
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontTitle
        font.weight: Font.Medium
    }

    QrFrameScanner {
        id: scanner
        videoSink: cameraView.item ? cameraView.item.videoSink : null
        active: dialog.visible
        onCodeFound: (code) => {
            dialog.cameraCodeRead(code)
            dialog.accept()
        }
    }

    contentItem: ColumnLayout {
        spacing: Theme.unit * 2

        // The live camera picture; left out when there is no camera or it failed.
        Loader {
            id: cameraView
            // Cameras are looked up only once the dialog shows.
            active: dialog.visible && !dialog.cameraFailed && scanner.cameraAvailable
            visible: active
            Layout.fillWidth: true
            Layout.preferredHeight: active ? width * 3 / 4 : 0
            sourceComponent: Rectangle {
                readonly property alias videoSink: output.videoSink
                color: "black"
                radius: Theme.unit
                clip: true
                CaptureSession {
                    camera: Camera {
                        active: true
                        onErrorOccurred: dialog.cameraFailed = true
                    }
                    videoOutput: output
                }
                VideoOutput {
                    id: output
                    anchors.fill: parent
                    fillMode: VideoOutput.PreserveAspectCrop
                }
            }
        }

        TextField {
            id: codeField
            Layout.fillWidth: true
            placeholderText: I18n.tr("Login code")
            color: Theme.text
            placeholderTextColor: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            onAccepted: if (text.length > 0) dialog.submit()
        }

        TextField {
            id: labelField
            Layout.fillWidth: true
            placeholderText: I18n.tr("Account name (optional)")
            color: Theme.text
            placeholderTextColor: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
        }

        Text {
            Layout.fillWidth: true
            text: cameraView.active ? I18n.tr("Hold the QR code in front of the camera, choose a picture of it or drop one here.")
                                    : I18n.tr("Choose a picture of the QR code or drop one here.")
            wrapMode: Text.WordWrap
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSmall
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.unit

            AppButton {
                text: I18n.tr("PICTURE…")
                onClicked: fileDialog.open()
            }
            Item { Layout.fillWidth: true }
            AppButton {
                text: I18n.tr("CANCEL")
                onClicked: dialog.reject()
            }
            AppButton {
                primary: true
                text: I18n.tr("LOGIN")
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
        title: I18n.tr("Picture of a QR code")
        nameFilters: [I18n.tr("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.webp)")]
        onAccepted: {
            dialog.pictureChosen(fileDialog.selectedFile.toString())
            dialog.accept()
        }
    }
}
