/*
 * Represents one account: its stored config JSON, the UserSession it owns, and the login that
 * turns a QR code into a loaded interface. login parses the code, resets the state and takes one
 * of two paths. The demo path reads a packaged document and hands it to the LoginLoader. The
 * online path connects the session and waits for onLoginAnswer, which runs a cancelable chain:
 * user data, PIN, interface, features and server info, behaviors, additional data, then finish.
 * That chain settles the promise loadOnline returned. m_loadGeneration is bumped by each answer,
 * cancel and logout, so callbacks from an older chain find themselves stale and stop.
 */
#include "services/accounts/User.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/DeepMerge.h"
#include "core/LoginCode.h"
#include "core/Ulid.h"
#include "core/log/Log.h"
#include "model/ui/InterfaceDocument.h"
#include "services/accounts/AccountErrors.h"
#include "services/accounts/DemoProject.h"
#include "services/accounts/Users.h"
#include "services/lifecycle/UserSession.h"
#include "session/protocol/Commands.h"

#include <QPointer>

namespace veltra {

namespace {

std::string str(const QString& s) { return s.toStdString(); }

// Returns the fallback when the object is null or the value is missing or not a JSON bool, so a
// string such as "true" reads as false.
bool boolMember(const json::object* o, std::string_view key, bool fallback = false) {
    const json::value* v = o ? o->if_contains(key) : nullptr;
    return v && v->is_bool() ? v->get_bool() : fallback;
}

// A value that is not a string, such as a numeric id, reads as an empty QString.
QString textMember(const json::object& o, std::string_view key) {
    const json::value* v = o.if_contains(key);
    return v && v->is_string() ? QString::fromUtf8(v->get_string().data(), static_cast<int>(v->get_string().size()))
                               : QString();
}

// voskFooterContent is JSON text, sometimes JSON text inside JSON text.
json::value parseFooter(const json::value& content) {
    json::value parsed = content;
    // At most two levels of string-wrapped JSON are unwrapped. For example, a string holding a
    // string holding an object parses twice into the object. A third layer is returned as a
    // string. Bad text throws from json::parse, and applyUserData catches it.
    for (int depth = 0; depth < 2 && parsed.is_string(); ++depth) parsed = json::parse(parsed.get_string());
    return parsed;
}

constexpr std::string_view kDemoCodeType = "demo";
constexpr const char* kDemoBuildFailed = "Failed to create demo user interface!";

// Turns a stale generation into a CancelError, so the chain rejects as a cancellation, which
// failLoading then ignores.
void throwIfStale(bool stale) {
    if (stale) throw CancelError(kCancelMessage);
}

}  // namespace

// Fills in defaults only for missing keys. The id comes from the config if present, otherwise from
// the QR code, otherwise from a fresh ULID. It is written back, so toJSON always carries an id.
User::User(Users& users, json::object config, QObject* parent)
    : QObject(parent), m_users(users), m_config(std::move(config)), m_session(new UserSession(users.device(), this)) {
    if (!m_config.contains("name")) m_config["name"] = "admin";
    if (!m_config.contains("createTimestamp")) m_config["createTimestamp"] = clock().nowMs();
    if (!m_config.contains("userAgent")) m_config["userAgent"] = users.device().userAgent;
    const QString qr = qrCode();
    m_id = textMember(m_config, "id");
    if (m_id.isEmpty()) m_id = qr.isEmpty() ? QString::fromStdString(ulid()) : qr;
    m_config["id"] = str(m_id);

    // The session learns from Users whether any account is active. This only checks for a non-null
    // active user, not that it is this one.
    m_session->setAccountActiveCheck([this] { return m_users.activeUser() != nullptr; });
    QObject::connect(m_session, &UserSession::loginAnswered, this, [this](const json::value& a) { onLoginAnswer(a); });
    // A disconnect clears readiness only; the token and config stay.
    QObject::connect(m_session, &UserSession::disconnected, this, [this] { setReady(false); });
    // A login nobody answered becomes a SessionConnectError on Users, with the session's text as
    // detail. Any pending load is left alone.
    QObject::connect(m_session, &UserSession::loginUnanswered, this, [this](const QString& error) {
        m_users.setCurrentConnectionError(
            std::make_exception_ptr(SessionConnectError(BasicError::withDetail("No answer to login", str(error)))));
    });
    QObject::connect(m_session, &UserSession::sessionExpired, this, [this](const QString& r) { expireSession(r); });
    QObject::connect(m_session, &UserSession::userExpired, this,
                     [this](const QString& name) { m_users.userExpiredByServer(*this, name); });
    QObject::connect(m_session, &UserSession::errorToast, &m_users, &Users::showErrorToast);
    // One subscription per account.
    m_users.bus().subscribe("device:resume", [this](const json::value&) { m_session->probeResumedConnection(); },
                            "session:" + str(m_id));
}

// Unsubscribes with the same "session:" tag used in the constructor, then cancels the load chain,
// the PIN wait and the login attempt, whose callbacks capture this.
User::~User() {
    m_users.bus().unsubscribe("device:resume", "session:" + str(m_id));
    if (m_loadChain) m_loadChain->cancel();
    if (m_pinWait) m_pinWait->cancel();
    if (m_loginAttempt) m_loginAttempt->cancel();
}

QString User::qrCode() const { return textMember(m_config, "qrCode"); }
QString User::label() const { return textMember(m_config, "label"); }
QString User::name() const { return textMember(m_config, "name"); }
bool User::isDemo() const { return boolMember(&m_config, "isDemo"); }
// A non-empty label wins over the name.
QString User::displayName() const { return label().isEmpty() ? name() : label(); }
const json::object& User::serverFeatures() const { return m_session->serverFeatures(); }

ConnectionStatus User::connectionStatus() const {
    return computeConnectionStatus({.isDemo = isDemo(),
                                    .isReady = m_ready,
                                    .hasToken = hasToken(),
                                    .hasConnectionAttempt = m_session->hasConnectionAttempt(),
                                    .hasActiveConnection = m_session->hasActiveConnection(),
                                    .wasConnected = m_wasConnected});
}

json::object User::toJSON() const { return m_config; }

// Publishes user:change, notifies Users and emits changed on every call, even when the merge
// alters nothing.
void User::setConfig(const json::object& partial) {
    m_config = deepMerge(m_config, partial);
    publish("user:change", json::object{{"id", str(m_id)}});
    m_users.notifyUserChanged(this);
    Q_EMIT changed();
}

void User::publish(std::string_view topic, json::object data) { m_users.bus().publish(topic, data); }

// Emits only when value, next or step name actually differ from the stored progress.
void User::setProgress(int value, int next, const QString& step) {
    const LoginProgress progress{value, next, step};
    if (progress == m_progress) return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

void User::setReady(bool ready) {
    if (m_ready == ready) return;
    m_ready = ready;
    Q_EMIT readyChanged();
}

void User::clearToken() {
    m_token.clear();
    Q_EMIT changed();
}

// Created lazily by Users and may come back null. Every caller checks for null and rejects.
LoginLoader* User::loader() {
    if (!m_loader) m_loader = m_users.makeLoginLoader(*this);
    return m_loader.get();
}

// --- login -----------------------------------------------------------------------------------

PCancelable<bool> User::login(const QString& qrArgument, bool restored) {
    // Cancelling the previous attempt runs its onCancel, which clears progress, publishes the
    // cancel and cancels that attempt's load.
    if (m_loginAttempt) m_loginAttempt->cancel();
    // An empty argument reuses the stored QR code, which is how resetAndRetryLogin logs in again.
    const QString qr = qrArgument.isEmpty() ? qrCode() : qrArgument;
    m_config["qrCode"] = str(qr);
    m_config["changeTimestamp"] = clock().nowMs();
    LoginCode code;
    try {
        // A bad code rejects at once. Only the stored qrCode and changeTimestamp have changed by
        // then.
        code = LoginCode::parse(str(qr));
    } catch (...) {
        return PCancelable<bool>::rejected(std::current_exception());
    }
    // A demo code names the demo style as its project.
    if (code.type == kDemoCodeType) {
        m_config["isDemo"] = true;
        // An existing type is kept, so a demo code's project only names the style for accounts
        // without one.
        if (textMember(m_config, "type").isEmpty()) m_config["type"] = code.project;
    }
    publish("user:login", json::object{{"qr", str(qr)}, {"demo", isDemo()}, {"loginTime", clock().nowMs()},
                                       {"restored", restored}});
    m_wasConnected = false;
    setReady(false);
    m_token.clear();
    m_pendingAuth = false;
    setProgress(0, 10, loginstep::validating);

    // attempt is the promise handed to the caller, and load is the chosen path's own promise.
    // Cancelling attempt cancels load, and load's settlement drives attempt.
    PCancelable<bool> attempt;
    attempt.setCancelValue(false);
    m_loginAttempt = attempt;
    PCancelable<bool> load = code.type == kDemoCodeType ? loadDemo(code) : loadOnline();
    attempt.onCancel([this, load, qr] {
        setProgress(0, 0, {});
        publish("user:login:canceled",
                json::object{{"id", str(m_id)}, {"qr", str(qr)}, {"loginCancelTime", clock().nowMs()}});
        load.cancel();
    });
    load.onSettled([this, attempt](const PCancelable<bool>& result) {
        // Once attempt has been cancelled or settled, late results from load are dropped.
        if (!attempt.isPending()) return;
        if (result.isRejected()) {
            // A cancel coming up from the load becomes a cancel of attempt, which fires the
            // onCancel handler above.
            if (isCancelError(result.error())) {
                attempt.cancel();
                return;
            }
            Log::error("user:login:failed", json::object{{"id", str(m_id)}, {"error", errorToJSON(result.error())}});
            publish("user:login:failed", json::object{{"id", str(m_id)}});
            setReady(false);
            m_wasConnected = false;
            setProgress(0, 0, {});
            attempt.reject(result.error());
        } else if (!result.value()) {
            setProgress(0, 0, {});
            attempt.resolve(false);
        } else {
            setReady(true);
            m_wasConnected = true;
            setProgress(100, 100, loginstep::redirecting);
            publish("user:login:success", json::object{{"id", str(m_id)}});
            attempt.resolve(true);
        }
    });
    return attempt;
}

PCancelable<bool> User::loadOnline() {
    // The returned promise is settled later through m_pendingLoad by completeLogin, refuseLogin or
    // failLoading, not by this method.
    setProgress(10, 15, loginstep::waitingForServer);
    CandidateInput input = m_users.candidateInput();
    // A static address typed into the account config overrides the one Users supplies.
    if (const QString typed = textMember(m_config, "staticAddress"); !typed.isEmpty()) input.staticAddress = typed;
    m_session->setCandidateInput(input);
    m_session->setDemo(false);
    PCancelable<bool> loaded;
    // The connection attempt stays pending for the whole session (reconnections replace
    // it); cancelling the load ends it.
    m_session->connect(qrCode());
    // Bumping the generation makes a running answer chain stale before it is cancelled. The
    // session reset then ends the connection attempt.
    loaded.onCancel([this] {
        ++m_loadGeneration;
        if (m_loadChain) m_loadChain->cancel();
        m_session->reset();
    });
    // Forgets any earlier chain without cancelling it. The next login answer creates and stores
    // its own chain.
    m_loadChain.reset();
    m_pendingLoad = loaded;
    return loaded;
}

PCancelable<bool> User::loadDemo(const LoginCode& code) {
    // The stored type is normalised, so "classic" gives the classic document and every other type
    // the map document.
    const std::string style = demoProjectStyle(str(textMember(m_config, "type")));
    publish("user:login:demo", json::object{{"id", str(m_id)},
                                            {"type", str(textMember(m_config, "type"))},
                                            {"version", code.version},
                                            {"user", code.user}});
    setProgress(10, 75, loginstep::loadingInterface);
    m_session->setDemo(true);
    json::value document;
    try {
        // Read and version failures throw into the catch below and reject synchronously, before
        // the token is set.
        document = m_users.readDemoDocument(style);
        if (!document.is_object()) throw MissingUserInterfaceError("Missing demo project!");
        const json::value* config = document.get_object().if_contains("config");
        InterfaceDocument::checkVersion(config ? *config : json::value(), DocumentSource::Demo);
    } catch (...) {
        return PCancelable<bool>::rejected(std::current_exception());
    }
    LoginLoader* steps = loader();
    if (!steps) return PCancelable<bool>::rejected(UserInterfaceError(kDemoBuildFailed));

    // The token becomes the code type ("demo"), so hasToken reports true for a demo account.
    m_token = code.type;
    Q_EMIT changed();
    // The captured generation lets the settlement handler tell whether a later cancel or login has
    // replaced this build.
    const std::uint64_t generation = ++m_loadGeneration;
    PCancelable<bool> loaded;
    const PCancelable<void> build = steps->loadDemo(loadContext(true, true), std::move(document));
    m_loadChain = build;
    loaded.onCancel([this] {
        ++m_loadGeneration;
        // The chain is taken out of m_loadChain before it is cancelled, so the member is already
        // empty while the cancel runs.
        if (m_loadChain) std::exchange(m_loadChain, std::nullopt)->cancel();
    });
    build.onSettled([this, loaded, generation, style](const PCancelable<void>& built) {
        // The build result is ignored if loaded was cancelled or settled, or if the generation
        // moved on.
        if (!loaded.isPending() || generation != m_loadGeneration) return;
        if (built.isRejected()) {
            // A cancelled build leaves loaded untouched; the cancel path handles it.
            if (isCancelError(built.error())) return;
            Log::error("user:login:demo:error",
                       json::object{{"id", str(m_id)}, {"style", style}, {"error", errorToJSON(built.error())}});
            clearToken();
            // The build's own error is logged above and replaced by one generic UserInterfaceError
            // for the caller.
            loaded.reject(std::make_exception_ptr(UserInterfaceError(kDemoBuildFailed)));
            return;
        }
        const std::int64_t now = clock().nowMs();
        m_config["changeTimestamp"] = now;
        m_config["loginTimestamp"] = now;
        m_loadCompleted = true;
        publish("user:login:demo:success", json::object{{"id", str(m_id)}, {"style", style}, {"timestamp", now}});
        setProgress(75, 100, loginstep::finalizing);
        loaded.resolve(true);
    });
    return loaded;
}

// The server refused: progress and token are cleared, the error goes to Users for the overlay, and
// the pending load rejects. The session is not disconnected here.
void User::refuseLogin(std::exception_ptr error) {
    setProgress(0, 0, {});
    clearToken();
    Log::warn("user:login:refused", json::object{{"id", str(m_id)}, {"error", errorToJSON(error)}});
    m_users.setCurrentConnectionError(error);
    if (m_pendingLoad && m_pendingLoad->isPending()) m_pendingLoad->reject(error);
}

// Failures from a superseded generation and cancellations are both ignored, so a chain cut short
// by a newer answer or a logout reports nothing.
void User::failLoading(std::uint64_t generation, std::exception_ptr error) {
    if (generation != m_loadGeneration || isCancelError(error)) return;
    Log::error("user:login:load:failed", json::object{{"id", str(m_id)}, {"error", errorToJSON(error)}});
    setProgress(0, 0, {});
    setReady(false);
    m_users.setCurrentConnectionError(error);
    if (m_pendingLoad && m_pendingLoad->isPending()) m_pendingLoad->reject(error);
}

void User::completeLogin() {
    if (m_pendingLoad && m_pendingLoad->isPending()) m_pendingLoad->resolve(true);
}

void User::onLoginAnswer(const json::value& answer) {
    // Every login answer, reconnections included, starts a new generation and cancels the previous
    // chain and PIN wait before anything else.
    const std::uint64_t generation = ++m_loadGeneration;
    if (m_loadChain) m_loadChain->cancel();
    if (m_pinWait) m_pinWait->cancel();
    const json::object* record = answer.if_object();
    setReady(false);
    m_loadCompleted = false;
    m_authorized = boolMember(record, "authorized");
    m_pendingAuth = boolMember(record, "isPendingAuth");
    // A missing or non-numeric apiVersion leaves the server version at 0.
    m_serverVersion = 0;
    if (const json::value* api = record ? record->if_contains("apiVersion") : nullptr; api && api->is_number())
        m_serverVersion = api->to_number<int>();

    // The checks run in order and the first failure wins. For example, {authorized:true,
    // isPendingAuth:true} is refused as pending authorization. A missing isActive or isEnabled
    // refuses as well.
    if (m_pendingAuth) return refuseLogin(std::make_exception_ptr(PendingAuthorizationError("Device is waiting for authorization!")));
    if (!m_authorized) return refuseLogin(std::make_exception_ptr(LoginError("Unauthorized!")));
    if (!boolMember(record, "isActive")) return refuseLogin(std::make_exception_ptr(InactiveUserError("User is disabled!")));
    if (!boolMember(record, "isEnabled"))
        return refuseLogin(std::make_exception_ptr(InactiveUserError("User is not active!")));

    const std::string previousToken = m_token;
    // record cannot be null here: with a null record "authorized" reads false and the method has
    // already returned.
    const json::value* token = record->if_contains("token");
    m_token = token && token->is_string() ? std::string(token->get_string()) : std::string();
    m_requirePassword = boolMember(record, "requirePassword");
    // The previous token includes the empty value, so the first answer after a login, which
    // cleared the token, reports a change whenever the server sends one.
    const bool tokenChanged = m_token != previousToken;
    setProgress(15, 25, loginstep::validating);

    auto stale = [this, generation] { return generation != m_loadGeneration; };
    const PCancelable<void> chain =
        m_session->requestData(cmd::userData, json::object{{"username", m_session->userName()}})
            .then([this, stale](const json::value& data) {
                throwIfStale(stale());
                return applyUserData(data);
            })
            .then([this, stale](bool interfaceChanged) {
                throwIfStale(stale());
                // waitForPin resolves with no value, so interfaceChanged is passed through
                // explicitly to the next step.
                return waitForPin().then([interfaceChanged] { return interfaceChanged; });
            })
            .then([this, stale, tokenChanged](bool interfaceChanged) {
                throwIfStale(stale());
                const LoginLoadContext context = loadContext(tokenChanged, interfaceChanged);
                // If neither the token nor the interface md5 changed, the interface already loaded
                // is reused and the loader is skipped.
                if (!tokenChanged && !interfaceChanged) {
                    Log::info("user:login:ui:cache", json::object{{"id", str(m_id)}});
                    return PCancelable<void>::resolved();
                }
                Log::info("user:login:ui:changed",
                          json::object{{"id", str(m_id)}, {"token", tokenChanged}, {"interface", interfaceChanged}});
                return loadInterface(context);
            })
            .then([this, stale] {
                throwIfStale(stale());
                return loadFeaturesAndServerInfo();
            })
            .then([this, stale, tokenChanged] {
                throwIfStale(stale());
                // Behaviors and additional data are always told the interface did not change. Only
                // the interface step gets the real flag.
                return loadBehaviors(loadContext(tokenChanged, false));
            })
            .then([this, stale, tokenChanged] {
                // The chain also stops if the session has given up its connection attempt during
                // the earlier steps.
                throwIfStale(stale() || !m_session->hasConnectionAttempt());
                return loadAdditionalData(loadContext(tokenChanged, false));
            })
            .then([this, stale] {
                throwIfStale(stale());
                finishLoading();
            });
    m_loadChain = chain;
    // Only rejection is handled here. Success ends in finishLoading, inside the last step.
    chain.onSettled([this, generation](const PCancelable<void>& settled) {
        if (settled.isRejected()) failLoading(generation, settled.error());
    });
}

LoginLoadContext User::loadContext(bool tokenChanged, bool interfaceChanged) {
    LoginLoadContext context;
    context.user = this;
    context.session = m_session;
    context.tokenChanged = tokenChanged;
    context.interfaceChanged = interfaceChanged;
    // Loader steps report progress through this callback, so their updates pass through the same
    // de-duplication in setProgress.
    context.progress = [this](int value, int next, const QString& step) { setProgress(value, next, step); };
    return context;
}

// Requires a non-empty voskUiMd5 string. A footer that fails to parse is logged and replaced by an
// empty object. All other keys are copied into the config. Returns whether the remote md5 differs
// from the stored one: stored "a1" and remote "b2" give true.
bool User::applyUserData(const json::value& data) {
    const json::object* record = data.if_object();
    const json::value* md5 = record ? record->if_contains("voskUiMd5") : nullptr;
    if (!md5 || !md5->is_string() || md5->get_string().empty()) throw UserInterfaceError("Missing data!");
    json::value footer = json::object{};
    if (const json::value* content = record->if_contains("voskFooterContent")) {
        try {
            footer = parseFooter(*content);
        } catch (const std::exception& e) {
            Log::warn("user:login:footer:invalid", json::object{{"id", str(m_id)}, {"error", e.what()}});
        }
    }
    json::object changes;
    for (const auto& [key, value] : *record)
        if (key != "voskUiMd5" && key != "voskFooterContent" && key != "voskInterfaceId") changes[key] = value;
    const std::string remote(md5->get_string());
    // The local md5 is read before setConfig overwrites uiMd5 with the remote value.
    const std::string local = str(textMember(m_config, "uiMd5"));
    changes["uiMd5"] = remote;
    changes["customFooterIds"] = footer;
    if (const json::value* interfaceId = record->if_contains("voskInterfaceId"); interfaceId && interfaceId->is_string())
        m_session->setInterfaceId(std::string(interfaceId->get_string()));
    Log::info("user:login:interface:md5", json::object{{"remote", remote}, {"local", local}});
    setConfig(changes);
    return remote != local;
}

PCancelable<void> User::waitForPin() {
    // Skips the PIN when none is required or a truthy answer is already held. That answer survives
    // re-logins unless logout is asked to clear it.
    if (!m_requirePassword || isTruthyAnswer(m_passwordResponse)) return PCancelable<void>::resolved();
    PCancelable<void> wait;
    m_pinWait = wait;
    m_showPinModal = true;
    Q_EMIT pinRequested();
    Q_EMIT changed();
    return wait;
}

// A nullopt only records the absence of a PIN. A PIN drops the previous answer first, so a wrong
// PIN cannot leave an old success in place.
void User::setUserPasswordCheck(const std::optional<QString>& pin) {
    m_pinAttempt = pin;
    if (!pin) return;
    m_passwordResponse = nullptr;
    m_session->checkLoginPassword(*pin).onSettled([this](const PCancelable<json::value>& answer) {
        if (answer.isResolved() && isTruthyAnswer(answer.value())) {
            m_passwordResponse = answer.value();
            m_showPinModal = false;
            publish("user:password:complete", json::object{{"id", str(m_id)}});
            Q_EMIT changed();
            // Only a check that succeeds resolves the chain's PIN wait. A rejected PIN leaves it
            // pending for the next try.
            if (m_pinWait) std::exchange(m_pinWait, std::nullopt)->resolve();
            return;
        }
        if (answer.isRejected() && isCancelError(answer.error())) return;
        Q_EMIT pinRejected(QStringLiteral("Invalid PIN!"));
    });
}

PCancelable<void> User::loadInterface(const LoginLoadContext& context) {
    LoginLoader* steps = loader();
    if (!steps) return PCancelable<void>::rejected(UserInterfaceError("No interface loader installed!"));
    return steps->loadInterface(context);
}

PCancelable<void> User::loadFeaturesAndServerInfo() {
    // The QPointer lets late replies do nothing if this account has been deleted.
    const QPointer<User> self(this);
    PCancelable<void> features =
        m_session->requestData(cmd::features)
            .then([self](const json::value& answer) {
                if (self) self->m_session->setServerFeatures(answer.is_object() ? answer.get_object() : json::object{});
            })
            .catchError([self](std::exception_ptr error) {
                Log::error("user:login:features:error", json::object{{"error", errorToJSON(error)}});
                if (self) self->m_session->setServerFeatures({});
            });
    PCancelable<void> info = m_session->requestData(cmd::serverInfo)
                                 .then([self](const json::value& answer) {
                                     if (self && answer.is_object()) self->m_session->setServerInfo(answer.get_object());
                                 })
                                 .catchError([](std::exception_ptr error) {
                                     Log::error("user:login:serverInfo:error", json::object{{"error", errorToJSON(error)}});
                                 });
    return all(std::vector<PCancelable<void>>{features, info}).then([](const auto&) {});
}

PCancelable<void> User::loadBehaviors(const LoginLoadContext& context) {
    setProgress(70, 90, loginstep::loadingData);
    LoginLoader* steps = loader();
    if (!steps) return PCancelable<void>::rejected(UserInterfaceError("No interface loader installed!"));
    PCancelable<void> behaviors = steps->loadBehaviors(context);
    // With asynchronous loading configured, the chain moves on at once and later behavior errors
    // are only logged.
    if (!CONFIG.boolean("asyncWidgetBehaviorsLoad")) return behaviors;
    behaviors.catchError([](std::exception_ptr error) {
        if (!isCancelError(error)) Log::error("user:login:behaviors:error", json::object{{"error", errorToJSON(error)}});
    });
    return PCancelable<void>::resolved();
}

PCancelable<void> User::loadAdditionalData(const LoginLoadContext& context) {
    LoginLoader* steps = loader();
    if (!steps) return PCancelable<void>::rejected(UserInterfaceError("No interface loader installed!"));
    PCancelable<void> additional = steps->loadAdditionalData(context);
    // The same rule applies to additional data under its own config flag.
    if (!CONFIG.boolean("asyncUserAdditionalDataLoad")) return additional;
    additional.catchError([](std::exception_ptr error) {
        if (!isCancelError(error)) Log::error("user:login:additional:error", json::object{{"error", errorToJSON(error)}});
    });
    return PCancelable<void>::resolved();
}

void User::finishLoading() {
    const std::int64_t now = clock().nowMs();
    m_config["changeTimestamp"] = now;
    m_config["loginTimestamp"] = now;
    m_loadCompleted = true;
    publish("user:login:online:success", json::object{{"id", str(m_id)},
                                                      {"userId", m_session->userName()},
                                                      {"isDemo", isDemo()},
                                                      {"timestamp", now}});
    setProgress(90, 100, loginstep::finalizing);
    setReady(true);
    // Clears any earlier connection error before resolving the pending load, which drives login's
    // success branch.
    m_users.setCurrentConnectionError(nullptr);
    completeLogin();
}

// --- logout and expiry ------------------------------------------------------------------------

void User::logout(bool clearPassword, bool clearActive, bool endCall) {
    // Bumps the generation before cancelling, so callbacks already queued from the chain see
    // themselves as stale.
    m_config["changeTimestamp"] = clock().nowMs();
    publish("user:logout", json::object{{"id", str(m_id)}, {"isDemo", isDemo()}, {"timestamp", clock().nowMs()}});
    setReady(false);
    ++m_loadGeneration;
    if (m_loadChain) std::exchange(m_loadChain, std::nullopt)->cancel();
    if (m_pinWait) std::exchange(m_pinWait, std::nullopt)->cancel();
    m_session->disconnect(endCall);
    if (m_loginAttempt) m_loginAttempt->cancel();
    // Unless asked to clear it, the PIN answer is kept, so a retry does not prompt again.
    if (clearPassword) m_passwordResponse = nullptr;
    m_showPinModal = false;
    // A demo account is removed entirely instead of being deactivated, and the method returns
    // before the active-user check.
    if (isDemo()) {
        m_users.removeUserNode(m_id);  // deletes this account later
        return;
    }
    if (clearActive && m_users.activeUser() == this) m_users.setActiveUserNode(nullptr);
}

// Logs out with the password, the active user and any call kept, then logs in again with the
// stored QR code.
PCancelable<bool> User::resetAndRetryLogin() {
    if (m_loginAttempt) m_loginAttempt->cancel();
    logout(false, false, false);
    return login();
}

void User::expireSession(const QString& reason) {
    Log::warn("user:session:expired", json::object{{"id", str(m_id)}, {"reason", str(reason)}});
    // The record Users receives names the account by id and display name, plus the reason when one
    // was given.
    json::object record{{"userId", str(m_id)}, {"label", str(displayName())}};
    if (!reason.isEmpty()) record["reason"] = str(reason);
    m_users.setSessionExpired(std::move(record));
    expireUser();
}

void User::expireUser() {
    // Marks the account unauthorized and drops the token before logging out with logout's default
    // arguments.
    m_authorized = false;
    clearToken();
    logout();
}

}  // namespace veltra
