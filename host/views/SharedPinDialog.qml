import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltra

// "Insert shared PIN": a PIN shared from another device, redeemed for its login code.
Dialog {
    id: dialog

    signal codeReceived(string code)

    modal: true
    anchors.centerIn: parent
    padding: Theme.unit * 3
    onOpened: {
        pad.clear()
        pad.forceActiveFocus()
    }
    onClosed: client.cancel()

    background: Rectangle { radius: Theme.radius; color: Theme.surface }

    header: Text {
        topPadding: Theme.unit * 3
        leftPadding: Theme.unit * 3
        text: I18n.tr("Insert shared PIN")
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontTitle
        font.weight: Font.Medium
    }

    SharedPinClient {
        id: client
        onCodeReceived: (code) => {
            dialog.codeReceived(code)
            dialog.accept()
        }
    }

    contentItem: ColumnLayout {
        spacing: Theme.unit * 2

        PinPad {
            id: pad
            Layout.alignment: Qt.AlignHCenter
            length: client.length
            error: client.error
            onCompleted: (pin) => client.submit(pin)
        }

        PulsingDots {
            Layout.alignment: Qt.AlignHCenter
            visible: client.busy
        }

        AppButton {
            Layout.alignment: Qt.AlignHCenter
            text: I18n.tr("CANCEL")
            onClicked: dialog.reject()
        }
    }
}
