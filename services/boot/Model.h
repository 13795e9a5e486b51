#pragma once
// The single application object: the event bus, the logger, the themes, the
// localizations, the local store, the settings, the application assets, the account list
// and the router, built in that order, and the start-up that restores the last session
// (with the saved theme, language and settings) and logs a remembered account in again.
//
// Members whose services the program does not have yet (application update,
// permissions, push client) are absent: their places in the order are marked below, and
// init reports each as not available.
#include "core/Json.h"
#include "core/PCancelable.h"
#include "core/events/EventBus.h"
#include "services/boot/ModelData.h"
#include "services/persistence/KeyValueStore.h"
#include "services/persistence/SecretStore.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace veltra {

class LocalStorage;
class AccountContent;
class Localizations;
class Logs;
class ModelAssets;
class ModelPersistence;
class ModelPersistenceSource;
class NotificationState;
class Router;
class Settings;
class Themes;
class User;
class Users;

struct ModelOptions {
    // --qr: a login code registered (and logged in) once the model is ready.
    QString qrCode;
    // The typed server address of that account (its only connection candidate).
    QString serverAddress;
    // --tmp: nothing restored, the session data kept only in memory.
    bool temporarySession = false;
    // The stores (nullptr: the SQLite file and the operating system's keychain).
    std::unique_ptr<KeyValueStore> persistentStore;
    std::unique_ptr<KeyValueStore> temporaryStore;
    std::unique_ptr<SecretStore> secretStore;
    // Install the logger as the application's (Log::setLogger); tests with several
    // models keep their own.
    bool installLogger = true;
    // Follow QCoreApplication::aboutToQuit with a flush of the saved state.
    bool flushOnQuit = true;
    // The user agent and screen, for model:init.
    QString userAgent = QStringLiteral("Veltra Control_veltra/1.25.2");
};

class Model : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
    Q_PROPERTY(bool failed READ isFailed NOTIFY readyChanged)
    Q_PROPERTY(int initProgress READ initProgressValue NOTIFY initProgressChanged)
    Q_PROPERTY(int initProgressNext READ initProgressNext NOTIFY initProgressChanged)
    Q_PROPERTY(bool temporarySession READ isTemporarySession CONSTANT)
    Q_PROPERTY(bool appFocused READ isAppFocused NOTIFY appFocusedChanged)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString deviceId READ deviceIdText NOTIFY deviceIdChanged)
    // The page that opens the account filter, the shared-PIN dialogs and the others
    // watch the signals below; these say where the window is.
