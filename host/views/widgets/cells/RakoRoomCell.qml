import QtQuick
import Veltra

// A Rako room: the active scene's name; a tap opens the room's detail.
GenericCell {
    id: cell

    property var viewModel: cell.frame ? cell.frame.viewModel : null
    readonly property bool handlesTap: false

    iconTint: cell.viewModel !== null && cell.viewModel.currentScene > 0 ? Theme.accent : Theme.textMuted
    stateText: cell.viewModel ? I18n.tr(cell.viewModel.sceneName, "rako") : ""

    SyncHalo { anchors.fill: parent; active: cell.viewModel !== null && cell.viewModel.busy }
}
