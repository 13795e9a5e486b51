/*
 * Backs the edit-user form. reload() copies the chosen user's label, favourite flag and static
 * address, plus the debug-log setting, into editable fields; save() writes them back as one
 * partial config. The user is looked up again from Users by id on every call. Log download goes
 * through an owned DialogSaveRoute whose signals are forwarded for the view's file dialog.
 */
#include "host/viewmodels/EditUserController.h"

#include "core/LoginCode.h"
#include "core/log/Log.h"
#include "core/log/Logs.h"
#include "host/viewmodels/LoginPageController.h"
#include "services/accounts/User.h"
#include "services/lifecycle/UserSession.h"

#include <QDir>
#include <QStandardPaths>

namespace veltra {

namespace {

// Missing or non-string members read as empty; flag likewise reads missing or non-boolean members
// as false.
QString text(const json::object& o, std::string_view key) {
    const json::value* v = o.if_contains(key);
    return v && v->is_string() ? QString::fromStdString(std::string(v->get_string())) : QString();
}

bool flag(const json::object& o, std::string_view key) {
    const json::value* v = o.if_contains(key);
    return v && v->is_bool() && v->get_bool();
}

}  // namespace

EditUserController::EditUserController(QObject* parent) : QObject(parent) {
    connect(&m_logRoute, &DialogSaveRoute::waitingChanged, this, &EditUserController::logSaveChanged);
    connect(&m_logRoute, &DialogSaveRoute::saveRequested, this, &EditUserController::logSaveRequested);
}

void EditUserController::setModel(Model* model) {
    if (m_model == model) return;
    m_model = model;
    m_logs = model ? &model->logs() : nullptr;
    // setModel also points m_logs at the model's logger, replacing one given by setLogs, and the
    // verbose field restarts from that logger's config.
    m_verboseLogs = m_logs && m_logs->config().enableDebugLogs;
    Q_EMIT modelChanged();
    Q_EMIT fieldsChanged();
}

void EditUserController::setLogs(Logs* logs) {
    if (m_logs == logs) return;
    m_logs = logs;
    m_verboseLogs = m_logs && m_logs->config().enableDebugLogs;
    Q_EMIT modelChanged();
    Q_EMIT fieldsChanged();
}

QUrl EditUserController::logFileUrl() const {
    if (!m_logRoute.isWaiting()) return {};
    // Joins the route's suggested name with the documents folder, or the home folder when the
    // platform reports none; the URL is empty when nothing waits.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    return QUrl::fromLocalFile(QDir(folder).filePath(m_logRoute.suggestedName()));
}

void EditUserController::downloadLogs() {
    if (!m_logs) return;
    // The route is this controller's own; the logger keeps no reference to it after
    // the save settles.
    m_logs->downloadLogFiles(std::shared_ptr<LogSaveRoute>(std::shared_ptr<void>(), &m_logRoute));
}

bool EditUserController::saveLogFile(const QUrl& url) {
    const bool saved = m_logRoute.saveTo(url);
    // Emitted after every attempt, failed ones too, so the view refreshes the waiting state and
    // the error.
    Q_EMIT logSaveChanged();
    return saved;
}

void EditUserController::cancelLogSave() { m_logRoute.cancel(); }

void EditUserController::setUsers(Users* users) {
    if (m_users == users) return;
    m_users = users;
    reload();
    Q_EMIT usersChanged();
}

void EditUserController::setUserId(const QString& id) {
    if (m_userId == id) return;
    m_userId = id;
    reload();
    Q_EMIT userIdChanged();
}

User* EditUserController::user() const { return m_users ? m_users->getUserNode(m_userId) : nullptr; }

void EditUserController::reload() {
    const User* u = user();
    m_label = u ? u->label() : QString();
    m_favorite = u && flag(u->config(), "isFavorite");
    m_staticAddress = u ? text(u->config(), "staticAddress") : QString();
    m_verboseLogs = m_logs && m_logs->config().enableDebugLogs;
    // A code typed for the previous user is dropped, along with any error.
    m_newCode.clear();
    setError({});
    Q_EMIT fieldsChanged();
}

bool EditUserController::hasCode() const {
    const User* u = user();
    return u && !u->qrCode().isEmpty();
}

bool EditUserController::shareable() const {
    const User* u = user();
    return u && !u->qrCode().isEmpty() && !flag(u->config(), "hideShareAccount");
}

QString EditUserController::shareCode() const { return shareable() ? user()->qrCode() : QString(); }

QString EditUserController::shareFileName() const {
    const User* u = user();
    // Prefers the edited label over the user's name; only a truly empty label falls back, so a
    // label of spaces is used as it is.
    const QString who = m_label.isEmpty() ? (u ? u->name() : QString()) : m_label;
    return QStringLiteral("Veltra Control_1.25.2_") + who;
}

void EditUserController::setError(const QString& error) {
    if (m_error == error) return;
    m_error = error;
    Q_EMIT errorChanged();
}

void EditUserController::applyVerboseLogs() {
    // Neither the config nor the event changes when the wanted setting already matches.
    if (!m_logs || m_logs->config().enableDebugLogs == m_verboseLogs) return;
    m_logs->setConfig(json::object{{"enableDebugLogs", m_verboseLogs}});
    // The saved state follows this event (app.json, appSettings.json).
    if (m_model) m_model->events().publish("logs:config:update", m_logs->toJSON(), PublishOptions{{}, LogLvl::DEBUG, {}});
}

bool EditUserController::save() {
    User* u = user();
    if (!u) return false;
    // A blank static address is sent as null rather than as an empty string.
    json::object partial{{"label", m_label.trimmed().toStdString()},
                         {"isFavorite", m_favorite},
                         {"staticAddress", m_staticAddress.trimmed().isEmpty()
                                               ? json::value(nullptr)
                                               : json::value(m_staticAddress.trimmed().toStdString())}};
    // A new code is taken only for a user without one. If LoginCode::parse throws, the save stops
    // with the error text and nothing is written.
    if (!hasCode() && !m_newCode.trimmed().isEmpty()) {
        try {
            LoginCode::parse(m_newCode.trimmed().toStdString());
        } catch (...) {
            setError(LoginPageController::qrErrorText(std::current_exception()));
            return false;
        }
        partial["qrCode"] = m_newCode.trimmed().toStdString();
    }
    setError({});
    // The log setting is applied only after the code has passed, and before the user's config is
    // written.
    applyVerboseLogs();
    u->setConfig(partial);
    // When the session has tried to connect, the user is logged out and logged in again so the
    // session reconnects with the saved config.
    if (u->session() && u->session()->hasConnectionAttempt()) {
        u->logout(false, false, true);
        u->login();
    }
    Q_EMIT fieldsChanged();
    return true;
}

}  // namespace veltra
