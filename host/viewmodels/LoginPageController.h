#pragma once
// The ways the login page starts a login: a saved account, a typed code, a picture of a
// code, the demo and a shared PIN's code. Each logs out any account under the same code,
// registers the code with login, and reports the outcome: loggedIn, or the QR error
// dialog's text; other login errors reach the loading overlay through the account list.
#include "services/accounts/Users.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <exception>

namespace veltra {

class LoginPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(veltra::Users* users READ users WRITE setUsers NOTIFY usersChanged)
    // The QR error dialog's text; empty while no dialog is shown.
    Q_PROPERTY(QString qrError READ qrError NOTIFY qrErrorChanged)
    // The interface styles the demo chooser offers.
    Q_PROPERTY(QStringList demoStyles READ demoStyles CONSTANT)
public:
    explicit LoginPageController(QObject* parent = nullptr);

    Users* users() const { return m_users; }
    void setUsers(Users* users);
    QString qrError() const { return m_qrError; }
    static QStringList demoStyles();

    // The dialog text for a failed registration's error: "Invalid QR!" (structure,
    // checksum, unreadable picture), "Incompatible QR version!", "Invalid QR type!",
    // otherwise "Unknown QR error".
    static QString qrErrorText(const std::exception_ptr& error);
    // The login code of the demo of a style, made on the device.
    static QString demoCode(const QString& style);

    Q_INVOKABLE void loginSaved(const QString& userId);
    // A code typed or pasted, with an optional label for a new account.
    Q_INVOKABLE void loginWithCode(const QString& code, const QString& label = {});
    // A picture file (chosen or dropped) holding a code.
    Q_INVOKABLE void loginWithPicture(const QString& path);
    // A code read by a camera scanner.
    Q_INVOKABLE void loginWithCameraCode(const QString& code);
    // The demo of a style with its code (the theme's, see DemoCodes); without one the
    // code is made on the device.
    Q_INVOKABLE void loginDemo(const QString& style, const QString& code = {});
    // The code a shared PIN was redeemed for.
    Q_INVOKABLE void loginWithSharedCode(const QString& code);
    Q_INVOKABLE void removeAccount(const QString& userId);
    Q_INVOKABLE void clearQrError();

Q_SIGNALS:
    void usersChanged();
    void qrErrorChanged();
    // The account is logged in and active: the page goes to its grid.
    void loggedIn(const QString& userId);

private:
    void start(json::object record, const QString& tag);
    void showQrError(const QString& text);

    QPointer<Users> m_users;
    QString m_qrError;
};

}  // namespace veltra
