import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltra

// The application settings with what the program offers today: the language, the theme
// and logging out. Inside the shell its header carries the title and Back; over the login
// page (standalone) the page brings its own.
Rectangle {
    id: page

    // The languages and themes offered (SettingsChoices).
    property var choices: typeof settingsChoices !== "undefined" ? settingsChoices : null
    readonly property var bridge: typeof app !== "undefined" ? app : null
    property bool standalone: false
    property bool logoutVisible: true

    signal backRequested()
    signal logoutRequested()

    color: Theme.background

    Rectangle {
        id: ownHeader
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        visible: page.standalone
        height: visible ? Math.round(Theme.rem * 4) : 0
        color: Theme.background

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.unit
            anchors.rightMargin: Theme.unit
            spacing: Theme.unit

            ShellIconButton {
                objectName: "settingsBack"
                iconKey: I18n.layoutDirection === Qt.RightToLeft ? "icon:arrow:right" : "icon:arrow:left"
                text: I18n.tr("Back")
                onClicked: page.backRequested()
            }
            Text {
                Layout.fillWidth: true
                text: I18n.tr("Settings")
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontTitle
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
        }
    }

    Flickable {
        anchors.top: ownHeader.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: content.implicitHeight + Theme.unit * 6
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            x: Math.max(Theme.unit * 2, (parent.width - width) / 2)
            y: Theme.unit * 3
            width: Math.min(Theme.contentWidth * 1.5, page.width - Theme.unit * 4)
            spacing: Theme.unit * 2

            Text {
                text: I18n.tr("Language")
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSmall
                font.weight: Font.Medium
                font.capitalization: Font.AllUppercase
            }
            Flow {
                Layout.fillWidth: true
                spacing: Theme.unit

                Repeater {
                    model: page.choices ? page.choices.languages : []
                    delegate: AppButton {
                        required property var modelData
                        objectName: "language:" + modelData.id
                        text: modelData.name
                        primary: !!page.bridge && !!page.bridge.localizations
                                 && page.bridge.localizations.currentLocale === modelData.id
                        onClicked: if (page.bridge) page.bridge.setLanguage(modelData.id)
                    }
                }
            }

            Text {
                Layout.topMargin: Theme.unit * 2
                text: I18n.tr("Theme")
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSmall
                font.weight: Font.Medium
                font.capitalization: Font.AllUppercase
            }
            Flow {
                Layout.fillWidth: true
                spacing: Theme.unit

                Repeater {
                    model: page.choices ? page.choices.themes : []
                    delegate: AppButton {
                        required property var modelData
                        objectName: "theme:" + (modelData.id.length > 0 ? modelData.id : "modern")
                        text: I18n.tr(modelData.name)
                        primary: !!page.choices && page.choices.currentTheme === modelData.id
                        onClicked: if (page.bridge) page.bridge.setCustomTheme(modelData.id)
                    }
                }
            }

            AppButton {
                objectName: "settingsLogout"
                Layout.topMargin: Theme.unit * 3
                visible: page.logoutVisible
                danger: true
                text: I18n.tr("LOG OUT")
                onClicked: page.logoutRequested()
            }

            Text {
                Layout.topMargin: Theme.unit * 2
                text: I18n.tr("Version %1").arg(Host.version)
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSmall
            }
        }
    }
}
