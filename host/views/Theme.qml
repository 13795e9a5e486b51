pragma Singleton
import QtQuick

// Colours, type and sizes of the views, in one place so a theme system can replace them.
QtObject {
    readonly property color background: "#141414"
    readonly property color surface: "#1d1f23"
    readonly property color surfaceRaised: "#272a2f"
    readonly property color outline: "#363a40"
    readonly property color text: "#f2f4f7"
    readonly property color textMuted: "#8a9099"
    readonly property color accent: "#4fc3f7"
    readonly property color accentText: "#07202b"
    readonly property color danger: "#ef5350"
    readonly property color scrim: "#e6111214"

    readonly property string fontFamily: "Roboto"
    readonly property int fontSmall: 13
    readonly property int fontBody: 15
    readonly property int fontTitle: 20
    readonly property int fontHeadline: 26

    // Spacing grows in steps of the base unit.
    readonly property int unit: 8
    readonly property int radius: 12
    readonly property int controlHeight: 44
    readonly property int contentWidth: 420
}
