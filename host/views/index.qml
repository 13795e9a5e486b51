import QtQuick
import Veltra

// The window's root: the start page until the application model is ready, then the page
// of the router's path (the login page, or the account's pages in the application shell),
// with the loading overlay, the "Session expired" dialog and the toast area above every page.
Rectangle {
    id: root

    // Everything on the page has loaded; the host waits for this before a screenshot.
    readonly property bool ready: logo.status === Image.Ready || logo.status === Image.Error

    // The application bridge, when the host provides one.
    readonly property var bridge: typeof app !== "undefined" ? app : null
    readonly property bool started: !!root.bridge && !!root.bridge.model && root.bridge.model.ready
    readonly property string path: root.bridge ? root.bridge.router.path : ""
    // The active account's grid page (GridPageController), when the host provides one.
    readonly property var gridController: typeof gridPage !== "undefined" ? gridPage : null
    readonly property bool onLoginPage: root.path === "/login" || root.path.startsWith("/login/")

    color: Theme.background
    // Right-to-left languages (and the textDirection setting) mirror every layout.
    LayoutMirroring.enabled: I18n.layoutDirection === Qt.RightToLeft
    LayoutMirroring.childrenInherit: true

    // The start page.
    Item {
        anchors.fill: parent
        visible: !root.started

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
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 30
                font.weight: Font.Medium
                font.letterSpacing: 0.4
            }

            Item { width: 1; height: 8 }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: I18n.tr("Version %1").arg(Host.version)
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 72
            spacing: 6

            PulsingDots { anchors.verticalCenter: parent.verticalCenter }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.bridge && root.bridge.model && root.bridge.model.failed ? I18n.tr("Starting failed") : I18n.tr("Starting…")
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }
    }

    Loader {
        id: pageLoader
        anchors.fill: parent
        active: root.started
        sourceComponent: root.onLoginPage ? loginPage : homePage
    }

    // A page whose view failed to load: the failure page in its place.
    Loader {
        objectName: "pageFailure"
        anchors.fill: parent
        active: pageLoader.status === Loader.Error
                || (!!pageLoader.item && pageLoader.item.status === Loader.Error)
        sourceComponent: FailurePage { view: root.onLoginPage ? "LoginPage" : "AppShell" }
    }

    Component {
        id: loginPage
        LoginPage {
            users: root.bridge.users
            onLoggedIn: root.bridge.router.navigate("/route")
            onSettingsRequested: root.bridge.router.navigate("/login/app-settings")
        }
    }

    // The account's pages in the shell; the placeholder while the account has no tree.
    Component {
        id: homePage
        Loader {
            id: home
            readonly property var nav: typeof navigation !== "undefined" ? navigation : null
            sourceComponent: home.nav && home.nav.hasTree ? shellComponent : placeholderComponent

            Component {
                id: shellComponent
                AppShell {
                    nav: home.nav
                    gridPage: root.gridController
                    onLogoutRequested: root.bridge.logout()
                }
            }
            Component {
                id: placeholderComponent
                HomePlaceholder {
                    accountName: overlay.controller.activeUserName
                    onLogoutRequested: root.bridge.logout()
                }
            }
        }
    }

    // The application settings of the login page, above it.
    Loader {
        anchors.fill: parent
        active: root.started && root.onLoginPage && root.bridge.router.overlay === "app-settings"
        sourceComponent: AppSettingsPage {
            standalone: true
            logoutVisible: false
            onBackRequested: root.bridge.router.replace("/login")
        }
    }

    // The model's shortcuts reach the login page here.
    Connections {
        target: root.bridge ? root.bridge.model : null
        ignoreUnknownSignals: true
        function onAccountFilterToggleRequested() {
            if (root.onLoginPage && pageLoader.item)
                pageLoader.item.toggleFilter()
        }
        function onInsertSharedPinRequested() {
            if (root.onLoginPage && pageLoader.item)
                pageLoader.item.openSharedPin()
        }
        function onToast(id, title, text) { toasts.model.show(id, title, text) }
    }

    LoadingOverlay {
        id: overlay
        anchors.fill: parent
        users: root.bridge ? root.bridge.users : null
        onCancelled: if (root.bridge) root.bridge.router.navigate("/login")
    }

    SessionExpiredDialog {
        parent: root
        users: root.bridge ? root.bridge.users : null
    }

    ToastArea {
        id: toasts
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 64
        width: implicitWidth
        z: 10
    }
}
