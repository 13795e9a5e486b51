#pragma once
// The application model in the running host: built once the QGuiApplication exists,
// reachable from every view as `app`, following the main window's visibility and the
// global shortcuts.
#include <QObject>

#include <memory>

class QQmlEngine;
class QQuickView;

namespace veltra {

struct LaunchOptions;
class AppBridge;
class Model;

class AppStart : public QObject {
    Q_OBJECT
public:
    explicit AppStart(const LaunchOptions& launch, QObject* parent = nullptr);
    ~AppStart() override;

    Model& model() const { return *m_model; }
    AppBridge& bridge() const { return *m_bridge; }

    // Sets `app` on the engine's root context (before any view loads).
    void exposeTo(QQmlEngine& engine);
    // Visibility → device:pause/resume; Ctrl+Alt+R/S/L and Ctrl+F.
    void attachMainWindow(QQuickView& window);
    // Starts the model's init.
    void start();

private:
    void restartProgram();

    std::unique_ptr<Model> m_model;
    std::unique_ptr<AppBridge> m_bridge;
};

}  // namespace veltra
