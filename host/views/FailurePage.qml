import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltra

// Shown instead of a page (or the whole window) whose view failed: the error text, the
// stack Qt gives for it, and the "Bug report" button. The failure is logged at ERROR
// level when the page appears.
Rectangle {
    id: page

    // The view that failed, the error text and the stack (one error per line). Without a
    // stack the engine's latest QML errors stand in, the last of them as the error text.
    property string view: ""
    property string errorText: ""
    property string stack: ""

    color: Theme.background

    Component.onCompleted: {
        if (page.stack.length === 0) page.stack = bugReport.reporter.recentErrors()
        if (page.errorText.length === 0) {
            const lines = page.stack.split("\n")
            page.errorText = lines[lines.length - 1]
        }
        bugReport.reporter.reportPageFailure(page.view, page.errorText, page.stack)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.unit * 4
        spacing: Theme.unit * 2

        Text {
            Layout.fillWidth: true
            text: I18n.tr("Something went wrong")
            color: Theme.danger
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontHeadline
            font.weight: Font.Medium
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "failureText"
            Layout.fillWidth: true
            text: page.errorText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            wrapMode: Text.Wrap
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: page.stack.length > 0
            clip: true

            TextArea {
                objectName: "failureStack"
                readOnly: true
                selectByMouse: true
                text: page.stack
                color: Theme.textMuted
                font.family: "monospace"
                font.pixelSize: Theme.fontSmall
                wrapMode: TextEdit.WrapAnywhere
                background: Rectangle { color: Theme.surface; radius: Theme.radius / 2 }
            }
        }
        BugReportButton {
            id: bugReport
            Layout.alignment: Qt.AlignLeft
            primary: true
        }
    }
}
