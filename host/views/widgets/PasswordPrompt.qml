import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltra

// The widget password prompt of a PasswordGate: "Password for: <label>" (or "Password"),
// a masked field, "Invalid password!" on a wrong answer (the prompt stays), Cancel runs
// nothing. A right answer closes it and clears the field; the gate runs the action.
Popup {
    id: prompt

    property var gate: null
    readonly property bool shown: prompt.gate !== null && prompt.gate.open
    readonly property string prefix: "Password for: "

    function titleText() {
        const title = prompt.gate ? prompt.gate.title : ""
        if (title.length === 0) return I18n.tr("Password")
        if (!title.startsWith(prompt.prefix)) return title
        const name = title.substring(prompt.prefix.length)
        return I18n.tr("Password for:") + " " + (name === "Unknown" ? I18n.tr("Unknown") : name)
    }

    function submit() {
        if (!prompt.gate) return
        if (prompt.gate.submit(field.text)) field.clear()
        else field.selectAll()
    }

    parent: Overlay.overlay
    objectName: "passwordPrompt"
    modal: true
    focus: true
    visible: prompt.shown
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: parent ? Math.min(parent.width - Theme.unit * 4, Theme.rem * 22) : Theme.rem * 22
    padding: Theme.unit * 3
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        radius: Theme.radius
        color: Theme.surfaceRaised
        border.color: Theme.outline
    }

    onOpened: {
        field.clear()
        field.forceActiveFocus()
    }
    // Escape: the same as Cancel.
    onClosed: if (prompt.shown) prompt.gate.cancel()

    contentItem: ColumnLayout {
        spacing: Theme.unit * 2

        Text {
            objectName: "passwordTitle"
            Layout.fillWidth: true
            text: prompt.titleText()
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontTitle
            wrapMode: Text.Wrap
        }
        TextField {
            id: field
            objectName: "passwordField"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            placeholderText: I18n.tr("Password")
            font.family: Theme.fontFamily
            onAccepted: prompt.submit()
        }
        Text {
            objectName: "passwordError"
            Layout.fillWidth: true
            visible: text.length > 0
            text: prompt.gate && prompt.gate.error.length > 0 ? I18n.tr(prompt.gate.error) : ""
            color: Theme.danger
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: Theme.unit
            AppButton {
                objectName: "passwordCancel"
                text: I18n.tr("Cancel")
                onClicked: if (prompt.gate) prompt.gate.cancel()
            }
            AppButton {
                objectName: "passwordOk"
                primary: true
                text: I18n.tr("OK")
                onClicked: prompt.submit()
            }
        }
    }
}
