/*
 * Logs view failures at error level, keeps the engine's latest QML warnings for failure reports,
 * and drives the "Bug report" log download. downloadLogs hands the logger this object's
 * DialogSaveRoute. The route's saveRequested is forwarded as logSaveRequested so the view opens
 * its save dialog at logFileUrl, and saveLogFile or cancelLogSave then settles it. The logger
 * comes from the model given through setModel, or directly from setLogs.
 */
#include "host/viewmodels/ViewFailureReporter.h"

#include "core/log/Log.h"
#include "core/log/Logs.h"
#include "services/boot/Model.h"

#include <QDir>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QStringList>

namespace veltra {

namespace {

constexpr qsizetype kKeptErrors = 20;

// One process-wide list, shared by every watched engine and every reporter; the function-local
// static is created on first use.
QStringList& recent() {
    static QStringList errors;
    return errors;
}

}  // namespace

void ViewFailureReporter::watch(QQmlEngine& engine) {
    // The engine is also the context object, so the handler disappears together with the engine.
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError>& warnings) {
        QStringList& errors = recent();
        for (const QQmlError& warning : warnings) errors.append(warning.toString());
        // Trims from the front and keeps the newest 20; for example, 18 kept plus 5 new drops the
        // 3 oldest.
        if (errors.size() > kKeptErrors) errors.remove(0, errors.size() - kKeptErrors);
    });
}

QString ViewFailureReporter::recentErrors() const { return recent().join(QLatin1Char('\n')); }

ViewFailureReporter::ViewFailureReporter(QObject* parent) : QObject(parent) {
    connect(&m_logRoute, &DialogSaveRoute::waitingChanged, this, &ViewFailureReporter::logSaveChanged);
    connect(&m_logRoute, &DialogSaveRoute::saveRequested, this, &ViewFailureReporter::logSaveRequested);
}

QObject* ViewFailureReporter::model() const { return m_model.data(); }

void ViewFailureReporter::setModel(QObject* model) {
    auto* next = qobject_cast<Model*>(model);
    // Setting the same Model again, or null again, changes nothing. An object that is not a Model
    // is not skipped: it resets the model and logger to null, which also drops a logger given
    // through setLogs.
    if (next == m_model && (next || !model)) return;
    m_model = next;
    // The logger follows the model; setLogs can still replace it afterwards.
    m_logs = next ? &next->logs() : nullptr;
    Q_EMIT modelChanged();
}

void ViewFailureReporter::setLogs(Logs* logs) {
    if (m_logs == logs) return;
    m_logs = logs;
    Q_EMIT modelChanged();
}

QUrl ViewFailureReporter::logFileUrl() const {
    // There is no URL unless the route is waiting for a save.
    if (!m_logRoute.isWaiting()) return {};
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when no documents folder is known.
    if (folder.isEmpty()) folder = QDir::homePath();
    return QUrl::fromLocalFile(QDir(folder).filePath(m_logRoute.suggestedName()));
}

void ViewFailureReporter::reportCellFailure(const QString& view, const QString& label, const QString& error) {
    Log::error("widget:view:error", json::object{{"view", view.toStdString()},
                                                 {"label", label.toStdString()},
                                                 {"error", error.toStdString()}});
}

void ViewFailureReporter::reportPageFailure(const QString& view, const QString& error, const QString& stack) {
    Log::error("app:view:error", json::object{{"view", view.toStdString()},
                                              {"error", error.toStdString()},
                                              {"stack", stack.toStdString()}});
}

void ViewFailureReporter::downloadLogs() {
    if (!m_logs) return;
    // The route is this object's own; the logger keeps no reference to it once the save
    // settles.
    m_logs->downloadLogFiles(std::shared_ptr<LogSaveRoute>(std::shared_ptr<void>(), &m_logRoute));
}

bool ViewFailureReporter::saveLogFile(const QUrl& url) {
    const bool saved = m_logRoute.saveTo(url);
    // Emitted whether or not the save succeeded, so logSaveError and logFileUrl are read again.
    Q_EMIT logSaveChanged();
    return saved;
}

void ViewFailureReporter::cancelLogSave() { m_logRoute.cancel(); }

}  // namespace veltra
