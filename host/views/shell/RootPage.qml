import QtQuick
import Veltra

// The page of a root whose content comes with its own service (schedules, the activity
// list): its icon and label, so the navigation always lands on a page.
Rectangle {
    id: page

    property string title: ""
    property string iconKey: ""

    color: Theme.background

    Column {
        anchors.centerIn: parent
        spacing: Theme.unit * 2

        WidgetIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.round(Theme.rem * 4)
            height: width
            key: page.iconKey
            tint: Theme.textMuted
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.title
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontTitle
        }
    }
}
