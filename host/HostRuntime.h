#pragma once
// The running host on the main thread: one QML engine that answers "app:/" URLs from the
// packaged files, the command surface, the `Host` bridge for views, and the windows
// created from the context's window records.
#include <QObject>
#include <QUrl>

#include <memory>
#include <vector>

class QQmlEngine;
class QQuickView;

namespace veltra {

struct ApplicationContext;
struct WindowConfig;
class CommandSurface;
class HostBridge;
class PackagedUrlInterceptor;

class HostRuntime : public QObject {
    Q_OBJECT
public:
    // Needs a QGuiApplication; context must outlive the runtime.
    explicit HostRuntime(ApplicationContext& context, QObject* parent = nullptr);
    ~HostRuntime() override;

    // Creates every configured window, hidden unless its record says otherwise. Returns
    // the main (first) window.
    QQuickView* createWindows();
    // Loads each window's entry view; entryViewLoaded follows for each (at once when the
    // view is compiled in).
    void loadEntryViews();

    QQuickView* mainWindow() const;
    // The page a window shows when its entry view fails: the error, Qt's errors as the
    // stack, and "Bug report".
    static QUrl failurePageUrl();
    static void showFailurePage(QQuickView& window);
    QQmlEngine& engine() const { return *m_engine; }
    CommandSurface& commands() const { return *m_commands; }
    ApplicationContext& context() const { return m_context; }

Q_SIGNALS:
    // The window's entry view has loaded (its front end is running).
    void entryViewLoaded(QQuickView* window);

private:
    QQuickView* createWindow(const WindowConfig& config);

    ApplicationContext& m_context;
    std::unique_ptr<CommandSurface> m_commands;
    std::unique_ptr<HostBridge> m_bridge;
    std::unique_ptr<PackagedUrlInterceptor> m_interceptor;
    std::unique_ptr<QQmlEngine> m_engine;
    std::vector<std::unique_ptr<QQuickView>> m_windows;
};

}  // namespace veltra
