#pragma once
// Where a downloaded log file goes: the host provides a save dialog; the core has a
// route that writes to a path its caller chooses.
#include "core/PCancelable.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace veltra {

class LogSaveRoute {
public:
    virtual ~LogSaveRoute() = default;
    // Saves bytes as a file suggested to be named fileName. Fails with CancelError when
    // the user cancels, with another error when the file cannot be written.
    virtual PCancelable<void> save(const QString& fileName, const QByteArray& bytes) = 0;
};

// Writes the file to the path that choosePath returns for the suggested name; an empty
// path means the user cancelled.
class FileLogSaveRoute final : public LogSaveRoute {
public:
    using PathChooser = std::function<QString(const QString& suggestedName)>;

    explicit FileLogSaveRoute(PathChooser choosePath);
    // Saves under the suggested name inside directory.
    static FileLogSaveRoute intoDirectory(const QString& directory);

    PCancelable<void> save(const QString& fileName, const QByteArray& bytes) override;

private:
    PathChooser m_choosePath;
};

}  // namespace veltra
