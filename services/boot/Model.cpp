/*
 * Builds and wires the application model. The constructor creates the logs, themes, localizations,
 * storage, secret store, settings, assets, account registry, notification state, persistence and
 * router. It also installs the loader factory, which gives each account an AccountContent kept in
 * m_contents by account id. init runs runInit once: it initialises the services, restores saved
 * data and accounts, logs the restored active account in without waiting, starts following saved
 * state, publishes readiness, and then registers the launch code. Routing follows the active
 * account, sending unknown paths and the route index to its default grid or to the login page.
 */
#include "services/boot/Model.h"

#include "assets/localization/Localizations.h"
#include "assets/manifest/ModelAssets.h"
#include "assets/settings/Settings.h"
#include "assets/themes/Themes.h"
#include "core/Clock.h"
#include "core/Config.h"
#include "core/DeepMerge.h"
#include "core/Errors.h"
#include "core/log/Logs.h"
#include "services/accounts/AccountErrors.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/boot/ModelPersistenceSource.h"
#include "services/boot/Router.h"
#include "services/login/AccountContent.h"
#include "services/login/AccountLoginLoader.h"
#include "services/notifications/NotificationState.h"
#include "services/persistence/KeychainSecretStore.h"
#include "services/persistence/LocalStorage.h"
#include "services/persistence/ModelPersistence.h"
#include "services/persistence/SessionRestore.h"
#include "services/persistence/StoreKeys.h"

#include <QDateTime>
#include <QPointer>
#include <QSysInfo>

