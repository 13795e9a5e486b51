/*
 * Writes log bytes to a file whose path a caller-supplied chooser derives from the suggested name.
 * An empty path or a missing chooser rejects with a CancelError; a failed write rejects with a
 * BasicError naming the path and Qt's error text.
 */
#include "core/log/LogSaveRoute.h"

#include <QDir>
#include <QSaveFile>

namespace veltra {

FileLogSaveRoute::FileLogSaveRoute(PathChooser choosePath) : m_choosePath(std::move(choosePath)) {}

FileLogSaveRoute FileLogSaveRoute::intoDirectory(const QString& directory) {
    // The directory is captured by value, so the route does not depend on the caller's string.
    return FileLogSaveRoute([directory](const QString& suggestedName) { return QDir(directory).filePath(suggestedName); });
}

PCancelable<void> FileLogSaveRoute::save(const QString& fileName, const QByteArray& bytes) {
    const QString path = m_choosePath ? m_choosePath(fileName) : QString();
    if (path.isEmpty()) return PCancelable<void>::rejected(CancelError(kCancelMessage));

    // QSaveFile: a failed write never leaves a truncated file behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return PCancelable<void>::rejected(BasicError(BasicError::withDetail(
            "Could not write the log file", QString(path + QStringLiteral(": ") + file.errorString()).toStdString())));
    }
    return PCancelable<void>::resolved();
}

}  // namespace veltra
