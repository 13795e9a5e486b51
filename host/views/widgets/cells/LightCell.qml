import QtQuick
import Veltra

// A colour or white light: the icon takes the light's colour while on; a white light
// toggles on a tap, a colour light opens its detail.
GenericCell {
    id: cell

    property var viewModel: cell.frame ? cell.frame.viewModel : null
    readonly property bool on: cell.viewModel !== null && cell.viewModel.on
    readonly property bool handlesTap: cell.viewModel !== null && !cell.viewModel.tapOpensDetail

    function activate() {
        if (cell.viewModel && cell.viewModel.hasPower && !cell.viewModel.readonly)
            cell.viewModel.setOn(!cell.viewModel.on)
    }

    iconTint: cell.on ? cell.viewModel.color : Theme.textMuted
    stateText: cell.on ? I18n.tr("On") : I18n.tr("Off")

    Rectangle {
        anchors.top: parent.top
        anchors.right: parent.right
        width: Theme.unit * 2
        height: width
        radius: width / 2
        visible: cell.on
        color: cell.on ? cell.viewModel.color : "transparent"
        border.color: Theme.outline
    }
}
