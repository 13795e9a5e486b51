import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Veltra

// The colour light's sequences: each with its name, a gradient of its step colours
// weighted by duration and play/stop (play is disabled for an empty sequence). The tool
// bar adds a sequence, downloads all of them as a file, uploads a file, and switches to
// edit mode, where sequences are selected for deletion, edited or duplicated. Editing is
// not offered for virtual entries.
ColumnLayout {
    id: list

    // A LightViewModel.
    property var light: null
    property string nodeLabel: ""
    property bool editing: false
    property var selected: ({})
    readonly property var sequences: list.light ? list.light.sequences : []
    readonly property bool writable: list.light !== null && !list.light.readonly
    readonly property bool editable: list.writable && list.light.sequencesEditable
    readonly property bool hasSelection: Object.keys(list.selected).some(id => list.selected[id])

    function setSelected(id, on) {
        const next = Object.assign({}, list.selected)
        next[id] = on
        list.selected = next
    }

    function edit(sequence) {
        editor.openFor(sequence)
    }

    spacing: Theme.unit

    SequenceFiles { id: files }

    RowLayout {
        Layout.fillWidth: true
        visible: list.editable
        spacing: 0
        ToolButton {
            objectName: "sequenceAdd"
            text: "+"
            Accessible.name: I18n.tr("New sequence")
            ToolTip.text: I18n.tr("New sequence")
            ToolTip.visible: hovered
            onClicked: list.light.addSequence(I18n.tr("New sequence"))
        }
        ToolButton {
            objectName: "sequenceDownload"
            text: "\u2193"
            enabled: list.sequences.length > 0
            Accessible.name: I18n.tr("Share sequences")
            onClicked: {
                saveDialog.selectedFile = files.suggestedUrl(list.light, list.nodeLabel)
                saveDialog.open()
            }
        }
        ToolButton {
            objectName: "sequenceUpload"
            text: "\u2191"
            Accessible.name: I18n.tr("Upload")
            onClicked: openDialog.open()
        }
        Item { Layout.fillWidth: true }
        ToolButton {
            objectName: "sequenceDelete"
            visible: list.editing
            enabled: list.hasSelection
            text: I18n.tr("Delete")
            onClicked: {
                list.light.removeSequences(Object.keys(list.selected).filter(id => list.selected[id]))
                list.selected = ({})
            }
        }
        ToolButton {
            objectName: "sequenceEditMode"
            checkable: true
            checked: list.editing
            text: I18n.tr("Edit")
            onToggled: {
                list.editing = checked
                list.selected = ({})
            }
        }
    }

    ColumnLayout {
        objectName: "sequenceEmpty"
        Layout.fillWidth: true
        visible: list.sequences.length === 0
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: I18n.tr("No sequences")
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            visible: list.editable
            text: I18n.tr("Click '+' to add a new sequence")
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSmall
        }
    }

    Repeater {
        model: list.sequences
        delegate: RowLayout {
            id: row
            required property var modelData
            objectName: "sequence:" + modelData.id
            Layout.fillWidth: true
            spacing: Theme.unit

            CheckBox {
                visible: list.editing
                checked: list.selected[row.modelData.id] === true
                onToggled: list.setSelected(row.modelData.id, checked)
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.unit / 2
                Text {
                    Layout.fillWidth: true
                    text: row.modelData.label.length > 0 ? row.modelData.label : I18n.tr("New sequence")
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    font.weight: row.modelData.running ? Font.Medium : Font.Normal
                    elide: Text.ElideRight
                }
                // The step colours, each at the middle of its share of the duration.
                Row {
                    id: strip
                    Layout.fillWidth: true
                    Layout.preferredHeight: Theme.unit
                    readonly property var stops: row.modelData.gradient
                    Repeater {
                        model: strip.stops
                        delegate: Rectangle {
                            required property int index
                            required property var modelData
                            readonly property real start: index === 0 ? 0 : (strip.stops[index - 1].position + modelData.position) / 2
                            readonly property real end: index === strip.stops.length - 1 ? 1 : (modelData.position + strip.stops[index + 1].position) / 2
                            width: strip.width * (end - start)
                            height: strip.height
                            color: modelData.color
                        }
                    }
                }
            }
            ToolButton {
                visible: list.editing
                text: I18n.tr("Edit")
                onClicked: list.edit(row.modelData)
            }
            ToolButton {
                visible: list.editing
                text: I18n.tr("Duplicate")
                onClicked: list.light.duplicateSequence(row.modelData.id)
            }
            ToolButton {
                objectName: "sequencePlay:" + row.modelData.id
                visible: !list.editing
                enabled: list.writable && (row.modelData.running || row.modelData.canPlay)
                text: row.modelData.running ? "\u25a0" : "\u25b6"
                Accessible.name: row.modelData.running ? I18n.tr("Stop") : I18n.tr("Play")
                onClicked: {
                    if (row.modelData.running) list.light.stopSequence()
                    else list.light.playSequence(row.modelData.id)
                }
            }
        }
    }

    SequenceEditor {
        id: editor
        light: list.light
    }

    FileDialog {
        id: saveDialog
        title: I18n.tr("Share sequences")
        fileMode: FileDialog.SaveFile
        nameFilters: ["JSON (*.json)"]
        defaultSuffix: "json"
        onAccepted: files.exportTo(list.light, selectedFile)
    }

    FileDialog {
        id: openDialog
        title: I18n.tr("Upload")
        fileMode: FileDialog.OpenFile
        nameFilters: ["JSON (*.json)"]
        onAccepted: files.importFrom(list.light, selectedFile)
    }
}
