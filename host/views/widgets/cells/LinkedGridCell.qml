import QtQuick
import Veltra

// A link to a page (a room on the home page, a function category): the page's icon in its
// own colour and its label; a tap navigates (the frame decides).
GenericCell {
    id: cell

    // The icon entry's colour when it has one ("" for none).
    property string iconColor: cell.frame ? cell.frame.iconColor : ""
    readonly property bool handlesTap: false

    iconTint: cell.iconColor.length > 0 ? cell.iconColor : Theme.accent

    Text {
        visible: cell.rowLayout
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: "\u203A"
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontTitle
    }
}
