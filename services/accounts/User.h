#pragma once
// One account: one login to one server installation. It validates its login code,
// drives its session, loads after every login answer (user data, PIN, interface,
// features and server information, widget behaviours, additional data), reports its
// progress, and computes its connection status.
#include "core/Json.h"
#include "core/PCancelable.h"
#include "services/accounts/ConnectionStatus.h"
#include "services/accounts/LoginProgress.h"
#include "services/lifecycle/LoginLoader.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace veltra {

class Users;
class UserSession;
struct LoginCode;

class User : public QObject {
    Q_OBJECT
public:
    // config: the account record (qrCode, name, label, staticAddress, isFavorite, ...).
    User(Users& users, json::object config, QObject* parent = nullptr);
    ~User() override;

    const QString& id() const { return m_id; }
    const json::object& config() const { return m_config; }
    QString qrCode() const;
    QString label() const;
    QString name() const;
    bool isDemo() const;
    // Label, else name: how dialogs name the account.
    QString displayName() const;

    UserSession* session() const { return m_session; }
    bool isReady() const { return m_ready; }
    bool wasConnected() const { return m_wasConnected; }
    const LoginProgress& loginProgress() const { return m_progress; }
    bool hasLoginAttempt() const { return m_loginAttempt && m_loginAttempt->isPending(); }
    bool hasToken() const { return !m_token.empty(); }
    bool isAuthorized() const { return m_authorized; }
    bool isPendingAuth() const { return m_pendingAuth; }
    bool requirePassword() const { return m_requirePassword; }
    // The account waits for a correct PIN.
    bool demandsPin() const { return m_showPinModal; }
    int serverVersion() const { return m_serverVersion; }
    bool loadCompleted() const { return m_loadCompleted; }
    const json::object& serverFeatures() const;
    ConnectionStatus connectionStatus() const;

    // Logs in with qr (the stored code when empty). Resolves true once loaded, false
    // when cancelled; fails with the validation or login error.
    PCancelable<bool> login(const QString& qr = {}, bool restored = false);
    void logout(bool clearPassword = true, bool clearActive = true, bool endCall = true);
    // Cancels the login, logs out keeping the active account (and a live call), logs in.
    PCancelable<bool> resetAndRetryLogin();
    // Deep-merges partial into the config, then publishes user:change.
    void setConfig(const json::object& partial);
    // A PIN from the pad (nullopt only clears the attempt).
    void setUserPasswordCheck(const std::optional<QString>& pin);
    // The session was expired by the server for this device.
    void expireSession(const QString& reason);
    // The server expired this account's user.
    void expireUser();

    json::object toJSON() const;

Q_SIGNALS:
    void changed();
    void progressChanged();
    void readyChanged();
    void pinRequested();
    // The PIN was wrong: the pad shows "Invalid PIN!" and clears itself.
    void pinRejected(const QString& message);

private:
    void setProgress(int value, int next, const QString& step);
    void setReady(bool ready);
    void clearToken();
    void publish(std::string_view topic, json::object data);

    PCancelable<bool> loadOnline();
    PCancelable<bool> loadDemo(const LoginCode& code);
    void onLoginAnswer(const json::value& answer);
    void refuseLogin(std::exception_ptr error);
    void failLoading(std::uint64_t generation, std::exception_ptr error);
    void completeLogin();

    // The loading steps after an accepted login answer.
    bool applyUserData(const json::value& data);
    PCancelable<void> waitForPin();
    PCancelable<void> loadInterface(const LoginLoadContext& context);
    PCancelable<void> loadFeaturesAndServerInfo();
    PCancelable<void> loadBehaviors(const LoginLoadContext& context);
    PCancelable<void> loadAdditionalData(const LoginLoadContext& context);
    void finishLoading();
    LoginLoadContext loadContext(bool tokenChanged, bool interfaceChanged);
    LoginLoader* loader();

    Users& m_users;
    QString m_id;
    json::object m_config;
    UserSession* m_session = nullptr;
    std::shared_ptr<LoginLoader> m_loader;

    std::optional<PCancelable<bool>> m_loginAttempt;
    // The first load of the running login: settles at the end of the first loading.
    std::optional<PCancelable<bool>> m_pendingLoad;
    std::optional<PCancelable<void>> m_loadChain;
    std::uint64_t m_loadGeneration = 0;
    std::optional<PCancelable<void>> m_pinWait;
    std::optional<QString> m_pinAttempt;

    bool m_ready = false;
    bool m_wasConnected = false;
    LoginProgress m_progress;
    std::string m_token;
    bool m_authorized = false;
    bool m_pendingAuth = false;
    bool m_requirePassword = false;
    json::value m_passwordResponse;
    bool m_showPinModal = false;
    bool m_loadCompleted = false;
    int m_serverVersion = 0;
};

}  // namespace veltra
