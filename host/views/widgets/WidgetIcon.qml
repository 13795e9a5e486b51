import QtQuick
import Veltra

// A node's icon from the application's or the account's assets, tinted; nothing while the
// key is empty. An account picture still downloading shows the pulsing placeholder and is
// asked for again once it arrives.
Image {
    id: icon

    property string key: ""
    property color tint: Theme.text

    readonly property var assets: typeof app !== "undefined" && app ? app.userAssets : null
    property int revision: 0
    readonly property bool loading: icon.revision >= 0 && !!icon.assets && icon.key.length > 0
                                    && icon.assets.isLoading(icon.key)

    source: icon.key.length > 0
            ? "image://assets/" + encodeURIComponent(icon.key) + "?color=" + encodeURIComponent(String(icon.tint))
              + (icon.revision > 0 ? "&v=" + icon.revision : "")
            : ""
    sourceSize.width: icon.width
    sourceSize.height: icon.height
    fillMode: Image.PreserveAspectFit
    asynchronous: true
    cache: !icon.loading

    Connections {
        target: icon.assets
        ignoreUnknownSignals: true
        function onAssetChanged(id) {
            if (id === icon.key) icon.revision++
        }
    }

    // The pulse exists only while the picture downloads (most icons never do).
    Loader {
        active: icon.loading
        sourceComponent: SequentialAnimation {
            running: true
            loops: Animation.Infinite
            NumberAnimation { target: icon; property: "opacity"; to: 0.35; duration: 700; easing.type: Easing.InOutSine }
            NumberAnimation { target: icon; property: "opacity"; to: 1.0; duration: 700; easing.type: Easing.InOutSine }
        }
        onActiveChanged: if (!active) icon.opacity = 1
    }
}
