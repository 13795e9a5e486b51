import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltra

// The login page: saved accounts, a new code, a picture of a code, the demo and a shared
// PIN. The rules live in LoginPageController and AccountListModel.
Rectangle {
    id: page

    property alias users: controller.users
    // The application, when the host provides one.
    readonly property var bridge: typeof app !== "undefined" && app ? app : null
    // DEMO: the theme has demo codes and the setting showDemoBtn is not false (a page
    // loaded without the application shows it).
    property bool showDemo: page.bridge ? page.bridge.showDemo : true
    readonly property alias accounts: accounts
    readonly property alias controller: controller

    signal loggedIn(string userId)
    signal settingsRequested()

    function toggleFilter() {
        if (!accounts.hasAccounts)
            return
        accounts.filtering = !accounts.filtering
        if (accounts.filtering)
            filterField.forceActiveFocus()
    }
    function openSharedPin() { sharedPinDialog.open() }

    color: Theme.background

    LoginPageController {
        id: controller
        onLoggedIn: (userId) => page.loggedIn(userId)
        onQrErrorChanged: if (controller.qrError.length > 0) qrErrorDialog.open()
    }

    AccountListModel {
        id: accounts
        users: controller.users
    }

    // Ctrl+F and Ctrl+Alt+S are the application's shortcuts (bound once on the main
    // window); they reach this page through toggleFilter() and openSharedPin().

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.unit * 2
        spacing: Theme.unit * 2

        // Header: settings on the left, search on the right.
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.unit

            RoundButton {
                flat: true
                text: "\u2699"
                font.pixelSize: Theme.fontTitle
                onClicked: page.settingsRequested()
                Accessible.name: I18n.tr("Settings")
            }

            TextField {
                id: filterField
                Layout.fillWidth: true
                visible: accounts.filtering
                placeholderText: I18n.tr("SEARCH")
                color: Theme.text
                placeholderTextColor: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                text: accounts.filterText
                onTextEdited: accounts.filterText = text
                Keys.onEscapePressed: accounts.filtering = false
                background: Rectangle {
                    radius: height / 2
                    color: Theme.surface
                    border.color: filterField.activeFocus ? Theme.accent : Theme.outline
                }
            }
            Item {
                Layout.fillWidth: true
                visible: !accounts.filtering
            }

            RoundButton {
                flat: true
                visible: accounts.hasAccounts
                text: accounts.filtering ? "\u2715" : "\u2315"
                font.pixelSize: Theme.fontTitle
                onClicked: page.toggleFilter()
                Accessible.name: I18n.tr("Search")
            }
        }

        // The saved accounts, or the logo without any.
        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumWidth: Theme.contentWidth
            Layout.alignment: Qt.AlignHCenter
            visible: accounts.hasAccounts
            clip: true
            spacing: Theme.unit
            model: accounts

            delegate: ItemDelegate {
                id: entry
                required property string userId
                required property string displayName
                required property string letter
                required property string avatarColor
                required property string letterColor
                required property bool favorite

                width: ListView.view.width
                height: 64
                onClicked: controller.loginSaved(entry.userId)

                background: Rectangle {
                    radius: Theme.radius
                    color: entry.down ? Theme.surfaceRaised : Theme.surface
                    border.color: entry.hovered ? Theme.outline : "transparent"
                }

                contentItem: RowLayout {
                    spacing: Theme.unit * 2

                    Avatar {
                        letter: entry.letter
                        color: entry.avatarColor
                        letterColor: entry.letterColor
                    }
                    Text {
                        Layout.fillWidth: true
                        text: entry.displayName
                        elide: Text.ElideRight
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontBody
                        font.weight: Font.Medium
                    }
                    Text {
                        visible: entry.favorite
                        text: "\u2605"
                        color: Theme.accent
                        font.pixelSize: Theme.fontBody
                    }
                    RoundButton {
                        flat: true
                        text: "\u270E"
                        onClicked: {
                            editDialog.userId = entry.userId
                            editDialog.open()
                        }
                        Accessible.name: I18n.tr("Edit user")
                    }
                    RoundButton {
                        flat: true
                        text: "\u2715"
                        onClicked: controller.removeAccount(entry.userId)
                        Accessible.name: I18n.tr("Remove account")
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !accounts.hasAccounts

            Image {
                anchors.centerIn: parent
                source: "app:/icons/app.svg"
                sourceSize.width: 120
                sourceSize.height: 120
            }
        }

        // Bottom actions.
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: Theme.unit * 2
            spacing: Theme.unit * 1.5

            AppButton {
                Layout.preferredWidth: 260
                primary: true
                text: accounts.hasAccounts ? I18n.tr("ADD ACCOUNT") : I18n.tr("LOGIN WITH CODE")
                onClicked: codeDialog.open()
            }
            AppButton {
                Layout.preferredWidth: 260
                visible: page.showDemo
                text: I18n.tr("DEMO")
                onClicked: demoChooser.open()
            }
        }
    }

    // A picture dropped onto the page is read as a code.
    DropArea {
        id: drop
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: (event) => {
            if (event.hasUrls && event.urls.length > 0)
                controller.loginWithPicture(event.urls[0].toString())
        }

        Rectangle {
            anchors.fill: parent
            visible: drop.containsDrag
            color: Theme.scrim
            border.color: Theme.accent
            border.width: 2

            Text {
                anchors.centerIn: parent
                text: I18n.tr("Drop QR here")
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontHeadline
            }
        }
    }

    QrCodeDialog {
        id: codeDialog
        onCodeEntered: (code, label) => controller.loginWithCode(code, label)
        onPictureChosen: (path) => controller.loginWithPicture(path)
        onCameraCodeRead: (code) => controller.loginWithCameraCode(code)
    }

    DemoChooser {
        id: demoChooser
        // The theme's code for the language in force, or one made on the device.
        onChosen: (style) => controller.loginDemo(style, page.bridge ? page.bridge.demoCode(style) : "")
    }

    SharedPinDialog {
        id: sharedPinDialog
        onCodeReceived: (code) => controller.loginWithSharedCode(code)
    }

    EditUserDialog {
        id: editDialog
        users: controller.users
    }

    Dialog {
        id: qrErrorDialog
        modal: true
        anchors.centerIn: parent
        padding: Theme.unit * 3
        onClosed: controller.clearQrError()
        background: Rectangle { radius: Theme.radius; color: Theme.surface }

        contentItem: ColumnLayout {
            spacing: Theme.unit * 2
            Text {
                text: I18n.tr(controller.qrError)
                color: Theme.danger
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontTitle
                font.weight: Font.Medium
            }
            AppButton {
                Layout.alignment: Qt.AlignRight
                text: I18n.tr("OK")
                onClicked: qrErrorDialog.close()
            }
        }
    }
}