namespace veltra {

namespace {

// The members this program does not have yet, in their places of the start-up.
constexpr const char* kAbsentAfterUsers[] = {"AppUpdate", "AppPermissions", "NotificationParser"};

void reportAbsent(const char* className) {
    // Each absent service is logged as init:<name> with available false.
    Log::info(std::string("init:") + className, json::object{{"available", false}});
}

const json::object* objectAt(const json::object& record, std::string_view key) {
    // Returns null when the key is missing or its value is not an object.
    const json::value* v = record.if_contains(key);
    return v && v->is_object() ? &v->get_object() : nullptr;
}

// The {config} record a service saved under its class name in app.json.
const json::object* savedConfig(const json::object& model, std::string_view className) {
    // Reads model[className].config; returns null when either level is missing or is not an
    // object.
    const json::object* saved = objectAt(model, className);
    return saved ? objectAt(*saved, "config") : nullptr;
}

std::optional<std::string> settingText(const Settings& settings, std::string_view key) {
    const json::value v = settings.getSetting(key);
    // A non-string or empty setting gives nullopt, so the caller clears the value instead of
    // setting "".
    if (!v.is_string() || v.get_string().empty()) return std::nullopt;
    return std::string(asView(v.get_string()));
}

// Order of choice: for a non-object answer, the string itself, else "Unknown error". For an
// object: a non-empty error string; then a non-empty error array joined by ", " with non-strings
// serialized (["a", 3] gives "a, 3"); then data as a string or serialized; then "Unknown error".
// An empty error string falls through to data.
std::string errorText(const json::value& answer) {
    const json::object* record = answer.if_object();
    if (!record) return answer.is_string() ? std::string(asView(answer.get_string())) : std::string("Unknown error");
    if (const json::value* error = record->if_contains("error")) {
        if (error->is_string() && !error->get_string().empty()) return std::string(asView(error->get_string()));
        if (error->is_array() && !error->get_array().empty()) {
            std::string joined;
            for (const json::value& part : error->get_array())
                joined += (joined.empty() ? "" : ", ") + (part.is_string() ? std::string(asView(part.get_string()))
                                                                          : json::serialize(part));
            return joined;
        }
    }
    if (const json::value* data = record->if_contains("data"); data && !data->is_null())
        return data->is_string() ? std::string(asView(data->get_string())) : json::serialize(*data);
    return "Unknown error";
}

}  // namespace

// The services are built in order of use. Themes, localizations and settings take the event bus,
// storage takes the stores moved out of the options, and Users gets the generated device id and
// the device name.
Model::Model(ModelOptions options, QObject* parent) : QObject(parent), m_options(std::move(options)) {
    m_data.bootTimestamp = QDateTime::currentMSecsSinceEpoch();
    m_data.isTmpSession = m_options.temporarySession;
    // events: m_events, constructed with the model.
    m_logs = std::make_unique<Logs>();
    // The global logger is installed only on request, and the destructor removes it only if it is
    // still this one.
    if (m_options.installLogger) Log::setLogger(m_logs.get());
    m_themes = std::make_unique<Themes>(&m_events);
    m_localizations = std::make_unique<Localizations>(&m_events);
    m_storage = std::make_unique<LocalStorage>(std::move(m_options.persistentStore), std::move(m_options.temporaryStore));
    // Without a given secret store, the keychain store is used.
    m_secretStore = m_options.secretStore ? std::move(m_options.secretStore) : std::make_unique<KeychainSecretStore>();
    m_settings = std::make_unique<Settings>(&m_events);
    m_assets = std::make_unique<ModelAssets>(m_data.appVersion);
    // A generated id; restoreSession replaces it with the restored one.
    m_deviceId = makeDeviceId();
    m_users = std::make_unique<Users>(m_events, DeviceIdentity{m_deviceId, deviceName().toStdString()});
    // notificationParser, appUpdate, appPermissions, firebase: not available yet.
    m_notificationState = std::make_unique<NotificationState>();
    m_notificationState->setAppFocused(m_data.appFocused);
    m_source = std::make_unique<ModelPersistenceSource>(*this);
    m_persistence = std::make_unique<ModelPersistence>(*m_storage, *m_secretStore, *m_source);
    m_router = std::make_unique<Router>();
    connect(m_themes.get(), &Themes::changed, this, [this] {
        // A theme change is pushed to every account's interface tree.
        for (const auto& [id, content] : m_contents) content->ui().setTheme(m_themes->activeConfig());
    });

    // Called through Users::makeLoginLoader. It dereferences user.session(), so the account must
    // already have a session. A second call for the same id replaces that account's content.
    m_users->setLoginLoaderFactory([this](User& user) -> std::shared_ptr<LoginLoader> {
        auto content = std::make_shared<AccountContent>(*user.session());
        const QString id = user.id();
        m_contents[id] = content;
        // The tree reads the theme's defaults and flags (openFirstAmbient, showHiddenWidgets).
        content->ui().setTheme(m_themes->activeConfig());
        // The content gets the bus, an asset check against the model assets and active theme, and
        // a reader for the account's saved asset record under its own store key.
        content->setAssetsEnvironment(
            &m_events, [this](std::string_view key) { return m_assets->hasAsset(key, m_themes.get()); },
            [this, key = StoreKeys::userAssets(id.toStdString())] {
                return m_storage->readRecord(key, "user:login:restore:assets:error");
            });
        // Before the account's session goes (QObject children are deleted after this).
        connect(&user, &QObject::destroyed, this, [this, id] { m_contents.erase(id); });
        // A new document of the active account may bring another device profile.
        connect(&content->ui(), &UserInterface::treesChanged, this, [this, id] {
            // Only tree changes of the active account refresh the device profile and locale.
            if (User* active = m_users->activeUser(); active && active->id() == id) followActiveProfile();
        });
        Q_EMIT accountContentCreated(id);
        // The loader shares the content, the bus, storage and the persisted secret records.
        return makeAccountLoginLoader(content, &m_events, *m_storage, m_persistence->secretRecords());
    });
    // Account toasts always use the "Error!" title.
    connect(m_users.get(), &Users::errorToast, this,
            [this](const QString& id, const QString& text) { Q_EMIT toast(id, QStringLiteral("Error!"), text); });
    connect(m_router.get(), &Router::routeChanged, this, [this](const QString& path) {
        // Retained, so a later subscriber gets the current route; logged at TRACE level.
        m_events.publishRetained("tracking:route", json::object{{"path", path.toStdString()}},
                                 PublishOptions{{}, LogLvl::TRACE, {}});
    });
    // An account's asset downloads stop when it logs out.
    m_events.subscribe("user:logout", [this](const json::value& data) {
        // Payloads without a string id are ignored, as is an id without content.
        const json::object* record = data.if_object();
        const json::value* id = record ? record->if_contains("id") : nullptr;
        if (!id || !id->is_string()) return;
        if (AccountContent* content = accountContent(QString::fromUtf8(id->get_string().data(), id->get_string().size())))
            content->stopAssetDownloads();
    });
    // Redirects, the active-account follower and the settings follower are set up last, once every
    // service they read exists.
    installRedirects();
    followActiveUser();
    followSettings();
}

Model::~Model() {
    // Nothing the accounts report while they go down reaches a half-destroyed model.
    m_users->disconnect(this);
    // The active account's readyChanged connection goes too, so its redirect cannot run during
    // teardown.
    disconnect(m_activeUserConnection);
    // The accounts (and their sessions) before the store their writers use.
    m_persistence.reset();
    m_users.reset();
    // Each account's destroyed handler erases its own entry while the users go down; the clear
    // drops any entries that remain.
    m_contents.clear();
    // The logger is unset only if it is still this model's.
    if (m_options.installLogger && Log::logger() == m_logs.get()) Log::setLogger(nullptr);
}

AccountContent* Model::accountContent(const QString& userId) const {
    const auto it = m_contents.find(userId);
    return it == m_contents.end() ? nullptr : it->second.get();
}

QString Model::deviceName() {
    QString device = QSysInfo::prettyProductName();
    // An empty name or "unknown" becomes "Unknown device"; " Qt" is always appended.
    if (device.isEmpty() || device == QLatin1String("unknown")) device = QStringLiteral("Unknown device");
    return device + QStringLiteral(" Qt");
}

// --- start-up ---------------------------------------------------------------------------------

PCancelable<void> Model::init() {
    // Memoized: every call returns the same task, including a failed one, so start-up never runs
    // twice.
    if (!m_init) m_init = runInit();
    return *m_init;
}

void Model::setInitProgress(int value, int next) {
    m_data.initProgress = {value, next};
    Q_EMIT initProgressChanged();
}

PCancelable<void> Model::runInit() {
    // Progress runs 0→25 while the model starts, 25→75 while it restores, and ends at 100.
    m_data.initTimestamp = static_cast<double>(clock().nowMs());
    m_events.publishRetained("model:init",
                             json::object{{"mode", m_data.appMode},
                                          {"version", m_data.appVersion},
                                          {"oem", m_data.appOEM},
                                          {"platforms", json::array{"desktop"}},
                                          {"userAgent", m_options.userAgent.toStdString()},
                                          {"bootTime", m_data.bootTimestamp}});
    setInitProgress(0, 25);
    reportAbsent("Firebase");

    PCancelable<void> done;
    try {
        m_logs->init();
        m_storage->setTemporarySession(m_data.isTmpSession);
        // An unavailable storage throws into the catch below, which skips the remaining steps.
        if (!m_storage->init()) throw BasicError("Local storage is not available");
        m_assets->init();
        // Themes report init:Themes when they are built; the others start here.
        Log::trace("init:Localizations", json::object{{"locale", m_localizations->currentLocale()}});
        m_settings->init();
        for (const char* name : kAbsentAfterUsers) reportAbsent(name);
        m_data.loadTimestamp = static_cast<double>(clock().nowMs());
        m_events.publishRetained("model:loading", json::object{{"time", m_data.loadTimestamp}});
        setInitProgress(25, 75);
    } catch (...) {
        // fail publishes model:error before the rejection is returned.
        fail(std::current_exception());
        return PCancelable<void>::rejected(std::current_exception());
    }

    // A guard, because the restore settles asynchronously and the model may be gone by then.
    QPointer<Model> self(this);
    restoreSession()
        .then([self](User* user) {
            if (!self) return;
            if (self->m_logs->hasBootBuffer()) self->m_logs->releaseBootLogs();
            // Push subscriptions follow once the push client exists.
            if (user) {
                self->m_events.publish("model:restore:user", json::object{{"id", user->id().toStdString()}});
                // The restored login runs in the background and is kept in m_restoreUser;
                // readiness is published without waiting for it.
                self->m_restoreUser = self->loginRestoredUser(user);
            } else {
                self->m_events.publish("model:restore:user:skip");
            }
            // Saved-state following starts only after restored data and accounts are in place.
            self->followSavedState();
            self->setInitProgress(100, 100);
            self->m_data.isReady = true;
            self->m_data.readyTimestamp = static_cast<double>(clock().nowMs());
            Q_EMIT self->readyChanged();
            self->m_events.publishRetained("model:ready", json::object{{"time", self->m_data.readyTimestamp}});
        })
        .onSettled([self, done](const PCancelable<void>& result) {
            if (result.isRejected()) {
                if (self) self->fail(result.error());
                done.reject(result.error());
                return;
            }
            if (self) self->registerLaunchCode();
            done.resolve();
        });
    return done;
}

PCancelable<User*> Model::restoreSession() {
    RestoreOptions options;
    options.restoreLastAppSession = CONFIG.boolean("restoreLastAppSession");
    options.temporarySession = m_data.isTmpSession;
    options.loginCodeGiven = !m_options.qrCode.isEmpty();
    QPointer<Model> self(this);
    // restoreData logs its own steps; the bus only delivers them.
    m_events.hub().emit(m_data.isTmpSession ? "model:restore:skip:tmp" : "model:restore:read", nullptr);
    return restoreData(*m_storage, m_persistence->secretRecords(), options).then([self](const RestoredSession& r) -> User* {
        if (!self) return nullptr;
        if (r.empty) self->m_events.hub().emit("model:restore:empty", nullptr);
        // The restored device id replaces the generated one, and Users receives it so sessions
        // made from now on use it.
        self->m_deviceId = r.deviceId;
        DeviceIdentity device = self->m_users->device();
        device.deviceId = r.deviceId;
        self->m_users->setDevice(device);
        Q_EMIT self->deviceIdChanged();
        // The restored record is kept whole; toJSON starts from it, so sections this model does
        // not write are saved back unchanged.
        self->m_restoredModel = r.model;
        self->applyRestoredConfigurations(r.model, r.settings);
        // Each account that fails to restore raises a toast with the "Failed to restore user!"
        // text.
        return registerRestoredUsers(*self->m_users, r, [self](const QString& title) {
            if (self) Q_EMIT self->toast(QStringLiteral("restore"), title, QStringLiteral("Failed to restore user!"));
        });
    });
}

// Logs in with the stored code and restored set. True publishes complete and saves. False or a
// cancellation publishes canceled. A PendingAuthorizationError becomes the overlay error and logs
// out, keeping the password and active account. Any other error is published and fully logs out.
// out always resolves, never rejects.
PCancelable<void> Model::loginRestoredUser(User* user) {
    m_users->setActiveUserNode(user);
    QPointer<Model> self(this);
    QPointer<User> account(user);
    const std::string id = user->id().toStdString();
    PCancelable<void> out;
    user->login({}, true).onSettled([self, account, id, out](const PCancelable<bool>& result) {
        // When the model is gone, out still resolves and nothing else runs.
        if (!self) {
            out.resolve();
            return;
        }
        if (result.isResolved() && result.value()) {
            self->m_events.publish("model:restore:user:complete", json::object{{"id", id}});
            self->save();
        } else if (result.isResolved() || isCancelError(result.error())) {
            self->m_events.publish("model:restore:user:canceled", json::object{{"id", id}});
        } else if (result.isRejected()) {
            bool pending = false;
            try {
                std::rethrow_exception(result.error());
            } catch (const PendingAuthorizationError&) {
                pending = true;
            } catch (...) {
            }
            if (pending) {
                // The overlay shows "Pending authorization"; the account stays active.
                self->m_users->setCurrentConnectionError(result.error());
                // logout(false, false) keeps the stored password and the active account; endCall
                // keeps its default.
                if (account) account->logout(false, false);
            } else {
                self->m_events.publish("model:restore:user:error",
                                       json::object{{"id", id}, {"error", errorToJSON(result.error())}},
                                       PublishOptions{{}, LogLvl::ERROR, {}});
                if (account) account->logout();
            }
        }
        out.resolve();
    });
    return out;
}

void Model::applyRestoredConfigurations(const json::object& model, const json::object& settings) {
    // Settings use the settings record's config. Logs, themes and localizations use their sections
    // of the model record, and themes take theirs serialized.
    if (const json::object* config = objectAt(settings, "config")) m_settings->setConfig(*config);
    if (const json::object* config = savedConfig(model, "Logs")) m_logs->setConfig(*config);
    if (const json::object* config = savedConfig(model, "Themes")) m_themes->restore(json::serialize(*config));
    if (const json::object* config = savedConfig(model, "Localizations")) m_localizations->setConfig(*config);
    // The saved user font (its file's content is part of the settings).
    m_settings->applySavedFont();
    // The model assets keep no configuration of their own: theirs is written back as read.
}

void Model::followSettings() {
    const auto apply = [this](const QString& key) {
        // An empty key stands for every setting; nullopt clears the user's text direction.
        if (key.isEmpty() || key == QLatin1String("textDirection"))
            m_localizations->setUserTextDirection(settingText(*m_settings, "textDirection"));
    };
    connect(m_settings.get(), &Settings::settingChanged, this, apply);
    connect(m_settings.get(), &Settings::fontFamilyChanged, this, [this](const QString& family) {
        // An empty family clears the theme's font override.
        m_themes->setFontFamily(family.isEmpty() ? std::nullopt : std::optional(family.toStdString()));
    });
}

void Model::followSavedState() {
    m_persistence->followTopics(m_events);
    // Flushing on application quit is optional.
    if (m_options.flushOnQuit) m_persistence->flushOnApplicationQuit();
    // Queued push notifications are handed over on device:resume once the push client
    // exists.
}

void Model::fail(std::exception_ptr error) {
    // Boot logs are released, the model becomes not ready and failed, and model:error stays
    // retained at ERROR level.
    if (m_logs->hasBootBuffer()) m_logs->releaseBootLogs();
    m_data.isReady = false;
    m_failed = true;
    Q_EMIT readyChanged();
    m_events.publishRetained("model:error", json::object{{"error", errorToJSON(error)}, {"time", clock().nowMs()}},
                             PublishOptions{{}, LogLvl::ERROR, {}});
}

void Model::registerLaunchCode() {
    // Runs only with a launch code. The code is trimmed, and the server address is added as
    // staticAddress when given.
    if (m_options.qrCode.isEmpty()) return;
    json::object record{{"qrCode", m_options.qrCode.trimmed().toStdString()}};
    if (!m_options.serverAddress.isEmpty()) record["staticAddress"] = m_options.serverAddress.toStdString();
    // The account is made active and logged in; failures are only logged here.
    m_users->registerUser(record, true).catchError([](std::exception_ptr error) {
        // A refused code changes nothing; the overlay shows login failures.
        Log::warn("model:qr:register:error", errorToJSON(error));
    });
}

// --- saved state ------------------------------------------------------------------------------

void Model::save(const std::string& reason) { m_persistence->save(reason); }

json::object Model::settingsRecord() const { return m_settings->toJSON(); }

json::object Model::toJSON() const {
    // Logs, Themes, Localizations and app fields overwrite their sections. activeUserId is merged
    // into Users.config, keeping its other keys, and is null when no account is active.
    json::object record = m_restoredModel;
    record["deviceId"] = m_deviceId;
    record["Logs"] = m_logs->toJSON();
    record["Themes"] = m_themes->toJSON();
    record["Localizations"] = m_localizations->toJSON();
    record["appMode"] = m_data.appMode;
    record["appVersion"] = m_data.appVersion;
    record["appOEM"] = m_data.appOEM;
    const auto& active = m_users->activeUserId();
    json::object usersRecord;
    if (const json::value* saved = record.if_contains("Users"); saved && saved->is_object()) usersRecord = saved->get_object();
    json::object config;
    if (const json::value* saved = usersRecord.if_contains("config"); saved && saved->is_object()) config = saved->get_object();
    config["activeUserId"] = active ? json::value(active->toStdString()) : json::value(nullptr);
    usersRecord["config"] = std::move(config);
    record["Users"] = std::move(usersRecord);
    return record;
}

json::object Model::getAppStatus() const {
    json::object status = m_data.toJSON();
    status["deviceId"] = m_deviceId;
    status["deviceName"] = deviceName().toStdString();
    status["platform"] = platform().toStdString();
    // users is the number of accounts in the list.
    status["users"] = m_users->list().size();
    const auto& active = m_users->activeUserId();
    status["activeUserId"] = active ? json::value(active->toStdString()) : json::value(nullptr);
    status["path"] = m_router->path().toStdString();
    return status;
}

// --- window and shortcuts ---------------------------------------------------------------------

void Model::setWindowVisible(bool visible) {
    // An unchanged visibility publishes nothing; a change publishes device:resume or device:pause.
    if (visible == m_data.appFocused) return;
    m_data.appFocused = visible;
    m_notificationState->setAppFocused(visible);
    Q_EMIT appFocusedChanged();
    // The screen saver follows once settings exist.
    m_events.publish(visible ? "device:resume" : "device:pause", json::object{{"time", clock().nowMs()}});
}

void Model::reset() {
    // model:reset goes out before the saved state is reset, then the window is asked to reload.
    m_events.publish("model:reset");
    m_persistence->reset();
    Q_EMIT reloadRequested();
}

void Model::sharePin() {
    // On the login page the shared PIN is inserted; elsewhere it is shared only with an active
    // account.
    if (m_router->match().kind == RouteKind::Login) {
        Q_EMIT insertSharedPinRequested();
        return;
    }
    if (m_users->activeUser()) Q_EMIT sharePinRequested();
}

void Model::logoutActiveUser() {
    // Logs out first, then replaces the route with the login page.
    if (User* user = m_users->activeUser()) user->logout();
    m_router->replace(RoutesUri::login);
}

void Model::toggleAccountFilter() {
    if (m_router->match().kind == RouteKind::Login) Q_EMIT accountFilterToggleRequested();
}

void Model::showServerErrorMessage(const json::value& answer, const QString& title, const QString& id) {
    // An empty id becomes "error" and an empty title becomes "Error!".
    Q_EMIT toast(id.isEmpty() ? QStringLiteral("error") : id, title.isEmpty() ? QStringLiteral("Error!") : title,
                 QString::fromStdString(errorText(answer)));
}

// --- routes -----------------------------------------------------------------------------------

QString Model::defaultGridPath(User* user) const {
    // No account gives the route index; an account without content gives the grid path with an
    // empty id.
    if (!user) return RoutesUri::route;
    AccountContent* content = accountContent(user->id());
    if (!content) return gridPath({});
    std::string id = content->ui().defaultGridId();
    // The home root opens its first room when the theme asks for it (none when protected).
    if (id == CONFIG.string("homeRootId"))
        if (std::string first = content->ui().firstAmbientGridId(); !first.empty()) id = std::move(first);
    return gridPath(QString::fromStdString(id));
}

// Unknown paths go to redirectUnknown. The route index, without an overlay and with a ready active
// account, is replaced by its default grid; comparing with the current path avoids replacing it
// again.
void Model::installRedirects() {
    m_router->setRedirect([this](Router&, const QString& path) { redirectUnknown(path); });
    connect(m_router.get(), &Router::pathChanged, this, [this] {
        // The application pages' index shows the home root's grid.
        User* user = m_users->activeUser();
        if (m_router->match().kind == RouteKind::Route && m_router->overlay().isEmpty() && user && user->isReady()) {
            const QString target = defaultGridPath(user);
            if (target != m_router->path()) m_router->replace(target);
        }
    });
}

// A ready account goes to its default grid. An account that is not ready goes to the login page,
// and is logged out first if it has neither a running attempt nor authorization. With no account,
// a ready model goes to login; otherwise a one-shot waiter retries once the model is ready.
void Model::redirectUnknown(const QString&) {
    User* user = m_users->activeUser();
    if (user) {
        if (user->isReady()) return m_router->replace(defaultGridPath(user));
        // The login page covers a running attempt with the loading overlay and moves
        // on once the account is ready; an account without one is logged out.
        if (!user->hasLoginAttempt() && !user->isAuthorized()) user->logout();
        return m_router->replace(RoutesUri::login);
    }
    if (m_data.isReady) return m_router->replace(RoutesUri::login);
    QPointer<Model> self(this);
    // The waiter is a child of the model, and its connection ends when it is deleted. Each call
    // made before readiness adds its own waiter.
    auto* waiter = new QObject(this);
    connect(this, &Model::readyChanged, waiter, [self, waiter] {
        if (!self || !self->m_data.isReady) return;
        waiter->deleteLater();
        // The retry runs only if the path is still unknown when the model becomes ready.
        if (self->m_router->match().kind == RouteKind::Unknown) self->redirectUnknown(self->m_router->path());
    });
}

void Model::followActiveUser() {
    connect(m_users.get(), &Users::activeUserChanged, this, &Model::onActiveUserChanged);
}

void Model::followActiveProfile() {
    User* user = m_users->activeUser();
    AccountContent* content = user ? accountContent(user->id()) : nullptr;
    std::optional<std::string> deviceType;
    if (content)
        if (const json::value* type = content->ui().config().if_contains("deviceType"); type && type->is_string())
            deviceType = std::string(asView(type->get_string()));
    // Without an active account or a string deviceType, the theme's device type is cleared.
    m_themes->setDeviceType(deviceType);
    std::optional<std::string> locale;
    if (user)
        if (const json::value* configured = user->config().if_contains("locale"); configured && configured->is_string())
            locale = std::string(asView(configured->get_string()));
    // The locale comes from the account record; with none, the user locale is cleared.
    m_localizations->setUserLocale(locale);
}

void Model::onActiveUserChanged() {
    // Only one readyChanged connection exists at a time; each change of active account replaces
    // it.
    disconnect(m_activeUserConnection);
    followActiveProfile();
    User* user = m_users->activeUser();
    if (!user) return;
    m_activeUserConnection = connect(user, &User::readyChanged, this, [this, user] {
        // The login page moves on once its active account is ready.
        if (!user->isReady() || m_users->activeUser() != user) return;
        const RouteKind kind = m_router->match().kind;
        // Only the login page, an unknown path or the route index moves to the default grid; any
        // other route stays.
        if (kind == RouteKind::Login || kind == RouteKind::Unknown || kind == RouteKind::Route)
            m_router->replace(defaultGridPath(user));
    });
}

}  // namespace veltra
