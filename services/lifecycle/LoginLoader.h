#pragma once
// The loading steps of a login that belong to the interface model and the data
// services: the interface document, the widget behaviours with their one component
// read, and the additional data. The account runs them after every login answer; a
// deployment installs the implementation (Users::setLoginLoaderFactory).
#include "core/Json.h"
#include "core/PCancelable.h"
#include "services/accounts/LoginProgress.h"

#include <functional>

namespace veltra {

class User;
class UserSession;

struct LoginLoadContext {
    User* user = nullptr;
    UserSession* session = nullptr;
    // The token changed since the previous login answer (a new login).
    bool tokenChanged = false;
    // userData named another interface checksum than the stored one.
    bool interfaceChanged = false;
    // Reports a progress step (value → next, name) to the account.
    std::function<void(int value, int next, const QString& step)> progress;
};

class LoginLoader {
public:
    virtual ~LoginLoader() = default;
    // Reuses the saved interface document or downloads it (only called when the token or
    // the checksum changed), with its assets. Progress 25 → 70.
    virtual PCancelable<void> loadInterface(const LoginLoadContext& context) = 0;
    // Builds the widget behaviours and reads every bound component with one
    // componentReadAll. Progress 70 → 90.
    virtual PCancelable<void> loadBehaviors(const LoginLoadContext& context) = 0;
    // The user services and the session's event listeners.
    virtual PCancelable<void> loadAdditionalData(const LoginLoadContext& context) = 0;
    // A demo login: builds the tree and the behaviours from a demo document (its
    // version already checked). Nothing is read from a server: the values are those
    // the document's nodes carry.
    virtual PCancelable<void> loadDemo(const LoginLoadContext& context, json::value document);
};

}  // namespace veltra
