#pragma once
// A save route that asks the view for the file: save() keeps the bytes and announces the
// suggested name; the view opens its file dialog and answers with saveTo() or cancel().
// One file waits at a time; a new one cancels the one before.
#include "core/log/LogSaveRoute.h"

#include <QObject>
#include <QUrl>

#include <optional>

namespace veltra {

class DialogSaveRoute : public QObject, public LogSaveRoute {
    Q_OBJECT
public:
    explicit DialogSaveRoute(QObject* parent = nullptr) : QObject(parent) {}
    ~DialogSaveRoute() override;

    PCancelable<void> save(const QString& fileName, const QByteArray& bytes) override;

    bool isWaiting() const { return m_waiting.has_value(); }
    QString suggestedName() const { return m_waiting ? m_waiting->name : QString(); }
    // Writes the waiting file to url (a file: URL or a local path). False, with the
    // reason in lastError(), when nothing waits or the file cannot be written.
    bool saveTo(const QUrl& url);
    // The user closed the dialog: the waiting save ends as cancelled.
    void cancel();
    QString lastError() const { return m_lastError; }

Q_SIGNALS:
    // The view should ask where to save a file suggested to be named fileName.
    void saveRequested(const QString& fileName);
    void waitingChanged();

private:
    struct Waiting {
        QString name;
        QByteArray bytes;
        PCancelable<void> result;
    };
    std::optional<Waiting> take();

    std::optional<Waiting> m_waiting;
    QString m_lastError;
};

}  // namespace veltra
