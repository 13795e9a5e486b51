#pragma once
// What every view reaches as `app`: the router, the account list, the application model,
// the theme, the languages and the settings, plus a few actions that need more than one
// of them. After Ctrl+Alt+R the host hands the bridge a new model (modelChanged); in
// between there is none and every member reads null.
#include "assets/localization/Localizations.h"
#include "assets/themes/ThemeObject.h"
#include "services/accounts/Users.h"
#include "services/boot/Model.h"
#include "services/boot/Router.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace veltra {

class AppBridge : public QObject {
    Q_OBJECT
    // path (NOTIFY pathChanged), page, gridId, overlay; navigate(path), replace(path), back().
    Q_PROPERTY(veltra::Router* router READ router NOTIFY modelChanged)
    // The account list (services/accounts/Users).
    Q_PROPERTY(veltra::Users* users READ users NOTIFY modelChanged)
    // ready, failed, initProgress, initProgressNext, appFocused, temporarySession.
    Q_PROPERTY(veltra::Model* model READ model NOTIFY modelChanged)
    // The active theme's tokens (colours, sizes, font): the views' Theme reads them.
    Q_PROPERTY(veltra::ThemeObject* theme READ theme NOTIFY modelChanged)
    // currentLocale, textDirection, revision (bumped on every language change), tr().
    Q_PROPERTY(veltra::Localizations* localizations READ localizations NOTIFY modelChanged)
    // The settings record (appSettings.json's config), replaced on every change.
    Q_PROPERTY(QVariantMap settings READ settings NOTIFY settingsChanged)
    // The login page's DEMO button: the theme has demo codes and showDemoBtn is not false.
    Q_PROPERTY(bool showDemo READ showDemo NOTIFY settingsChanged)
    // The active account's own pictures: isLoading(id), assetChanged(id); null without one.
    Q_PROPERTY(QObject* userAssets READ userAssets NOTIFY userAssetsChanged)
public:
    // model (may be null) must outlive the bridge or be replaced before it goes.
    explicit AppBridge(Model* model, QObject* parent = nullptr);
    ~AppBridge() override;

    void setModel(Model* model);

    Router* router() const;
    Users* users() const;
    Model* model() const { return m_model; }
    ThemeObject* theme() const { return m_theme.get(); }
    Localizations* localizations() const;
    QVariantMap settings() const { return m_settings; }
    bool showDemo() const;
    QObject* userAssets() const { return m_userAssets; }
    void setUserAssets(QObject* assets);

    // A text in the language in force (the English text is the key). Bindings use the
    // views' I18n.tr, which also follows language changes.
    Q_INVOKABLE QString tr(const QString& key, const QString& context = {}) const;
    // Changes one setting ("." between levels); saved like every other change.
    Q_INVOKABLE void setSetting(const QString& key, const QVariant& value);
    // The language choice ("" follows the device) and the theme choice ("" for none).
    Q_INVOKABLE void setLanguage(const QString& locale);
    Q_INVOKABLE void setCustomTheme(const QString& themeId);
    // The login code of the demo of a style ("classic" or "map").
    Q_INVOKABLE QString demoCode(const QString& style) const;

    // Registers the login code as an account (or finds the one with it), makes it
    // active and logs it in. A code that fails validation changes nothing: the error
    // text arrives through loginCodeRefused.
    Q_INVOKABLE void loginWithCode(const QString& code);
    // Makes a saved account active and logs it in.
    Q_INVOKABLE void loginUser(const QString& userId);
    // The loading overlay's RETRY (throttled) and CANCEL.
    Q_INVOKABLE bool retryLogin();
    Q_INVOKABLE void cancelLogin();
    // Logs the active account out and shows the login page.
    Q_INVOKABLE void logout();

Q_SIGNALS:
    void modelChanged();
    void settingsChanged();
    void userAssetsChanged();
    // The text of the dialog for a login code that was refused (validation or login).
    void loginCodeRefused(const QString& code, const QString& message);

private:
    void refreshSettings();

    QPointer<Model> m_model;
    std::unique_ptr<ThemeObject> m_theme;
    QVariantMap m_settings;
    QPointer<QObject> m_userAssets;
    QList<QMetaObject::Connection> m_connections;
};

}  // namespace veltra
