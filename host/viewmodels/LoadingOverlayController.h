#pragma once
// The loading overlay of the active account: whether it covers the window, what its
// centre says, the login progress, RETRY (throttled by the account list), CANCEL and the
// PIN answer.
#include "services/accounts/Users.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace veltra {

class User;

class LoadingOverlayController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(veltra::Users* users READ users WRITE setUsers NOTIFY usersChanged)
    Q_PROPERTY(bool visible READ isVisible NOTIFY stateChanged)
    // "pin", "progress", "pending" or "error".
    Q_PROPERTY(QString kind READ kind NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY stateChanged)
    Q_PROPERTY(int progressValue READ progressValue NOTIFY stateChanged)
    Q_PROPERTY(int progressNext READ progressNext NOTIFY stateChanged)
    // The account is neither connected nor authorised: "Edit user" is offered.
    Q_PROPERTY(bool canEditUser READ canEditUser NOTIFY stateChanged)
    Q_PROPERTY(QString activeUserId READ activeUserId NOTIFY stateChanged)
    // The active account's label, else its name.
    Q_PROPERTY(QString activeUserName READ activeUserName NOTIFY stateChanged)
    // Digits of the login PIN (loginPinLength; 0: any length, confirmed with OK).
    Q_PROPERTY(int pinLength READ pinLength CONSTANT)
    // "Invalid PIN!" after a wrong PIN, until the next attempt.
    Q_PROPERTY(QString pinError READ pinError NOTIFY pinErrorChanged)
public:
    explicit LoadingOverlayController(QObject* parent = nullptr);

    Users* users() const { return m_users; }
    void setUsers(Users* users);
    bool isVisible() const;
    QString kind() const;
    QString title() const { return m_message.title; }
    QString detail() const { return m_message.detail; }
    int progressValue() const;
    int progressNext() const;
    bool canEditUser() const;
    QString activeUserId() const;
    QString activeUserName() const;
    int pinLength() const;
    QString pinError() const { return m_pinError; }

    // RETRY: false when throttled (one per loginRetryThrottle) or without an account.
    Q_INVOKABLE bool retry();
    // CANCEL: logs the active account out, clears it and the error; then cancelled().
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void submitPin(const QString& pin);

Q_SIGNALS:
    void usersChanged();
    void stateChanged();
    void pinErrorChanged();
    // The overlay was cancelled: the window goes to /login.
    void cancelled();

private:
    void followActiveUser();
    void refresh();
    void setPinError(const QString& error);

    QPointer<Users> m_users;
    QPointer<User> m_user;
    QMetaObject::Connection m_sessionConnections[4];
    OverlayMessage m_message;
    QString m_pinError;
};

}  // namespace veltra
