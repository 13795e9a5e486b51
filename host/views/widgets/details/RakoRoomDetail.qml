import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltra

// The Rako room's detail: the level slider (a drag writes locally, the release sends
// unless the server already has that level), the scene list with "Off" last and the
// active scene marked (a tap runs the scene), and "Store", which stores the current
// scene and is disabled while the room is off or has no scene. The server's messages
// about failed commands are shown by the component's error notice.
ColumnLayout {
    id: detail

    property var viewModel: null
    property string label: ""
    readonly property var detailActions: [
        { renderId: "WidgetLabelAction" }, { renderId: "FavoriteAction" }, { renderId: "WidgetBackgroundAction" }
    ]
    readonly property bool writable: detail.viewModel !== null && !detail.viewModel.readonly
    readonly property var scenes: detail.viewModel ? detail.viewModel.scenes : []

    spacing: Theme.unit * 2

    Slider {
        objectName: "rakoLevel"
        Layout.fillWidth: true
        enabled: detail.writable
        from: 0
        to: 100
        stepSize: 1
        value: detail.viewModel ? detail.viewModel.level : 0
        onMoved: detail.viewModel.moveLevel(Math.round(value))
        onPressedChanged: if (!pressed) detail.viewModel.releaseLevel(Math.round(value))
    }

    Text {
        objectName: "rakoNoScenes"
        Layout.alignment: Qt.AlignHCenter
        // Only the fixed "Off" entry: the room has no scenes of its own.
        visible: detail.scenes.length <= 1
        text: I18n.tr("No scenes")
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBody
    }

    Repeater {
        model: detail.scenes
        delegate: ItemDelegate {
            id: scene
            required property var modelData
            objectName: "rakoScene:" + modelData.id
            Layout.fillWidth: true
            enabled: detail.writable
            highlighted: modelData.active
            text: I18n.tr(modelData.name, "rako")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            font.weight: modelData.active ? Font.Medium : Font.Normal
            onClicked: detail.viewModel.runScene(modelData.id)

            Rectangle {
                anchors.right: parent.right
                anchors.rightMargin: Theme.unit * 2
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.unit
                height: width
                radius: width / 2
                color: Theme.accent
                visible: scene.modelData.active
            }
        }
    }

    AppButton {
        objectName: "rakoStore"
        Layout.alignment: Qt.AlignHCenter
        text: I18n.tr("Store")
        enabled: detail.viewModel !== null && detail.viewModel.canStore
        onClicked: detail.viewModel.storeScene()
    }

    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        visible: running
        running: detail.viewModel !== null && detail.viewModel.busy
    }
}