public:
    explicit Model(ModelOptions options = {}, QObject* parent = nullptr);
    ~Model() override;

    // --- members, in the order the constructor builds them ---
    EventBus& events() { return m_events; }
    Logs& logs() { return *m_logs; }
    Themes& themes() { return *m_themes; }
    Localizations& localizations() { return *m_localizations; }
    LocalStorage& storage() { return *m_storage; }
    Settings& settings() { return *m_settings; }
    ModelAssets& assets() { return *m_assets; }
    Users& users() { return *m_users; }
    // notificationParser, appUpdate, appPermissions, firebase: not available yet.
    // The opened notifications' redirect and queue (hasClickedNotification).
    NotificationState& notificationState() { return *m_notificationState; }
    ModelPersistence& persistence() { return *m_persistence; }
    Router& router() { return *m_router; }
    const ModelData& data() const { return m_data; }
    // What an account has loaded (its live tree and data services); nullptr before its
    // first login.
    AccountContent* accountContent(const QString& userId) const;
    // The record of appSettings.json.
    json::object settingsRecord() const;

    const std::string& deviceId() const { return m_deviceId; }
    QString deviceIdText() const { return QString::fromStdString(m_deviceId); }
    static QString deviceName();
    static QString platform() { return QStringLiteral("desktop"); }

    // Start-up: the stores, restore, the remembered account's login, the writers.
    // Resolves once model:ready is published; fails (after model:error) when a stage
    // failed. Runs once; later calls return the first run.
    PCancelable<void> init();
    // The login of a restored account (resolved at once when there is none).
    PCancelable<void> restoreUserTask() const { return m_restoreUser; }

    bool isReady() const { return m_data.isReady; }
    bool isFailed() const { return m_failed; }
    int initProgressValue() const { return m_data.initProgress.value; }
    int initProgressNext() const { return m_data.initProgress.next; }
    bool isTemporarySession() const { return m_data.isTmpSession; }
    bool isAppFocused() const { return m_data.appFocused; }
    QString appVersion() const { return QString::fromStdString(m_data.appVersion); }

    // Writes every saved entry now (reason: "terminal" by default).
    void save(const std::string& reason = "terminal");
    // The model's record in app.json.
    json::object toJSON() const;
    // Diagnostic record for the log download.
    json::object getAppStatus() const;

    // --- window and shortcuts ---
    // Window visibility: device:pause / device:resume.
    Q_INVOKABLE void setWindowVisible(bool visible);
    // Ctrl+Alt+R: clears all stored data, then asks the host to reload (reloadRequested):
    // the host builds a new model and shows the login page.
    Q_INVOKABLE void reset();
    // Ctrl+Alt+S: outside the login page the active account's shared-PIN dialog, on the
    // login page "Insert shared PIN".
    Q_INVOKABLE void sharePin();
    // Ctrl+Alt+L: logs the active account out and goes to /login (replacing the entry).
    Q_INVOKABLE void logoutActiveUser();
    // Ctrl+F: on the login page, shows or hides the account filter.
    Q_INVOKABLE void toggleAccountFilter();
    // A server error answer as a toast: the answer's error, else its data, else
    // "Unknown error"; one toast per id.
    void showServerErrorMessage(const json::value& answer, const QString& title = {},
                                const QString& id = QStringLiteral("error"));

    // The page the redirect of an unknown path or the login page picks for the active
    // account ("/route/{default grid}", "/route", or "/login").
    QString defaultGridPath(User* user) const;

Q_SIGNALS:
    void readyChanged();
    void initProgressChanged();
    void appFocusedChanged();
    void deviceIdChanged();
    // Asks the host to reload the views after reset.
    void reloadRequested();
    void sharePinRequested();
    void insertSharedPinRequested();
    void accountFilterToggleRequested();
    // A toast for the toast area (at most 3 shown, 5,000 ms each).
    void toast(const QString& id, const QString& title, const QString& text);
    // An account's loaded content (tree, data, assets) was created.
    void accountContentCreated(const QString& userId);

private:
    void setInitProgress(int value, int next);
    PCancelable<void> runInit();
    PCancelable<User*> restoreSession();
    PCancelable<void> loginRestoredUser(User* user);
    void followSavedState();
    void fail(std::exception_ptr error);
    void applyRestoredConfigurations(const json::object& model, const json::object& settings);
    void followSettings();
    void registerLaunchCode();
    void installRedirects();
    void redirectUnknown(const QString& path);
    void followActiveUser();
    void onActiveUserChanged();
    // The active account's device profile (its interface's deviceType) and language.
    void followActiveProfile();

    ModelOptions m_options;
    ModelData m_data;
    EventBus m_events;
    std::unique_ptr<Logs> m_logs;
    std::unique_ptr<Themes> m_themes;
    std::unique_ptr<Localizations> m_localizations;
    std::unique_ptr<LocalStorage> m_storage;
    std::unique_ptr<SecretStore> m_secretStore;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<ModelAssets> m_assets;
    std::unique_ptr<Users> m_users;
    std::unique_ptr<NotificationState> m_notificationState;
    std::unique_ptr<ModelPersistenceSource> m_source;
    std::unique_ptr<ModelPersistence> m_persistence;
    std::unique_ptr<Router> m_router;
    std::map<QString, std::shared_ptr<AccountContent>> m_contents;
    json::object m_restoredModel;
    std::string m_deviceId;
    bool m_failed = false;
    std::optional<PCancelable<void>> m_init;
    PCancelable<void> m_restoreUser = PCancelable<void>::resolved();
    QMetaObject::Connection m_activeUserConnection;
};

}  // namespace veltra
