/*
 * The account registry: it owns an ordered list of User objects, tracks the active one by id, and
 * holds the connection error and "Session expired" record that the overlay reads. registerUser
 * checks a record's qrCode with LoginCode::parse, then reuses the account with that code or adds
 * one. With login, it makes the account active and wraps User::login in a cancelable task kept as
 * the current registration, so a repeated call with the same code joins it and a different code
 * cancels it. Changes go out as Qt signals and as bus topics (user:ready, users:remove,
 * users:active).
 */
#include "services/accounts/Users.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/LoginCode.h"
#include "core/log/Log.h"
#include "services/accounts/AccountErrors.h"
#include "services/accounts/User.h"
#include "services/lifecycle/UserSession.h"

#include <QPointer>

namespace veltra {

namespace {

std::string str(const QString& s) { return s.toStdString(); }

}  // namespace

Users::Users(EventBus& bus, DeviceIdentity device, QObject* parent)
    : QObject(parent), m_bus(bus), m_device(std::move(device)) {}

Users::~Users() {
    // The pending registration is cancelled while the accounts still exist, because its onCancel
    // handler logs its account out through a guard.
    if (m_currentRegistration) m_currentRegistration->task.cancel();
    // The list is emptied before the deletions, so a getUserNode lookup made while an account is
    // being destroyed finds nothing instead of a half-deleted account.
    const QList<User*> users = std::exchange(m_list, {});
    qDeleteAll(users);
}

std::shared_ptr<LoginLoader> Users::makeLoginLoader(User& user) const {
    // Without a factory, accounts get no loader at all.
    return m_loaderFactory ? m_loaderFactory(user) : nullptr;
}

// Tests the error's type by rethrowing it. A null error, or any type other than the two QR errors,
// gives false.
bool Users::isQrError(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const InvalidQrError&) {
        return true;
    } catch (const InvalidQrFileError&) {
        return true;
    } catch (...) {
    }
    return false;
}

void Users::setCurrentConnectionError(std::exception_ptr error) {
    // Only a different pointer emits, so clearing an already empty error emits nothing.
    if (error == m_connectionError) return;
    m_connectionError = std::move(error);
    Q_EMIT connectionErrorChanged();
}

void Users::setSessionExpired(std::optional<json::object> record) {
    // No equality check: every call emits, even with the same record.
    m_sessionExpired = std::move(record);
    Q_EMIT sessionExpiredChanged();
}

// --- registration ----------------------------------------------------------------------------

PCancelable<User*> Users::registerUser(const json::object& record, bool login) {
    // Every registration starts by clearing the last shown error.
    setCurrentConnectionError(nullptr);
    const json::value* qrValue = record.if_contains("qrCode");
    // A missing or non-string qrCode becomes an empty code, which is rejected below.
    const QString qr = qrValue && qrValue->is_string() ? QString::fromStdString(std::string(qrValue->get_string())) : QString();
    if (m_currentRegistration && m_currentRegistration->task.isPending()) {
        // The same non-empty code returns the running task, so repeated taps share one login. Any
        // other code cancels it, and its onCancel cancels that login and logs that account out.
        if (!qr.isEmpty() && m_currentRegistration->qr == qr) return m_currentRegistration->task;
        m_currentRegistration->task.cancel();
    }
    // A settled registration is dropped here too.
    m_currentRegistration.reset();
    if (qr.isEmpty()) return PCancelable<User*>::rejected(InvalidQrError("Missing QR code!"));
    try {
        // Parsing only validates the code; the parsed value is discarded, and a parse exception
        // becomes the rejection.
        LoginCode::parse(str(qr));
    } catch (...) {
        return PCancelable<User*>::rejected(std::current_exception());
    }

    // An existing account with this code is reused as it is; this record's other fields are not
    // merged into it.
    User* user = getUserNodeByQr(qr);
    if (!user) user = addUserNode(record);
    if (!login) {
        // Without login, user:ready goes out at once, even though the account is not logged in.
        m_bus.publish("user:ready", json::object{{"id", str(user->id())}});
        return PCancelable<User*>::resolved(user);
    }

    // setActiveUserNode ignores an unchanged id, so clearing first makes users:active and
    // activeUserChanged go out even when this account was already active.
    setActiveUserNode(nullptr);
    setActiveUserNode(user);
    PCancelable<User*> task;
    task.setCancelValue(nullptr);
    // A guard, because the account can be removed (deleteLater) before its login settles.
    const QPointer<User> guard(user);
    const PCancelable<bool> loggingIn = user->login();
    task.onCancel([guard, loggingIn] {
        loggingIn.cancel();
        if (guard) guard->logout();
    });
    // Maps the login result. A cancel error or a cancelled login cancels the task. Any other error
    // rejects it, and is stored as the connection error unless it is a QR error. True publishes
    // user:ready and resolves the account. False removes the account and fails with "Failed to
    // login!".
    loggingIn.onSettled([this, task, guard](const PCancelable<bool>& result) {
        // A registration that was already cancelled ignores the late login result.
        if (!task.isPending()) return;
        if (result.isRejected()) {
            if (isCancelError(result.error())) {
                task.cancel();
                return;
            }
            if (!isQrError(result.error())) setCurrentConnectionError(result.error());
            task.reject(result.error());
        } else if (result.value()) {
            m_bus.publish("user:ready", json::object{{"id", guard ? str(guard->id()) : std::string()}});
            task.resolve(guard.data());
        } else if (result.isCanceled()) {
            task.cancel();
        } else {
            if (guard) removeUserNode(guard->id());
            task.reject(UserError("Failed to login!"));
        }
    });
    // The login can settle synchronously, so only a task that is still pending is kept as the
    // current registration.
    if (task.isPending()) m_currentRegistration = Registration{qr, task};
    return task;
}

