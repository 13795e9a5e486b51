import QtQuick
import Veltra

// Stands in for a cell whose view failed: the widget's label in the layout of its render
// mode, an error-coloured border and the "Bug report" button. The failure is logged once,
// at ERROR level, when the frame appears; the other cells keep working.
Item {
    id: errorFrame

    property string label: ""
    property string mode: "cell"
    // The view that failed and why. Without a text, the engine's latest error about the
    // view stands in (a Loader reports a failed source only through its status).
    property string view: ""
    property string errorText: ""

    function latestErrorAbout(view) {
        const lines = bugReport.reporter.recentErrors().split("\n")
        for (let i = lines.length - 1; i >= 0; --i) {
            if (view.length > 0 && lines[i].indexOf(view) >= 0) return lines[i]
        }
        return lines[lines.length - 1]
    }

    readonly property bool rowLayout: errorFrame.mode === "classic" || errorFrame.mode === "accordion"
                                      || errorFrame.mode === "label"

    Component.onCompleted: {
        if (errorFrame.errorText.length === 0) errorFrame.errorText = errorFrame.latestErrorAbout(errorFrame.view)
        bugReport.reporter.reportCellFailure(errorFrame.view, errorFrame.label, errorFrame.errorText)
    }

    Rectangle {
        anchors.fill: parent
        radius: errorFrame.rowLayout ? Theme.radius / 2 : Theme.radius
        color: Theme.surface
        border.width: 2
        border.color: Theme.danger
    }

    Text {
        id: title
        objectName: "cellErrorLabel"
        anchors.left: parent.left
        anchors.leftMargin: Theme.unit * 1.5
        anchors.right: errorFrame.rowLayout ? bugReport.left : parent.right
        anchors.rightMargin: Theme.unit * 1.5
        y: errorFrame.rowLayout ? (parent.height - height) / 2 : parent.height - height - Theme.unit
        text: errorFrame.label
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBody
        elide: Text.ElideRight
        maximumLineCount: errorFrame.rowLayout ? 1 : 2
        wrapMode: Text.Wrap
    }

    BugReportButton {
        id: bugReport
        implicitHeight: Math.min(Theme.controlHeight, errorFrame.height - Theme.unit * 2)
        x: errorFrame.rowLayout ? parent.width - width - Theme.unit * 1.5 : (parent.width - width) / 2
        y: errorFrame.rowLayout ? (parent.height - height) / 2
                                : Math.max(Theme.unit, (title.y - height) / 2)
        font.pixelSize: Theme.fontSmall
    }
}
