import QtQuick
import QtQuick.Dialogs
import Veltra

// "Bug report": packs the log files and asks where to save them. Its reporter also logs
// the failure that the view around it shows.
AppButton {
    id: button

    readonly property ViewFailureReporter reporter: failureReporter

    objectName: "bugReport"
    text: I18n.tr("Bug report")
    enabled: failureReporter.canDownloadLogs
    onClicked: failureReporter.downloadLogs()

    ViewFailureReporter {
        id: failureReporter
        model: typeof app !== "undefined" && app ? app.model : null
        onLogSaveRequested: {
            saveDialog.selectedFile = failureReporter.logFileUrl
            saveDialog.open()
        }
    }

    FileDialog {
        id: saveDialog
        title: I18n.tr("Download logs")
        fileMode: FileDialog.SaveFile
        nameFilters: [I18n.tr("Compressed logs (*.gz)"), I18n.tr("All files (*)")]
        onAccepted: failureReporter.saveLogFile(selectedFile)
        onRejected: failureReporter.cancelLogSave()
    }
}
