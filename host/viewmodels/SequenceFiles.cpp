/*
 * Moves a light widget's colour sequences to and from local files. The light arrives as a QObject
 * and is cast to LightViewModel. Its exportText, importText and exportFileName do the conversion,
 * while this code does the file I/O, logging and naming.
 */
#include "host/viewmodels/SequenceFiles.h"

#include "core/log/Log.h"
#include "widgets/lighting/LightViewModel.h"

#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace veltra {

namespace {

// Anything but a LightViewModel, null included, casts to null, and each method then returns its
// failure value without logging.
lighting::LightViewModel* lightOf(QObject* object) { return qobject_cast<lighting::LightViewModel*>(object); }

// Only local files: the dialogs hand out file URLs, and nothing else is read or written.
QString localPath(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : QString(); }

}  // namespace

bool SequenceFiles::exportTo(QObject* light, const QUrl& file) const {
    auto* model = lightOf(light);
    const QString path = localPath(file);
    if (!model || path.isEmpty()) return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file untouched.
    QSaveFile out(path);
    const QByteArray text = model->exportText().toUtf8();
    const bool ok = out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit();
    if (!ok)
        Log::warn("widget:light:sequence:export:failed", json::object{{"error", out.errorString().toStdString()}});
    return ok;
}

int SequenceFiles::importFrom(QObject* light, const QUrl& file) const {
    auto* model = lightOf(light);
    const QString path = localPath(file);
    if (!model || path.isEmpty()) return -1;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        Log::warn("widget:light:sequence:import:failed", json::object{{"error", in.errorString().toStdString()}});
        return -1;
    }
    // The file is read as UTF-8, and importText's result is passed through; a negative one is
    // logged as not a list of sequences.
    const int added = model->importText(QString::fromUtf8(in.readAll()));
    if (added < 0)
        Log::warn("widget:light:sequence:import:failed", json::object{{"error", "not a list of sequences"}});
    return added;
}

QString SequenceFiles::suggestedName(QObject* light, const QString& nodeLabel) const {
    auto* model = lightOf(light);
    if (!model) return {};
    // A label is no path: its separators become dashes.
    QString name = model->exportFileName(nodeLabel);
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    return name;
}

QUrl SequenceFiles::suggestedUrl(QObject* light, const QString& nodeLabel) const {
    const QString name = suggestedName(light, nodeLabel);
    if (name.isEmpty()) return {};
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform gives no documents folder.
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    return QUrl::fromLocalFile(folder + QLatin1Char('/') + name);
}

}  // namespace veltra
