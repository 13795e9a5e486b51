import QtQuick
import QtQuick.Layouts
import Veltra

// The bar above every page: Back when the page has a parent, the page's title (or its
// title picture), and the settings and logout buttons where the account and theme allow.
Rectangle {
    id: header

    // The NavigationModel.
    property var nav: null

    signal backRequested()
    signal logoutRequested()

    implicitHeight: header.nav && header.nav.compactHeader ? Math.round(Theme.rem * 3) : Math.round(Theme.rem * 4)
    color: Theme.background

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.unit
        anchors.rightMargin: Theme.unit
        spacing: Theme.unit

        ShellIconButton {
            objectName: "shellBack"
            visible: !!header.nav && header.nav.canGoBack
            // The arrow points where the page came from, in either text direction.
            iconKey: I18n.layoutDirection === Qt.RightToLeft ? "icon:arrow:right" : "icon:arrow:left"
            text: I18n.tr("Back")
            onClicked: header.backRequested()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: header.nav && header.nav.canGoBack ? 0 : Theme.unit

            Image {
                objectName: "shellTitleIcon"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                visible: !!header.nav && header.nav.titleIcon.length > 0
                height: Math.round(parent.height * 0.5)
                width: height
                sourceSize.width: width
                sourceSize.height: height
                fillMode: Image.PreserveAspectFit
                source: visible ? "image://assets/" + encodeURIComponent(header.nav.titleIcon) : ""
                Accessible.role: Accessible.Heading
                Accessible.name: header.nav ? header.nav.title : ""
            }

            Text {
                objectName: "shellTitle"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !header.nav || header.nav.titleIcon.length === 0
                text: header.nav ? header.nav.title : ""
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: header.nav && header.nav.compactHeader ? Theme.fontBody : Theme.fontTitle
                font.weight: Font.Medium
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                Accessible.role: Accessible.Heading
            }
        }

        ShellIconButton {
            objectName: "shellSettings"
            visible: !!header.nav && header.nav.settingsButtonVisible
            iconKey: "icon:settings"
            text: I18n.tr("Settings")
            onClicked: header.nav.openSettings()
        }

        ShellIconButton {
            objectName: "shellLogout"
            visible: !!header.nav && header.nav.logoutButtonVisible
            iconKey: "icon:logout"
            text: I18n.tr("Log out")
            onClicked: header.logoutRequested()
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.outline
    }
}
