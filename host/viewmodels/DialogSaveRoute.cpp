/*
 * Keeps at most one pending save, as a Waiting record holding the name, the bytes and the promise
 * that save() returned, and settles that promise when the view answers. take() is the only way the
 * record leaves, and it emits waitingChanged whenever it does.
 */
#include "host/viewmodels/DialogSaveRoute.h"

namespace veltra {

DialogSaveRoute::~DialogSaveRoute() {
    // A save still waiting at destruction is cancelled rather than left unsettled.
    if (auto waiting = take()) waiting->result.cancel();
}

std::optional<DialogSaveRoute::Waiting> DialogSaveRoute::take() {
    std::optional<Waiting> waiting = std::exchange(m_waiting, std::nullopt);
    if (waiting) Q_EMIT waitingChanged();
    return waiting;
}

PCancelable<void> DialogSaveRoute::save(const QString& fileName, const QByteArray& bytes) {
    if (auto earlier = take()) earlier->result.reject(CancelError(kCancelMessage));
    PCancelable<void> result;
    m_waiting = Waiting{fileName, bytes, result};
    m_lastError.clear();
    Q_EMIT waitingChanged();
    Q_EMIT saveRequested(fileName);
    return result;
}

bool DialogSaveRoute::saveTo(const QUrl& url) {
    if (!m_waiting) {
        m_lastError = QStringLiteral("Nothing to save");
        return false;
    }
    // A URL that is not a local file is turned into a string, preferring the local-path form; an
    // empty result counts as the user cancelling.
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::PreferLocalFile);
    if (path.isEmpty()) {
        cancel();
        return false;
    }
    Waiting waiting = *take();
    // Writing goes through a FileLogSaveRoute whose path callback ignores the suggested name and
    // returns the chosen path. Its returned promise is checked at once, without waiting.
    const PCancelable<void> written = FileLogSaveRoute([path](const QString&) { return path; }).save(waiting.name, waiting.bytes);
    if (written.isRejected()) {
        m_lastError = QString::fromStdString(errorMessage(written.error()));
        waiting.result.reject(written.error());
        return false;
    }
    m_lastError.clear();
    waiting.result.resolve();
    return true;
}

void DialogSaveRoute::cancel() {
    if (auto waiting = take()) waiting->result.reject(CancelError(kCancelMessage));
}

}  // namespace veltra
