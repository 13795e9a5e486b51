import QtQuick
import Veltra

// A switch: a tap on the cell writes the opposite state; the icon lights while on.
GenericCell {
    id: cell

    property var viewModel: cell.frame ? cell.frame.viewModel : null
    readonly property bool on: cell.viewModel !== null && cell.viewModel.on
    readonly property bool handlesTap: true

    function activate() {
        if (cell.viewModel && !cell.viewModel.readonly) cell.viewModel.setOn(!cell.viewModel.on)
    }

    iconTint: cell.on ? Theme.accent : Theme.textMuted
    stateText: cell.on ? I18n.tr("On") : I18n.tr("Off")
}
