import QtQuick
import Veltra

// The start page: shown while the application starts, until the login page or the last
// session replaces it.
Rectangle {
    id: page

    // Everything on the page has loaded; the host waits for this before a screenshot.
    readonly property bool ready: logo.status === Image.Ready || logo.status === Image.Error

    color: "#141414"

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -32
        spacing: 0

        Image {
            id: logo
            anchors.horizontalCenter: parent.horizontalCenter
            source: "app:/icons/app.svg"
            width: 120
            height: 120
        }

        Item { width: 1; height: 28 }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Host.productName
            color: "#f2f4f7"
            font.pixelSize: 30
            font.weight: Font.Medium
            font.letterSpacing: 0.4
        }

        Item { width: 1; height: 8 }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Version %1").arg(Host.version)
            color: "#80868f"
            font.pixelSize: 14
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 72
        spacing: 7

        Repeater {
            model: 3

            Rectangle {
                id: dot
                required property int index

                anchors.verticalCenter: parent.verticalCenter
                width: 6
                height: 6
                radius: 3
                color: "#4fc3f7"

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

        Text {
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 6
            text: qsTr("Starting…")
            color: "#80868f"
            font.pixelSize: 13
        }
    }
}
