/*
 * Mirrors the active user's login overlay state for the interface. setUsers connects the Users
 * signals. followActiveUser reconnects to the active user and its session whenever the active user
 * changes. refresh reads the overlay message from Users again and emits stateChanged. The PIN
 * error text is set when a PIN is rejected, and cleared on a user change, on a new submission, or
 * when the message stops being the PIN prompt.
 */
#include "host/viewmodels/LoadingOverlayController.h"

#include "core/Config.h"
#include "services/accounts/User.h"
#include "services/lifecycle/UserSession.h"

namespace veltra {

LoadingOverlayController::LoadingOverlayController(QObject* parent) : QObject(parent) {}

void LoadingOverlayController::setUsers(Users* users) {
    // The same Users again does nothing and emits no usersChanged.
    if (m_users == users) return;
    if (m_users) disconnect(m_users, nullptr, this, nullptr);
    m_users = users;
    if (m_users) {
        connect(m_users, &Users::activeUserChanged, this, &LoadingOverlayController::followActiveUser);
        connect(m_users, &Users::listChanged, this, &LoadingOverlayController::followActiveUser);
        connect(m_users, &Users::connectionErrorChanged, this, &LoadingOverlayController::refresh);
        connect(m_users, &Users::userChanged, this, &LoadingOverlayController::refresh);
        connect(m_users, &QObject::destroyed, this, &LoadingOverlayController::followActiveUser);
    }
    followActiveUser();
    Q_EMIT usersChanged();
}

void LoadingOverlayController::followActiveUser() {
    User* active = m_users ? m_users->activeUser() : nullptr;
    // Reconnecting happens only when the active user changes, but refresh runs in every case,
    // because listChanged can alter the message without a new user.
    if (active != m_user) {
        if (m_user) disconnect(m_user, nullptr, this, nullptr);
        // All four session slots are dropped even if the new user has no session, so the old
        // session's signals stop reaching refresh.
        for (auto& c : m_sessionConnections) disconnect(c);
        m_user = active;
        // Cleared here so the previous user's rejection text never shows over the next user's
        // prompt.
        setPinError({});
        if (m_user) {
            connect(m_user, &User::changed, this, &LoadingOverlayController::refresh);
            connect(m_user, &User::progressChanged, this, &LoadingOverlayController::refresh);
            connect(m_user, &User::readyChanged, this, &LoadingOverlayController::refresh);
            connect(m_user, &User::pinRequested, this, &LoadingOverlayController::refresh);
            connect(m_user, &User::pinRejected, this, [this](const QString& message) {
                // An empty rejection message gets the default text; refresh follows so the kind
                // and error are read together.
                setPinError(message.isEmpty() ? QStringLiteral("Invalid PIN!") : message);
                refresh();
            });
            connect(m_user, &QObject::destroyed, this, &LoadingOverlayController::followActiveUser);
            if (UserSession* session = m_user->session()) {
                // The connection state decides between "Waiting for server",
                // "Authenticating" and "Optimizing".
                m_sessionConnections[0] = connect(session, &UserSession::connected, this, &LoadingOverlayController::refresh);
                m_sessionConnections[1] = connect(session, &UserSession::disconnected, this, &LoadingOverlayController::refresh);
                m_sessionConnections[2] = connect(session, &UserSession::loginAnswered, this, &LoadingOverlayController::refresh);
                m_sessionConnections[3] = connect(session, &UserSession::stale, this, &LoadingOverlayController::refresh);
            }
        }
    }
    refresh();
}

void LoadingOverlayController::refresh() {
    m_message = m_users ? m_users->activeOverlayMessage() : OverlayMessage{};
    // Leaving the PIN prompt clears the error, so a later prompt starts empty.
    if (m_message.kind != OverlayMessage::Kind::Pin) setPinError({});
    Q_EMIT stateChanged();
}

// Visibility is asked of Users each time rather than taken from m_message, so it needs no refresh
// to stay current.
bool LoadingOverlayController::isVisible() const { return m_users && m_users->showActiveUserOverlay(); }

QString LoadingOverlayController::kind() const {
    switch (m_message.kind) {
    case OverlayMessage::Kind::Pin: return QStringLiteral("pin");
    case OverlayMessage::Kind::Progress: return QStringLiteral("progress");
    case OverlayMessage::Kind::PendingAuthorization: return QStringLiteral("pending");
    case OverlayMessage::Kind::Error: return QStringLiteral("error");
    }
    // A kind not listed above reads as "progress".
    return QStringLiteral("progress");
}

int LoadingOverlayController::progressValue() const { return m_user ? m_user->loginProgress().value : 0; }
int LoadingOverlayController::progressNext() const { return m_user ? m_user->loginProgress().next : 0; }

bool LoadingOverlayController::canEditUser() const {
    // The user's details can be edited only while the account is neither connected nor authorized.
    return m_user && m_user->connectionStatus() != ConnectionStatus::connected && !m_user->isAuthorized();
}

QString LoadingOverlayController::activeUserId() const { return m_user ? m_user->id() : QString(); }

QString LoadingOverlayController::activeUserName() const { return m_user ? m_user->displayName() : QString(); }

int LoadingOverlayController::pinLength() const { return int(CONFIG.integer("loginPinLength")); }

bool LoadingOverlayController::retry() { return m_users && m_users->retryActiveUserLogin(); }

void LoadingOverlayController::cancel() {
    if (m_users) m_users->cancelActiveUserLogin();
    // cancelled is emitted even without Users, so the overlay reacts to the button either way.
    Q_EMIT cancelled();
}

void LoadingOverlayController::submitPin(const QString& pin) {
    if (!m_user) return;
    setPinError({});
    // The old error is cleared before the check, and a new rejection sets it again through
    // pinRejected.
    m_user->setUserPasswordCheck(pin);
}

void LoadingOverlayController::setPinError(const QString& error) {
    if (m_pinError == error) return;
    m_pinError = error;
    Q_EMIT pinErrorChanged();
}

}  // namespace veltra
