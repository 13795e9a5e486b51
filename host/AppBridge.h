#pragma once
// What every view reaches as `app`: the router, the account list and the application
// model, plus a few actions that need more than one of them.
#include "services/accounts/Users.h"
#include "services/boot/Model.h"
#include "services/boot/Router.h"

#include <QObject>
#include <QString>

namespace veltra {

class AppBridge : public QObject {
    Q_OBJECT
    // path (NOTIFY pathChanged), page, gridId, overlay; navigate(path), replace(path), back().
    Q_PROPERTY(veltra::Router* router READ router CONSTANT)
    // The account list (services/accounts/Users).
    Q_PROPERTY(veltra::Users* users READ users CONSTANT)
    // ready, failed, initProgress, initProgressNext, appFocused, temporarySession.
    Q_PROPERTY(veltra::Model* model READ model CONSTANT)
public:
    // model must outlive the bridge.
    explicit AppBridge(Model& model, QObject* parent = nullptr);

    Router* router() const;
    Users* users() const;
    Model* model() const { return &m_model; }

    // Registers the login code as an account (or finds the one with it), makes it
    // active and logs it in. A code that fails validation changes nothing: the error
    // text arrives through loginCodeRefused.
    Q_INVOKABLE void loginWithCode(const QString& code);
    // Makes a saved account active and logs it in.
    Q_INVOKABLE void loginUser(const QString& userId);
    // The loading overlay's RETRY (throttled) and CANCEL.
    Q_INVOKABLE bool retryLogin();
    Q_INVOKABLE void cancelLogin();
    // Logs the active account out and shows the login page.
    Q_INVOKABLE void logout();

Q_SIGNALS:
    // The text of the dialog for a login code that was refused (validation or login).
    void loginCodeRefused(const QString& code, const QString& message);

private:
    Model& m_model;
};

}  // namespace veltra
