#include "host/AppStart.h"

#include "core/log/Log.h"
#include "host/AppBridge.h"
#include "host/LaunchOptions.h"
#include "services/boot/Model.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QShortcut>

namespace veltra {

AppStart::AppStart(const LaunchOptions& launch, QObject* parent) : QObject(parent) {
    ModelOptions options;
    options.qrCode = launch.qrCode;
    options.serverAddress = launch.serverAddress;
    options.temporarySession = launch.temporarySession;
    m_model = std::make_unique<Model>(std::move(options));
    m_bridge = std::make_unique<AppBridge>(*m_model);
    connect(m_model.get(), &Model::reloadRequested, this, &AppStart::restartProgram);
}

AppStart::~AppStart() {
    m_bridge.reset();
    m_model.reset();
}

void AppStart::exposeTo(QQmlEngine& engine) { engine.rootContext()->setContextProperty(QStringLiteral("app"), m_bridge.get()); }

void AppStart::attachMainWindow(QQuickView& window) {
    connect(&window, &QWindow::visibilityChanged, m_model.get(), [model = m_model.get()](QWindow::Visibility v) {
        model->setWindowVisible(v != QWindow::Hidden && v != QWindow::Minimized);
    });
    const auto bind = [&window](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, &window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, shortcut, action);
    };
    Model* model = m_model.get();
    bind(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), [model] { model->reset(); });
    bind(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), [model] { model->sharePin(); });
    bind(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L), [model] { model->logoutActiveUser(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_F), [model] { model->toggleAccountFilter(); });
}

void AppStart::start() {
    m_model->init().catchError([](std::exception_ptr) {
        // Published as model:error; the login page stays usable.
    });
}

void AppStart::restartProgram() {
    // The stored data is gone: the program starts again without the launch code of
    // this run, as a reloaded front end would.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    for (const QString& option : {QStringLiteral("--qr"), QStringLiteral("--server")}) {
        const qsizetype at = arguments.indexOf(option);
        if (at >= 0) arguments.remove(at, std::min<qsizetype>(2, arguments.size() - at));
    }
    Log::info("model:reset:restart");
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments))
        Log::error("model:reset:restart:failed");
    QCoreApplication::quit();
}

}  // namespace veltra
