#pragma once
// The colour sequences' exchange files on disk: export writes a light's sequences to the
// file the user chose, import appends the sequences of a chosen file. A file that cannot
// be read, is not JSON or is not a list adds nothing; the failure is only logged.
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace veltra {

class SequenceFiles : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // light: a LightViewModel. Answers whether the file was written.
    Q_INVOKABLE bool exportTo(QObject* light, const QUrl& file) const;
    // Answers how many sequences were added; -1 when the file was refused.
    Q_INVOKABLE int importFrom(QObject* light, const QUrl& file) const;
    // The suggested file name ("color-sequence-{label}-{time}.json").
    Q_INVOKABLE QString suggestedName(QObject* light, const QString& nodeLabel) const;
    // That name in the user's documents folder (what the save dialog proposes).
    Q_INVOKABLE QUrl suggestedUrl(QObject* light, const QString& nodeLabel) const;
};

}  // namespace veltra
