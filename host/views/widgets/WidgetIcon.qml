import QtQuick
import Veltra

// A node's icon from the application's assets, tinted; nothing while the key is empty.
Image {
    id: icon

    property string key: ""
    property color tint: Theme.text

    source: icon.key.length > 0
            ? "image://assets/" + encodeURIComponent(icon.key) + "?color=" + encodeURIComponent(String(icon.tint))
            : ""
    sourceSize.width: icon.width
    sourceSize.height: icon.height
    fillMode: Image.PreserveAspectFit
    asynchronous: true
    cache: true
}
