#pragma once
// "Edit user": the account's label, favourite mark, typed server address and, for an
// account without a code, a new code; the code's share picture and its file name; the
// log download, saved where the view's file dialog says.
#include "host/viewmodels/DialogSaveRoute.h"
#include "services/accounts/Users.h"
#include "services/boot/Model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace veltra {

class Logs;
class User;

class EditUserController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(veltra::Users* users READ users WRITE setUsers NOTIFY usersChanged)
    // The account being edited; setting it loads the fields.
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(QString label MEMBER m_label NOTIFY fieldsChanged)
    Q_PROPERTY(bool favorite MEMBER m_favorite NOTIFY fieldsChanged)
    Q_PROPERTY(QString staticAddress MEMBER m_staticAddress NOTIFY fieldsChanged)
    // "Verbose logs": the logger's enableDebugLogs, applied by save().
    Q_PROPERTY(bool verboseLogs MEMBER m_verboseLogs NOTIFY fieldsChanged)
    // A new code for an account that has none.
    Q_PROPERTY(QString newCode MEMBER m_newCode NOTIFY fieldsChanged)
    Q_PROPERTY(bool hasCode READ hasCode NOTIFY userIdChanged)
    // "Share" is offered: the account has a code and does not hide sharing.
    Q_PROPERTY(bool shareable READ shareable NOTIFY userIdChanged)
    Q_PROPERTY(QString shareCode READ shareCode NOTIFY userIdChanged)
    // "Veltra Control_1.25.2_" followed by the label or name.
    Q_PROPERTY(QString shareFileName READ shareFileName NOTIFY fieldsChanged)
    // Why the last save was refused ("Invalid QR!" ...), empty otherwise.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // The application model: its logger gives "Download logs".
    Q_PROPERTY(veltra::Model* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool canDownloadLogs READ canDownloadLogs NOTIFY modelChanged)
    // A log file waits for the view's save dialog; logFileUrl is where it suggests.
    Q_PROPERTY(bool logSaveWaiting READ logSaveWaiting NOTIFY logSaveChanged)
    Q_PROPERTY(QUrl logFileUrl READ logFileUrl NOTIFY logSaveChanged)
    // Why the last log file could not be written, empty otherwise.
    Q_PROPERTY(QString logSaveError READ logSaveError NOTIFY logSaveChanged)
public:
    explicit EditUserController(QObject* parent = nullptr);

    Users* users() const { return m_users; }
    void setUsers(Users* users);
    QString userId() const { return m_userId; }
    void setUserId(const QString& id);
    bool hasCode() const;
    bool shareable() const;
    QString shareCode() const;
    QString shareFileName() const;
    QString error() const { return m_error; }

    Model* model() const { return m_model; }
    void setModel(Model* model);
    // The logger without a model (tests).
    void setLogs(Logs* logs);
    bool canDownloadLogs() const { return m_logs != nullptr; }
    bool logSaveWaiting() const { return m_logRoute.isWaiting(); }
    // The suggested name inside the user's documents folder.
    QUrl logFileUrl() const;
    QString logSaveError() const { return m_logRoute.lastError(); }
    DialogSaveRoute& logRoute() { return m_logRoute; }

    // Stores the fields and applies "Verbose logs" (publishing logs:config:update when
    // it changed); an account with a running connection attempt is logged out
    // (keeping its PIN answer and staying active) and logged in again. False, with
    // error set, when the new code is invalid.
    Q_INVOKABLE bool save();
    Q_INVOKABLE void reload();

    // "Download logs": packs the log (gzip) and asks the view where to save it
    // (logSaveRequested). The view answers with saveLogFile or cancelLogSave.
    Q_INVOKABLE void downloadLogs();
    Q_INVOKABLE bool saveLogFile(const QUrl& url);
    Q_INVOKABLE void cancelLogSave();

Q_SIGNALS:
    void usersChanged();
    void userIdChanged();
    void fieldsChanged();
    void errorChanged();
    void modelChanged();
    void logSaveChanged();
    // The view should open its save dialog for fileName (logFileUrl).
    void logSaveRequested(const QString& fileName);

private:
    User* user() const;
    void setError(const QString& error);
    void applyVerboseLogs();

    QPointer<Users> m_users;
    QString m_userId;
    QString m_label;
    bool m_favorite = false;
    QString m_staticAddress;
    bool m_verboseLogs = false;
    QString m_newCode;
    QString m_error;
    QPointer<Model> m_model;
    Logs* m_logs = nullptr;
    DialogSaveRoute m_logRoute;
};

}  // namespace veltra
