#include "host/AppBridge.h"

#include "core/Errors.h"
#include "core/log/Log.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/boot/Model.h"
#include "services/boot/Router.h"

#include <QPointer>

namespace veltra {

AppBridge::AppBridge(Model& model, QObject* parent) : QObject(parent), m_model(model) {}

Router* AppBridge::router() const { return &m_model.router(); }

Users* AppBridge::users() const { return &m_model.users(); }

void AppBridge::loginWithCode(const QString& code) {
    const QString trimmed = code.trimmed();
    QPointer<AppBridge> self(this);
    m_model.users()
        .registerUser(json::object{{"qrCode", trimmed.toStdString()}}, true)
        .catchError([self, trimmed](std::exception_ptr error) {
            // The overlay shows login failures of the active account; a code refused
            // before it became an account needs its own dialog.
            if (self && Users::isQrError(error))
                Q_EMIT self->loginCodeRefused(trimmed, QString::fromStdString(errorMessage(error)));
        });
}

void AppBridge::loginUser(const QString& userId) {
    User* user = m_model.users().getUserNode(userId);
    if (!user) return;
    m_model.users().setActiveUserNode(user);
    user->login().catchError([](std::exception_ptr) {
        // Reported through the loading overlay (currentConnectionError).
    });
}

bool AppBridge::retryLogin() { return m_model.users().retryActiveUserLogin(); }

void AppBridge::cancelLogin() { m_model.users().cancelActiveUserLogin(); }

void AppBridge::logout() { m_model.logoutActiveUser(); }

}  // namespace veltra
