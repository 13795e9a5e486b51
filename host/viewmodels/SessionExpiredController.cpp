/*
 * Exposes the account list's session-expiry record to the dialog. Visibility, label and reason are
 * read live from the Users object on each access. Whenever Users reports sessionExpiredChanged,
 * recordChanged is re-emitted so QML reads all three again. dismiss clears the record held by
 * Users.
 */
#include "host/viewmodels/SessionExpiredController.h"

namespace veltra {

SessionExpiredController::SessionExpiredController(QObject* parent) : QObject(parent) {}

void SessionExpiredController::setUsers(Users* users) {
    if (m_users == users) return;
    // Cuts every connection from the previous Users to this object, so a replaced list no longer
    // raises recordChanged here.
    if (m_users) disconnect(m_users, nullptr, this, nullptr);
    m_users = users;
    if (m_users) connect(m_users, &Users::sessionExpiredChanged, this, &SessionExpiredController::recordChanged);
    Q_EMIT usersChanged();
    // Emitted as well, since visibility, label and reason all come from the new Users.
    Q_EMIT recordChanged();
}

bool SessionExpiredController::isVisible() const { return m_users && m_users->sessionExpired().has_value(); }

QString SessionExpiredController::member(std::string_view key) const {
    if (!isVisible()) return {};
    const json::value* v = m_users->sessionExpired()->if_contains(key);
    // A missing member or a non-string one reads as empty; for example {"reason": 401} gives "".
    return v && v->is_string() ? QString::fromStdString(std::string(v->get_string())) : QString();
}

QString SessionExpiredController::label() const { return member("label"); }
QString SessionExpiredController::reason() const { return member("reason"); }

void SessionExpiredController::dismiss() {
    if (m_users && isVisible()) m_users->setSessionExpired(std::nullopt);
}

}  // namespace veltra
