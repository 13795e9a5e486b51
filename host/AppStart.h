#pragma once
// The application model in the running host: built once the QGuiApplication exists,
// reachable from every view as `app`, following the main window's visibility and the
// global shortcuts. Ctrl+Alt+R clears the stored data and reloads: the views are
// unloaded, a new model is built and started, and the views load again on the login
// page, all within the running process.
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickView;

namespace veltra {

struct LaunchOptions;
struct ModelOptions;
class AppBridge;
class AssetImageProvider;
class GridPageController;
class NavigationModel;
class SettingsChoices;
class Model;
class ModelAssets;

class AppStart : public QObject {
    Q_OBJECT
public:
    // Fills in the stores of each model built (tests: memory stores); without it the
    // model opens the SQLite file and the keychain.
    using StoreProvider = std::function<void(ModelOptions&)>;

    explicit AppStart(const LaunchOptions& launch, StoreProvider stores = {}, QObject* parent = nullptr);
    ~AppStart() override;

    Model& model() const { return *m_model; }
    AppBridge& bridge() const { return *m_bridge; }
    GridPageController& gridPage() const { return *m_gridPage; }

    // Sets `app` on the engine's root context and registers the picture provider
    // "image://assets/…" (before any view loads).
    void exposeTo(QQmlEngine& engine);
    // Visibility → device:pause/resume; Ctrl+Alt+R/S/L and Ctrl+F.
    void attachMainWindow(QQuickView& window);
    // Starts the model's init.
    void start();

Q_SIGNALS:
    // A new model is built and started after a reset.
    void reloaded();

private:
    std::unique_ptr<Model> makeModel(bool withLaunchCode);
    void reload();
    // The provider draws the active account's own pictures too.
    void followActiveAssets();

    QString m_qrCode;
    QString m_serverAddress;
    bool m_temporarySession = false;
    StoreProvider m_stores;
    std::unique_ptr<Model> m_model;
    std::unique_ptr<AppBridge> m_bridge;
    // The active account's grid page, as `gridPage` in the views.
    std::unique_ptr<GridPageController> m_gridPage;
    // The shell's navigation entries, title and Back, as `navigation` in the views.
    std::unique_ptr<NavigationModel> m_navigation;
    // The settings page's languages and themes, as `settingsChoices`.
    std::unique_ptr<SettingsChoices> m_settingsChoices;
    QPointer<QQuickView> m_window;
    // Owned by the engine once registered.
    AssetImageProvider* m_pictures = nullptr;
};

}  // namespace veltra
