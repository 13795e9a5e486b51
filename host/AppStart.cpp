#include "host/AppStart.h"

#include "assets/manifest/ModelAssets.h"
#include "assets/user/AssetImageProvider.h"
#include "assets/user/UserAssetPictures.h"
#include "core/log/Log.h"
#include "host/AppBridge.h"
#include "host/LaunchOptions.h"
#include "host/viewmodels/GridPageController.h"
#include "host/viewmodels/NavigationModel.h"
#include "host/viewmodels/SettingsChoices.h"
#include "services/boot/Model.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/boot/Router.h"
#include "services/login/AccountContent.h"
#include "widgets/framework/WidgetTypeRegistry.h"
#include "widgets/lighting/LightingTypes.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QShortcut>

namespace veltra {

AppStart::AppStart(const LaunchOptions& launch, StoreProvider stores, QObject* parent)
    : QObject(parent),
      m_qrCode(launch.qrCode),
      m_serverAddress(launch.serverAddress),
      m_temporarySession(launch.temporarySession),
      m_stores(std::move(stores)) {
    lighting::registerLightingWidgets(WidgetTypeRegistry::global());
    m_model = makeModel(true);
    m_bridge = std::make_unique<AppBridge>(m_model.get());
    m_gridPage = std::make_unique<GridPageController>();
    m_gridPage->setModel(m_model.get());
    m_navigation = std::make_unique<NavigationModel>();
    m_navigation->setModel(m_model.get());
    m_settingsChoices = std::make_unique<SettingsChoices>();
    m_settingsChoices->setModel(m_model.get());
}

AppStart::~AppStart() {
    m_settingsChoices.reset();
    m_navigation.reset();
    m_gridPage.reset();
    m_bridge.reset();
    m_model.reset();
}

std::unique_ptr<Model> AppStart::makeModel(bool withLaunchCode) {
    ModelOptions options;
    if (withLaunchCode) {
        options.qrCode = m_qrCode;
        options.serverAddress = m_serverAddress;
    }
    options.temporarySession = m_temporarySession;
    if (m_stores) m_stores(options);
    auto model = std::make_unique<Model>(std::move(options));
    // Queued: the reset's caller is still running inside the model.
    connect(model.get(), &Model::reloadRequested, this, &AppStart::reload, Qt::QueuedConnection);
    // Before the account's document loads, so its nodes get their family's behaviours.
    connect(model.get(), &Model::accountContentCreated, this, [model = model.get()](const QString& userId) {
        if (AccountContent* content = model->accountContent(userId))
            content->ui().setBehaviourFactory(WidgetTypeRegistry::global().behaviourFactory());
    });
    connect(model.get(), &Model::accountContentCreated, this, &AppStart::followActiveAssets);
    connect(&model->users(), &Users::activeUserChanged, this, &AppStart::followActiveAssets);
    return model;
}

void AppStart::exposeTo(QQmlEngine& engine) {
    engine.rootContext()->setContextProperty(QStringLiteral("app"), m_bridge.get());
    engine.rootContext()->setContextProperty(QStringLiteral("gridPage"), m_gridPage.get());
    engine.rootContext()->setContextProperty(QStringLiteral("navigation"), m_navigation.get());
    engine.rootContext()->setContextProperty(QStringLiteral("settingsChoices"), m_settingsChoices.get());
    // The provider outlives any model (Ctrl+Alt+R replaces the model), so it keeps its
    // own reader of the packaged manifest.
    auto manifest = std::make_shared<ModelAssets>();
    manifest->init();
    // The application's icons are SVG texts of the packaged bundle, not files of their own.
    manifest->fetchSvgBundle();
    m_pictures = new AssetImageProvider(std::move(manifest));
    engine.addImageProvider(QStringLiteral("assets"), m_pictures);
    connect(&engine, &QObject::destroyed, this, [this] { m_pictures = nullptr; });
    followActiveAssets();
}

void AppStart::followActiveAssets() {
    if (!m_model) return;
    if (!m_pictures) {
        m_bridge->setUserAssets(nullptr);
        return;
    }
    User* active = m_model->users().activeUser();
    AccountContent* content = active ? m_model->accountContent(active->id()) : nullptr;
    m_pictures->setUserLookup(content ? content->assets().pictures()->lookupFunction()
                                      : AssetImageProvider::UserLookup{});
    m_bridge->setUserAssets(content ? &content->assets() : nullptr);
}

void AppStart::attachMainWindow(QQuickView& window) {
    m_window = &window;
    connect(&window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility v) {
        m_model->setWindowVisible(v != QWindow::Hidden && v != QWindow::Minimized);
    });
    const auto bind = [&window](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, &window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, shortcut, action);
    };
    // Through this, not a captured model: Ctrl+Alt+R replaces the model.
    bind(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), [this] { m_model->reset(); });
    bind(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), [this] { m_model->sharePin(); });
    bind(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L), [this] { m_model->logoutActiveUser(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { m_model->toggleAccountFilter(); });
}

void AppStart::start() {
    // The front end opens at its address ("/"), which redirects once the model is
    // ready: to the login page, or to the grid of an account logged in again.
    m_model->router().replace(m_model->router().path());
    m_model->init().catchError([](std::exception_ptr) {
        // Published as model:error; the login page stays usable.
    });
}

void AppStart::reload() {
    Log::info("model:reset:reload");
    // The views go first, so nothing shown holds the old model's objects; then the old
    // model (its accounts and store) before the new one opens the same store. The launch
    // code of this run is not registered again, as a reloaded front end would not.
    const QUrl source = m_window ? m_window->source() : QUrl();
    if (m_window) m_window->setSource(QUrl());
    m_bridge->setModel(nullptr);
    m_gridPage->setModel(nullptr);
    m_navigation->setModel(nullptr);
    m_settingsChoices->setModel(nullptr);
    m_model.reset();
    m_model = makeModel(false);
    if (m_window) m_model->setWindowVisible(m_window->isVisible());
    m_bridge->setModel(m_model.get());
    m_gridPage->setModel(m_model.get());
    m_navigation->setModel(m_model.get());
    m_settingsChoices->setModel(m_model.get());
    followActiveAssets();
    start();
    if (m_window && !source.isEmpty()) m_window->setSource(source);
    Q_EMIT reloaded();
}

}  // namespace veltra
