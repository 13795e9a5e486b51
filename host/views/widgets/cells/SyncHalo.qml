import QtQuick
import Veltra

// The outline a cell shows while its write is unconfirmed.
Rectangle {
    property bool active: false

    visible: active
    color: "transparent"
    radius: Theme.radius / 2
    border.width: 2
    border.color: Theme.accent
    opacity: 0.6
}
