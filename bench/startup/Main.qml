import QtQuick

Window {
    readonly property bool ready: true

    width: 528
    height: 1000
    visible: true
    color: "#141414"

    Text {
        anchors.centerIn: parent
        text: "Minimal window"
        color: "#f2f4f7"
        font.pixelSize: 30
    }
}
