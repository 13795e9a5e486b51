/*
 * Connects the views to the current application model. It converts between the model's JSON values
 * and Qt variants, and keeps a copy of the settings record and a theme object that setModel
 * rebuilds whenever the model is swapped. It forwards view actions to the model's settings,
 * languages, themes and accounts. Every accessor and action checks for a missing model first and
 * then returns null or an empty value, or does nothing. Settings changes refresh the copied record
 * and the theme's scale, and theme changes re-emit settingsChanged so bindings on showDemo read
 * again.
 */
#include "host/AppBridge.h"

#include "assets/settings/Settings.h"
#include "assets/themes/Themes.h"
#include "core/Errors.h"
#include "core/log/Log.h"
#include "host/viewmodels/DemoButton.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/boot/Model.h"
#include "services/boot/Router.h"

#include <QJSValue>
#include <QPointer>

#include <algorithm>

namespace veltra {

namespace {

// Every number becomes a double, so an int64 above 2^53 loses precision. Strings and object keys
// are read as UTF-8.
QVariant variantFromJson(const json::value& value) {
    switch (value.kind()) {
    case json::kind::null: return QVariant::fromValue(nullptr);
    case json::kind::bool_: return value.get_bool();
    case json::kind::int64: return static_cast<double>(value.get_int64());
    case json::kind::uint64: return static_cast<double>(value.get_uint64());
    case json::kind::double_: return value.get_double();
    case json::kind::string: return QString::fromUtf8(value.get_string().data(), qsizetype(value.get_string().size()));
    case json::kind::array: {
        QVariantList list;
        for (const json::value& item : value.get_array()) list.append(variantFromJson(item));
        return list;
    }
    case json::kind::object: {
        QVariantMap map;
        for (const auto& member : value.get_object())
            map.insert(QString::fromUtf8(member.key().data(), qsizetype(member.key().size())), variantFromJson(member.value()));
        return map;
    }
    }
    return {};
}

json::value jsonFromVariant(QVariant value) {
    // A value that comes from script as a QJSValue is unwrapped first, so its underlying list, map
    // or number takes the matching branch below.
    if (value.metaType() == QMetaType::fromType<QJSValue>()) value = value.value<QJSValue>().toVariant();
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: return nullptr;
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong: return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong: return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QVariantList: {
        json::array list;
        for (const QVariant& item : value.toList()) list.push_back(jsonFromVariant(item));
        return list;
    }
    case QMetaType::QVariantMap: {
        json::object record;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) record[it.key().toStdString()] = jsonFromVariant(it.value());
        return record;
    }
    // Any other type, such as a QString or a QUrl, is stored as its string form.
    default: return json::string(value.toString().toStdString());
    }
}

}  // namespace

AppBridge::AppBridge(Model* model, QObject* parent) : QObject(parent) { setModel(model); }

AppBridge::~AppBridge() {
    for (const auto& c : m_connections) disconnect(c);
}

void AppBridge::setModel(Model* model) {
    // The old connections go first, so a replaced model's signals no longer reach this bridge.
    for (const auto& c : m_connections) disconnect(c);
    m_connections.clear();
    m_model = model;
    std::unique_ptr<ThemeObject> previous = std::move(m_theme);
    if (model) {
        m_theme = std::make_unique<ThemeObject>(&model->themes());
        Settings* settings = &model->settings();
        m_connections << connect(settings, &Settings::settingChanged, this, &AppBridge::refreshSettings);
        // The DEMO button follows the theme's demo codes too.
        m_connections << connect(&model->themes(), &Themes::changed, this, &AppBridge::settingsChanged);
    }
    // Runs even when model is null; that empties the settings copy and still emits
    // settingsChanged.
    refreshSettings();
    // The views see the new objects before the old theme object goes.
    Q_EMIT modelChanged();
    previous.reset();
}

void AppBridge::refreshSettings() {
    if (!m_model) {
        m_settings.clear();
    } else {
        const Settings& settings = m_model->settings();
        m_settings = variantFromJson(settings.config()).toMap();
        const json::value zoom = settings.getSetting("userFontSize");
        // userFontSize is clamped to the range -0.5 to 0.5: a value of 0.8 gives a scale of 0.5,
        // and a missing or non-number value gives 0.
        if (m_theme) m_theme->setScale(zoom.is_number() ? std::clamp(zoom.to_number<double>(), -0.5, 0.5) : 0.0);
    }
    Q_EMIT settingsChanged();
}

Router* AppBridge::router() const { return m_model ? &m_model->router() : nullptr; }

Users* AppBridge::users() const { return m_model ? &m_model->users() : nullptr; }

Localizations* AppBridge::localizations() const { return m_model ? &m_model->localizations() : nullptr; }

bool AppBridge::showDemo() const { return m_model && demoButtonShown(m_model->themes(), m_model->settings()); }

QString AppBridge::tr(const QString& key, const QString& context) const {
    return m_model ? m_model->localizations().tr(key, context) : key;
}

void AppBridge::setSetting(const QString& key, const QVariant& value) {
    // An empty key is ignored. The value passes through jsonFromVariant, so a QML integer arrives
    // as an int64.
    if (!m_model || key.isEmpty()) return;
    m_model->settings().setSetting(key.toStdString(), jsonFromVariant(value));
}

void AppBridge::setLanguage(const QString& locale) {
    if (m_model) m_model->localizations().setActiveLocale(locale);
}

void AppBridge::setCustomTheme(const QString& themeId) {
    if (m_model)
        m_model->themes().setActiveCustomTheme(themeId.isEmpty() ? std::nullopt : std::optional(themeId.toStdString()));
}

QString AppBridge::demoCode(const QString& style) const {
    if (!m_model) return {};
    return demoButtonCode(style, m_model->themes(), m_model->localizations(), m_model->settings());
}

void AppBridge::loginWithCode(const QString& code) {
    if (!m_model) return;
    // Surrounding whitespace is dropped before registering, and the same trimmed text is reported
    // back if the code is refused.
    const QString trimmed = code.trimmed();
    // The registration can finish after the bridge is gone, so a guarded pointer is captured; in
    // that case the refusal is dropped.
    QPointer<AppBridge> self(this);
    m_model->users()
        .registerUser(json::object{{"qrCode", trimmed.toStdString()}}, true)
        .catchError([self, trimmed](std::exception_ptr error) {
            // The overlay shows login failures of the active account; a code refused
            // before it became an account needs its own dialog.
            if (self && Users::isQrError(error))
                Q_EMIT self->loginCodeRefused(trimmed, QString::fromStdString(errorMessage(error)));
        });
}

void AppBridge::loginUser(const QString& userId) {
    if (!m_model) return;
    // An unknown id does nothing. The account becomes active before its login starts.
    User* user = m_model->users().getUserNode(userId);
    if (!user) return;
    m_model->users().setActiveUserNode(user);
    user->login().catchError([](std::exception_ptr) {
        // Reported through the loading overlay (currentConnectionError).
    });
}

bool AppBridge::retryLogin() { return m_model && m_model->users().retryActiveUserLogin(); }

void AppBridge::cancelLogin() {
    if (m_model) m_model->users().cancelActiveUserLogin();
}

void AppBridge::logout() {
    if (m_model) m_model->logoutActiveUser();
}

void AppBridge::setUserAssets(QObject* assets) {
    if (m_userAssets == assets) return;
    // Emits only on a real change, so setting the same object twice gives no notification.
    m_userAssets = assets;
    Q_EMIT userAssetsChanged();
}

}  // namespace veltra
