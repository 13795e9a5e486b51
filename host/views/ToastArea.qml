import QtQuick
import QtQuick.Controls.Basic
import Veltra

// The toast area: up to three toasts stacked at the top centre, each closed by a tap.
Item {
    id: area

    property ToastModel model: ToastModel {}

    implicitWidth: Math.min(Theme.contentWidth, parent ? parent.width - Theme.unit * 4 : Theme.contentWidth)
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: Theme.unit

        Repeater {
            model: area.model

            Rectangle {
                id: toast
                required property string toastId
                required property string title
                required property string text

                width: column.width
                implicitHeight: content.implicitHeight + Theme.unit * 3
                radius: Theme.radius
                color: Theme.surfaceRaised
                border.color: Theme.danger
                border.width: 1

                Column {
                    id: content
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: Theme.unit * 2
                    spacing: Theme.unit / 2

                    Text {
                        width: parent.width
                        visible: toast.title.length > 0
                        text: I18n.tr(toast.title)
                        color: Theme.danger
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontBody
                        font.weight: Font.Medium
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        text: I18n.tr(toast.text)
                        color: Theme.text
                        wrapMode: Text.WordWrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSmall
                    }
                }

                TapHandler { onTapped: area.model.close(toast.toastId) }
            }
        }
    }
}
