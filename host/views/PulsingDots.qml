import QtQuick
import Veltra

// Three dots that pulse one after the other: work is going on.
Row {
    id: dots

    property color color: Theme.accent

    spacing: 6

    Repeater {
        model: 3

        Rectangle {
            id: dot
            required property int index

            width: 6
            height: 6
            radius: 3
            color: dots.color

            SequentialAnimation on opacity {
                loops: Animation.Infinite
                PropertyAction { value: 0.25 }
                PauseAnimation { duration: dot.index * 160 }
                NumberAnimation { from: 0.25; to: 1; duration: 420 }
                NumberAnimation { from: 1; to: 0.25; duration: 420 }
                PauseAnimation { duration: (2 - dot.index) * 160 }
            }
        }
    }
}
