import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltra

// The editors of the detail's menu entries that need an answer: the user's own label of
// the widget ("Rename"; an empty label brings back the widget's own) and the widget's
// background colour. It covers the detail body while open.
Rectangle {
    id: editor

    // A DetailFrameModel.
    property var model: null
    // "WidgetLabelAction", "WidgetBackgroundAction" or "" (closed).
    property string renderId: ""

    readonly property var swatches: ["#c00d0d", "#e67e22", "#f1c40f", "#27ae60", "#16a085", "#2980b9",
                                     "#8e44ad", "#7f8c8d", "#2c3e50", "#ecf0f1"]

    function open(action) {
        editor.renderId = action
        if (action === "WidgetLabelAction") {
            labelField.text = editor.model ? editor.model.ownLabel : ""
            labelField.forceActiveFocus()
        }
    }
    function close() { editor.renderId = "" }
    function saveLabel() {
        if (editor.model) editor.model.rename(labelField.text)
        editor.close()
    }
    function chooseColor(color) {
        if (editor.model) editor.model.setBackgroundColor(color)
        editor.close()
    }

    visible: editor.renderId.length > 0
    color: Theme.surfaceRaised
    radius: Theme.radius / 2
    border.color: Theme.outline
    implicitHeight: content.implicitHeight + Theme.unit * 4

    // The editor takes the presses that land on it.
    MouseArea { anchors.fill: parent }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: Theme.unit * 2
        spacing: Theme.unit * 1.5

        Text {
            Layout.fillWidth: true
            text: editor.renderId === "WidgetLabelAction" ? I18n.tr("Rename") : I18n.tr("Background")
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontTitle
        }

        TextField {
            id: labelField
            objectName: "renameField"
            Layout.fillWidth: true
            visible: editor.renderId === "WidgetLabelAction"
            placeholderText: editor.model ? editor.model.label : ""
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            onAccepted: editor.saveLabel()
        }

        Flow {
            Layout.fillWidth: true
            visible: editor.renderId === "WidgetBackgroundAction"
            spacing: Theme.unit

            Repeater {
                model: editor.swatches
                delegate: Rectangle {
                    required property string modelData
                    objectName: "swatch:" + modelData
                    width: Theme.rem * 2
                    height: width
                    radius: width / 2
                    color: modelData
                    border.width: editor.model && editor.model.backgroundColor === modelData ? 3 : 1
                    border.color: editor.model && editor.model.backgroundColor === modelData ? Theme.accent : Theme.outline
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData

                    MouseArea {
                        anchors.fill: parent
                        onClicked: editor.chooseColor(parent.modelData)
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.unit

            AppButton {
                objectName: "noBackground"
                visible: editor.renderId === "WidgetBackgroundAction"
                text: I18n.tr("No background")
                onClicked: editor.chooseColor("")
            }
            Item { Layout.fillWidth: true }
            AppButton {
                text: I18n.tr("Cancel")
                onClicked: editor.close()
            }
            AppButton {
                objectName: "renameSave"
                visible: editor.renderId === "WidgetLabelAction"
                primary: true
                text: I18n.tr("Save")
                onClicked: editor.saveLabel()
            }
        }
    }
}