// Registers without logging in. Non-object records and records with invalid codes are skipped.
// Accounts that already existed are returned too, because registerUser resolves them.
QList<User*> Users::registerUsers(const json::array& records) {
    QList<User*> added;
    for (const json::value& record : records) {
        if (!record.is_object()) continue;
        const PCancelable<User*> one = registerUser(record.get_object(), false);
        if (one.isResolved() && one.value()) added << one.value();
    }
    return added;
}

User* Users::addUserNode(const json::object& record) {
    // The User is created without a Qt parent; the list owns it until removeUserNode or the
    // destructor deletes it.
    auto* user = new User(*this, record);
    m_list << user;
    Q_EMIT listChanged();
    Q_EMIT userChanged(user);
    return user;
}

User* Users::getUserNode(const QString& id) const {
    for (User* user : m_list)
        if (user->id() == id) return user;
    return nullptr;
}

User* Users::getUserNodeByQr(const QString& qr) const {
    for (User* user : m_list)
        if (!qr.isEmpty() && user->qrCode() == qr) return user;
    return nullptr;
}

QList<User*> Users::getUsersByProjectId(const QString& projectId) const {
    QList<User*> found;
    for (User* user : m_list)
        if (LoginCode::isValid(str(user->qrCode())) && LoginCode::parse(str(user->qrCode())).project == str(projectId))
            found << user;
    return found;
}

QList<User*> Users::getUsersByUserId(const QString& userId) const {
    QList<User*> found;
    for (User* user : m_list)
        if (LoginCode::isValid(str(user->qrCode())) && LoginCode::parse(str(user->qrCode())).user == str(userId))
            found << user;
    return found;
}

bool Users::removeUserNode(const QString& id) {
    User* user = getUserNode(id);
    if (!user) return false;
    // Clearing the active account first makes users:active go out before users:remove.
    if (activeUser() == user) setActiveUserNode(nullptr);
    m_list.removeOne(user);
    m_bus.publish("users:remove", json::object{{"id", str(id)}});
    Q_EMIT listChanged();
    // The account may be the caller (a demo account logging out).
    user->deleteLater();
    return true;
}

void Users::moveUserNode(int from, int to) {
    // Out-of-range indices and from == to are ignored.
    if (from < 0 || from >= m_list.size() || to < 0 || to >= m_list.size() || from == to) return;
    m_list.move(from, to);
    Q_EMIT listChanged();
}

void Users::moveUserNodeUp(const QString& id) {
    // An unknown id gives indexOf(nullptr) == -1, so nothing moves.
    const int index = m_list.indexOf(getUserNode(id));
    if (index > 0) moveUserNode(index, index - 1);
}

