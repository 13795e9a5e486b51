pragma Singleton
import QtQuick

// The views' colours, type and sizes, read from the active theme's tokens (app.theme):
// a theme change or the screen zoom restyles every view at once. A view loaded without
// the application uses the default theme's values.
QtObject {
    id: theme

    readonly property var tokens: typeof app !== "undefined" && app ? app.theme : null
    // One rem in pixels (16 at zoom 0).
    readonly property real rem: tokens ? tokens.remPx : 16
    readonly property bool dark: tokens ? tokens.dark : true

    readonly property color background: tokens ? tokens.background : "#000000"
    readonly property color surface: tokens ? tokens.tertiary : "#141414"
    readonly property color surfaceRaised: tokens ? tokens.toolbar : "#1b1b1b"
    readonly property color outline: tokens ? tokens.surface : "#323232"
    readonly property color text: tokens ? tokens.primary : "#ffffff"
    readonly property color textMuted: tokens ? tokens.label : "#8c8c8c"
    readonly property color accent: tokens ? tokens.accent : "#c00d0d"
    readonly property color accentText: text
    readonly property color danger: tokens ? tokens.error : "#b91c1c"
    readonly property color scrim: {
        if (!tokens)
            return Qt.rgba(0, 0, 0, 0.85)
        const shade = tokens.secondary
        return Qt.rgba(shade.r, shade.g, shade.b, tokens.detailBackgroundOpacity)
    }

    readonly property string fontFamily: tokens ? tokens.fontFamily : "Roboto"
    readonly property int fontSmall: Math.round(rem * 0.8125)
    readonly property int fontBody: Math.round(rem * 0.9375)
    readonly property int fontTitle: Math.round(rem * 1.25)
    readonly property int fontHeadline: Math.round(rem * 1.625)

    // Spacing grows in steps of half the theme's gap.
    readonly property real unit: tokens ? tokens.gap / 2 : 8
    readonly property real radius: tokens ? tokens.widgetRadius : 20
    readonly property int controlHeight: Math.round(rem * 2.75)
    // The theme's maximum content width; a width given in window units means no limit.
    readonly property real contentWidth: {
        const width = tokens ? (tokens.remPx, tokens.size("content-max-width")) : 464
        return width > 0 ? width : 100000
    }
}
