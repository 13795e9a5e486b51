#pragma once
// Writes the first page a window settles on as PNG, then ends the event loop: exit code 0
// once the file is written, 1 when writing fails or nothing settles within the time limit.
//
// Settled means: the page reports `ready` (a boolean property of readySource), no image in
// the window is still loading, and a frame was swapped after that.
#include "core/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QQuickWindow;

namespace veltra {

class FirstFrameCapture : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kTimeLimitMs = 20'000;

    FirstFrameCapture(QQuickWindow* window, QString outputPath, QObject* parent = nullptr);

    // Starts watching readySource (the page's root object); call once it exists.
    void watch(QObject* readySource);

private Q_SLOTS:
    void onReadyChanged();

private:
    void onFrameSwapped();
    bool imagesLoading() const;
    void capture();
    void finish(int exitCode);

    QPointer<QQuickWindow> m_window;
    QPointer<QObject> m_readySource;
    QString m_outputPath;
    bool m_ready = false;
    bool m_done = false;
    Timer m_timeLimit;
};

}  // namespace veltra
