#pragma once
// What a view shows when it failed: the failure is logged at ERROR level with the error
// text and the view, and the "Bug report" button downloads the log files, saved where
// the view's file dialog says (like the log download of "Edit user").
#include "host/viewmodels/DialogSaveRoute.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class QQmlEngine;
#include <QtQml/qqmlregistration.h>

namespace veltra {

class Logs;
class Model;

class ViewFailureReporter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The application model: its logger gives the log files (app.model).
    Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool canDownloadLogs READ canDownloadLogs NOTIFY modelChanged)
    // A log file waits for the view's save dialog; logFileUrl is where it suggests.
    Q_PROPERTY(QUrl logFileUrl READ logFileUrl NOTIFY logSaveChanged)
    Q_PROPERTY(QString logSaveError READ logSaveError NOTIFY logSaveChanged)

public:
    explicit ViewFailureReporter(QObject* parent = nullptr);

    QObject* model() const;
    void setModel(QObject* model);
    // The logger without a model (tests).
    void setLogs(Logs* logs);
    bool canDownloadLogs() const { return m_logs != nullptr; }
    QUrl logFileUrl() const;
    QString logSaveError() const { return m_logRoute.lastError(); }
    DialogSaveRoute& logRoute() { return m_logRoute; }

    // Keeps the engine's latest QML errors for recentErrors() (what Qt gives as the stack
    // of a failure that a Loader only reports as its status).
    static void watch(QQmlEngine& engine);
    // The latest QML errors, oldest first, one a line.
    Q_INVOKABLE QString recentErrors() const;

    // Logs a cell view that failed ("widget:view:error": view, label, error).
    Q_INVOKABLE void reportCellFailure(const QString& view, const QString& label, const QString& error);
    // Logs a page or entry view that failed ("app:view:error": view, error, stack).
    Q_INVOKABLE void reportPageFailure(const QString& view, const QString& error, const QString& stack);

    // "Bug report": packs the log files and asks the view where to save them.
    Q_INVOKABLE void downloadLogs();
    Q_INVOKABLE bool saveLogFile(const QUrl& url);
    Q_INVOKABLE void cancelLogSave();

Q_SIGNALS:
    void modelChanged();
    void logSaveChanged();
    // The view should open its save dialog for fileName (logFileUrl).
    void logSaveRequested(const QString& fileName);

private:
    QPointer<Model> m_model;
    Logs* m_logs = nullptr;
    DialogSaveRoute m_logRoute;
};

}  // namespace veltra
