import QtQuick
import Veltra

// The pages of a logged-in account: the header above, the navigation at the side of wide
// windows or at the bottom of narrow ones (or the account's custom footer), and the
// route's page in between (a grid, a root's own page, a footer slot's chooser, or the
// application settings). The account's widget alerts come above every page.
Item {
    id: shell

    // The NavigationModel and the GridPageController.
    property var nav: null
    property var gridPage: null

    readonly property var grid: shell.gridPage ? shell.gridPage.grid : null
    readonly property var detail: shell.grid ? shell.grid.detail : null
    readonly property bool detailOpen: !!shell.detail && shell.detail.open
    // Wide windows keep the navigation at the side.
    readonly property bool wide: shell.width >= Theme.rem * 45
    readonly property bool sidebarShown: !!shell.nav && shell.wide && shell.nav.sidebarVisible
    readonly property bool footerShown: !!shell.nav && shell.nav.footerVisible && !shell.sidebarShown
    readonly property alias content: content

    signal logoutRequested()

    readonly property var bridge: typeof app !== "undefined" && app ? app : null
    readonly property alias accountState: accountState
    readonly property alias customFooter: customFooter

    AccountWidgetState {
        id: accountState
        objectName: "shellAccountState"
        model: shell.bridge ? shell.bridge.model : null
    }

    CustomFooterModel {
        id: customFooter
        objectName: "shellCustomFooter"
        model: shell.bridge ? shell.bridge.model : null
        navigation: shell.nav
    }

    // Back closes an open detail first.
    function goBack() {
        if (shell.detailOpen)
            shell.detail.close()
        else if (shell.nav)
            shell.nav.back()
    }

    ShellHeader {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        visible: !!shell.nav && shell.nav.headerVisible
        height: visible ? implicitHeight : 0
        nav: shell.nav
        onBackRequested: shell.goBack()
        onLogoutRequested: shell.logoutRequested()
    }

    ShellSidebar {
        id: sidebar
        anchors.left: parent.left
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        visible: shell.sidebarShown
        width: visible ? implicitWidth : 0
        nav: shell.nav
    }

    Loader {
        id: content
        objectName: "shellContent"
        anchors.left: sidebar.right
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: footer.top
        sourceComponent: !shell.nav ? null
                         : shell.nav.settingsOpen ? settingsComponent
                         : shell.nav.page === "grid" ? gridComponent
                         : shell.nav.page === "customFooter" ? footerChooserComponent
                         : rootComponent
    }

    // The theme's carousel: a horizontal swipe over the page moves to the next or the
    // previous one (mirrored in right-to-left languages); cells that drag keep their drags.
    readonly property bool carousel: !!shell.nav && shell.nav.carouselNavigation && shell.nav.carouselIndex >= 0

    DragHandler {
        id: swipe
        target: null
        enabled: shell.carousel
        xAxis.enabled: true
        yAxis.enabled: false
        grabPermissions: PointerHandler.CanTakeOverFromItems | PointerHandler.ApprovesTakeOverByAnything
        onActiveChanged: {
            if (active || Math.abs(translation.x) < content.width * 0.2)
                return
            const forward = (translation.x < 0) !== (I18n.layoutDirection === Qt.RightToLeft)
            shell.nav.carouselStep(forward ? 1 : -1)
        }
    }

    CarouselIndicator {
        objectName: "carouselIndicator"
        anchors.horizontalCenter: content.horizontalCenter
        anchors.bottom: content.bottom
        anchors.bottomMargin: Theme.unit * 2
        visible: shell.carousel && shell.nav.carouselIndicator
        nav: shell.nav
        z: 1
    }

    ShellFooter {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: shell.footerShown
        height: visible ? implicitHeight : 0
        nav: shell.nav
        custom: customFooter
    }

    AlertHost {
        account: accountState
        appModel: shell.bridge ? shell.bridge.model : null
        showTimestamp: !!shell.bridge && !!shell.bridge.settings && shell.bridge.settings.showWidgetTimestamp === true
        headerHeight: header.height
        footerHeight: footer.height
    }

    Component {
        id: gridComponent
        GridPage {
            grid: shell.grid
            // The header shows the title.
            showTitle: false
        }
    }

    Component {
        id: rootComponent
        RootPage {
            title: shell.nav ? shell.nav.title : ""
            iconKey: shell.nav && shell.nav.page === "schedule" ? "icon:plans"
                     : shell.nav && shell.nav.page === "activities" ? "icon:activities" : ""
        }
    }

    Component {
        id: footerChooserComponent
        FooterChooserPage {
            footer: customFooter
        }
    }

    Component {
        id: settingsComponent
        AppSettingsPage {
            logoutVisible: !!shell.nav && shell.nav.logoutAllowed
            onBackRequested: shell.nav.back()
            onLogoutRequested: shell.logoutRequested()
        }
    }

    Shortcut {
        sequences: ["Alt+Left", "Backspace"]
        enabled: shell.detailOpen || (!!shell.nav && shell.nav.canGoBack)
        onActivated: shell.goBack()
    }
    // A detail closes itself on Escape; without one, Escape leaves the settings.
    Shortcut {
        sequence: "Esc"
        enabled: !shell.detailOpen && !!shell.nav && shell.nav.settingsOpen
        onActivated: shell.nav.back()
    }
}
