import QtQuick
import QtQuick.Controls.Basic
import Veltra

// One entry of the sidebar: its icon, its label when the sidebar is expanded, and a mark
// when it is the page shown. Grids below a root are indented under it.
AbstractButton {
    id: item

    property string glyphKey: ""
    property bool isCurrent: false
    property int level: 0
    property bool showLabel: true

    implicitHeight: Math.round(Theme.rem * (item.level > 0 ? 2.5 : 3))
    focusPolicy: Qt.TabFocus
    Accessible.name: item.text
    Accessible.checkable: true
    Accessible.checked: item.isCurrent

    contentItem: Item {
        WidgetIcon {
            id: glyph
            anchors.left: parent.left
            anchors.leftMargin: item.showLabel ? Theme.unit * 2 * (1 + item.level) : (parent.width - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            width: Math.round(Theme.rem * (item.level > 0 ? 1.25 : 1.5))
            height: width
            key: item.glyphKey
            tint: item.isCurrent ? Theme.accent : Theme.textMuted
        }
        Text {
            anchors.left: glyph.right
            anchors.leftMargin: Theme.unit * 1.5
            anchors.right: parent.right
            anchors.rightMargin: Theme.unit
            anchors.verticalCenter: parent.verticalCenter
            visible: item.showLabel
            text: item.text
            color: item.isCurrent ? Theme.text : Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: item.level > 0 ? Theme.fontSmall : Theme.fontBody
            font.weight: item.isCurrent || item.level === 0 ? Font.Medium : Font.Normal
            elide: Text.ElideRight
        }
    }

    background: Rectangle {
        radius: Theme.radius / 2
        color: item.isCurrent ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18)
                            : (item.down ? Theme.surfaceRaised : (item.hovered ? Theme.surface : "transparent"))
        border.width: item.visualFocus ? 2 : 0
        border.color: Theme.accent

        Rectangle {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 3
            height: parent.height * 0.6
            radius: 1.5
            color: Theme.accent
            visible: item.isCurrent
        }
    }
}
