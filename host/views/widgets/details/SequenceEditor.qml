import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltra

// "Edit sequence": the name, "Loop effect" and the steps ("Sequence colors"), each with
// its colour and duration; steps are added ("New color", 5 seconds), edited (colour and
// duration), moved up or down, duplicated and deleted. Nothing is written until Save,
// which replaces the sequence on the light.
Popup {
    id: editor

    // A LightViewModel.
    property var light: null
    property int editedStep: -1

    // An entry of the light's sequences.
    function openFor(sequence) {
        working.load(sequence)
        name.text = working.label
        editor.open()
    }

    function editStep(index) {
        const step = working.steps[index]
        editor.editedStep = index
        selector.heading = I18n.tr("Edit color")
        selector.white = step.record.t !== undefined && step.record.t !== 0
        selector.openWith(step.record, step.duration)
    }

    parent: Overlay.overlay
    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? Math.max(0, (parent.height - height) / 2) : 0
    width: parent ? Math.min(parent.width - Theme.unit * 4, Theme.rem * 26) : Theme.rem * 26
    height: parent ? Math.min(implicitHeight, parent.height - Theme.unit * 4) : implicitHeight
    padding: Theme.unit * 3
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        radius: Theme.radius
        color: Theme.surfaceRaised
        border.color: Theme.outline
    }

    SequenceEditorModel { id: working }

    contentItem: ColumnLayout {
        spacing: Theme.unit

        Text {
            text: I18n.tr("Edit sequence")
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontTitle
        }
        TextField {
            id: name
            objectName: "sequenceName"
            Layout.fillWidth: true
            placeholderText: I18n.tr("Sequence name")
            onTextEdited: working.label = text
        }
        CheckBox {
            objectName: "sequenceLoop"
            text: I18n.tr("Loop effect")
            checked: working.loop
            onToggled: working.loop = checked
        }
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: I18n.tr("Sequence colors")
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
            }
            ToolButton {
                objectName: "stepAdd"
                text: "+"
                Accessible.name: I18n.tr("New color")
                onClicked: {
                    editor.editedStep = -1
                    selector.heading = I18n.tr("New color")
                    selector.white = false
                    selector.openWith({ h: 0, s: 100, v: 100 }, 5000)
                }
            }
        }

        ListView {
            id: steps
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: Math.min(contentHeight, Theme.rem * 16)
            clip: true
            model: working.steps
            delegate: RowLayout {
                id: stepRow
                required property int index
                required property var modelData
                width: steps.width
                spacing: 0
                Rectangle {
                    width: Theme.rem * 1.5
                    height: width
                    radius: width / 2
                    color: stepRow.modelData.color
                    border.color: Theme.outline
                }
                Text {
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.unit
                    text: stepRow.modelData.durationText
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody

                    MouseArea {
                        anchors.fill: parent
                        onClicked: editor.editStep(stepRow.index)
                    }
                }
                ToolButton { text: "\u2191"; enabled: stepRow.index > 0; onClicked: working.moveStep(stepRow.index, -1) }
                ToolButton { text: "\u2193"; enabled: stepRow.index < working.count - 1; onClicked: working.moveStep(stepRow.index, 1) }
                ToolButton { text: "\u2398"; Accessible.name: I18n.tr("Duplicate"); onClicked: working.duplicateStep(stepRow.index) }
                ToolButton { text: "\u00d7"; Accessible.name: I18n.tr("Delete"); onClicked: working.removeStep(stepRow.index) }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: Theme.unit
            AppButton {
                text: I18n.tr("Cancel")
                onClicked: editor.close()
            }
            AppButton {
                objectName: "sequenceSave"
                primary: true
                text: I18n.tr("Save")
                onClicked: {
                    if (editor.light) editor.light.updateSequence(working.sequenceId, working.record())
                    editor.close()
                }
            }
        }
    }

    ColorSelector {
        id: selector
        light: editor.light
        withDuration: true
        onAccepted: (record, durationMs) => {
            if (editor.editedStep < 0) working.addStep(record, durationMs)
            else working.setStep(editor.editedStep, record, durationMs)
        }
    }
}
