import QtQuick
import Veltra

// A dimmer: its level as text; a tap toggles the power where it has a switch.
GenericCell {
    id: cell

    property var viewModel: cell.frame ? cell.frame.viewModel : null
    readonly property bool on: cell.viewModel !== null && cell.viewModel.on
    readonly property bool handlesTap: cell.viewModel !== null && cell.viewModel.hasSwitch

    function activate() {
        if (cell.viewModel && !cell.viewModel.switchReadonly && !cell.viewModel.readonly)
            cell.viewModel.setOn(!cell.viewModel.on)
    }

    iconTint: cell.on ? Theme.accent : Theme.textMuted
    stateText: cell.viewModel ? cell.viewModel.levelText : ""
}
