import QtQuick
import QtQuick.Layouts
import Veltra

// The page of a logged-in account until the widget pages exist: who is logged in, and
// the way back to the login page.
Rectangle {
    id: page

    property string accountName: ""

    signal logoutRequested()

    color: Theme.background

    ColumnLayout {
        anchors.centerIn: parent
        spacing: Theme.unit * 2

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: page.accountName.length > 0 ? page.accountName : I18n.tr("Logged in")
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontHeadline
            font.weight: Font.Medium
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: I18n.tr("The installation's pages are not available in this version yet.")
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
        }
        AppButton {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.unit * 2
            text: I18n.tr("LOG OUT")
            onClicked: page.logoutRequested()
        }
    }
}