void Users::moveUserNodeDown(const QString& id) {
    const int index = m_list.indexOf(getUserNode(id));
    // For the last account, index + 1 equals the size, which moveUserNode rejects.
    if (index >= 0) moveUserNode(index, index + 1);
}

void Users::setActiveUserNode(User* user) {
    const std::optional<QString> id = user ? std::optional<QString>(user->id()) : std::nullopt;
    // Accounts are compared by id; clearing when none is active does nothing.
    if (id == m_activeUserId) return;
    m_activeUserId = id;
    m_bus.publish("users:active", json::object{{"id", id ? json::value(str(*id)) : json::value(nullptr)}});
    Q_EMIT activeUserChanged();
}

// Looked up by id on each call, so a removed account yields nullptr.
User* Users::activeUser() const { return m_activeUserId ? getUserNode(*m_activeUserId) : nullptr; }

json::array Users::exportUserList() const {
    json::array list;
    for (const User* user : m_list) list.push_back(user->toJSON());
    return list;
}

void Users::userExpiredByServer(User& reporter, const QString& userName) {
    // With no user name, only the reporting account expires.
    if (userName.isEmpty()) {
        reporter.expireUser();
        return;
    }
    // The loop runs over a copy, so it is not affected if the list changes during expireUser.
    // Every account whose name or code's user part matches expires.
    for (User* user : QList<User*>(m_list))
        if (user->name() == userName || (LoginCode::isValid(str(user->qrCode())) &&
                                          LoginCode::parse(str(user->qrCode())).user == str(userName)))
            user->expireUser();
}

// --- loading overlay -------------------------------------------------------------------------

bool Users::showActiveUserOverlay() const {
    // A non-cancel connection error keeps the overlay up even without an active account.
    if (m_connectionError && !isCancelError(m_connectionError)) return true;
    const User* user = activeUser();
    if (!user) return false;
    const ConnectionStatus status = user->connectionStatus();
    const bool active = user->session()->hasActiveConnection();
    // A reconnecting account is covered only if it never connected. A disconnected one is covered
    // only while its session still has an active connection.
    return (user->hasLoginAttempt() && !user->hasToken()) || status == ConnectionStatus::connecting ||
           status == ConnectionStatus::unauthorized || (active && status == ConnectionStatus::disconnected) ||
           (!user->wasConnected() && status == ConnectionStatus::reconnecting) || (!user->hasToken() && !active) ||
           user->demandsPin();
}

OverlayMessage Users::activeOverlayMessage() const {
    const User* user = activeUser();
    OverlayState state;
    state.error = m_connectionError;
    // Without an active account, only the error goes into the state.
    if (user) {
        state.demandsPin = user->demandsPin();
        state.hasActiveConnection = user->session()->hasActiveConnection();
        state.hasToken = user->hasToken();
        state.hasConnectionAttempt = user->session()->hasConnectionAttempt();
        state.stepName = user->loginProgress().stepName;
    }
    return chooseOverlayMessage(state);
}

bool Users::retryActiveUserLogin() {
    User* user = activeUser();
    if (!user) return false;
    const std::int64_t now = clock().monotonicMs();
    // The first retry always passes, because m_lastRetryAt starts at -1. With a throttle of 3000
    // ms, a retry at 12000 after one at 10000 gives 2000 < 3000 and returns false.
    if (m_lastRetryAt >= 0 && now - m_lastRetryAt < CONFIG.integer("loginRetryThrottle")) return false;
    m_lastRetryAt = now;
    setCurrentConnectionError(nullptr);
    user->resetAndRetryLogin().onSettled([this](const PCancelable<bool>& result) {
        // A retry failure becomes the overlay's error unless it is a cancellation.
        if (result.isRejected() && !isCancelError(result.error())) setCurrentConnectionError(result.error());
    });
    return true;
}

void Users::cancelActiveUserLogin() {
    // The order is: log out, clear the active account, then clear the error.
    if (User* user = activeUser()) user->logout();
    setActiveUserNode(nullptr);
    setCurrentConnectionError(nullptr);
}

}  // namespace veltra
