import QtQuick
import Veltra

// The navigation at the side of wide windows: each root followed by its grids, the page
// shown marked, the settings at the bottom. Collapsed it shows the roots' icons only; a
// compact sidebar can be expanded only where the theme offers it.
Rectangle {
    id: sidebar

    // The NavigationModel.
    property var nav: null
    property bool expanded: !sidebar.nav || !sidebar.nav.compactSidebar

    implicitWidth: Math.round(Theme.rem * (sidebar.expanded ? 16 : 4.5))
    color: Theme.surface
    clip: true

    Behavior on implicitWidth {
        NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
    }

    ShellIconButton {
        id: toggle
        objectName: "shellSidebarToggle"
        anchors.top: parent.top
        anchors.topMargin: Theme.unit
        anchors.left: parent.left
        anchors.leftMargin: sidebar.expanded ? Theme.unit : (sidebar.width - width) / 2
        visible: !!sidebar.nav && (!sidebar.nav.compactSidebar || sidebar.nav.showExpandSidebar)
        iconKey: "icon:menu"
        text: sidebar.expanded ? I18n.tr("Collapse menu") : I18n.tr("Expand menu")
        onClicked: sidebar.expanded = !sidebar.expanded
    }

    ListView {
        id: entries
        objectName: "shellSidebarEntries"
        anchors.top: toggle.visible ? toggle.bottom : parent.top
        anchors.topMargin: Theme.unit
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: settingsItem.top
        anchors.margins: Theme.unit
        clip: true
        spacing: 2
        model: sidebar.nav
        boundsBehavior: Flickable.StopAtBounds

        delegate: ShellNavItem {
            required property string entryId
            required property string path
            required property string label
            required property string iconKey
            required property bool current
            required property int depth

            objectName: "shellEntry:" + entryId
            width: ListView.view.width
            // The settings sit at the bottom; a collapsed sidebar lists the roots only.
            visible: entryId !== "app-settings" && (depth === 0 || sidebar.expanded)
            height: visible ? implicitHeight : 0
            text: label
            glyphKey: iconKey
            isCurrent: current
            level: depth
            showLabel: sidebar.expanded
            onClicked: sidebar.nav.open(path)
        }
    }

    ShellNavItem {
        id: settingsItem
        objectName: "shellEntry:app-settings"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.unit
        text: I18n.tr("Settings")
        glyphKey: "icon:settings:clog"
        isCurrent: !!sidebar.nav && sidebar.nav.settingsOpen
        showLabel: sidebar.expanded
        onClicked: sidebar.nav.openSettings()
    }

    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 1
        color: Theme.outline
    }
}
