import QtQuick
import Veltra

// A push button: lit while its value is true; a tap presses and releases it.
GenericCell {
    id: cell

    property var viewModel: cell.frame ? cell.frame.viewModel : null
    readonly property bool lit: cell.viewModel !== null && cell.viewModel.lit
    readonly property bool handlesTap: true

    function activate() {
        if (!cell.viewModel || cell.viewModel.readonly) return
        if (cell.viewModel.toggleMode) {
            cell.viewModel.click()
        } else {
            cell.viewModel.press()
            cell.viewModel.release()
        }
    }

    iconTint: cell.lit ? Theme.accent : Theme.textMuted
}
