import QtQuick
import Veltra

// The dots of the page carousel: one per page, the shown one filled; a tap opens a page.
Row {
    id: indicator

    // The NavigationModel.
    property var nav: null

    spacing: Theme.unit

    Repeater {
        model: indicator.nav ? indicator.nav.carouselPaths : []

        delegate: Rectangle {
            id: dot
            required property string modelData
            required property int index
            readonly property bool shownPage: !!indicator.nav && indicator.nav.carouselIndex === dot.index

            objectName: "carouselDot:" + dot.index
            width: dot.shownPage ? Theme.unit * 2.5 : Theme.unit
            height: Theme.unit
            radius: height / 2
            color: dot.shownPage ? Theme.accent : Theme.textMuted
            opacity: dot.shownPage ? 1 : 0.6

            Behavior on width {
                NumberAnimation { duration: 150 }
            }

            TapHandler {
                onTapped: indicator.nav.open(dot.modelData)
            }
        }
    }
}
