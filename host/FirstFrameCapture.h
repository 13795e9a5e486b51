#pragma once
// Writes the first page a window settles on as PNG, then ends the event loop: exit code 0
// once the file is written, 1 when writing fails or nothing settles within the time limit.
//
// Settled means: the page reports `ready` (a boolean property of readySource), no image in
// the window is still loading, and a frame was swapped after that. A page condition (the
// route of --route reached, for example) adds to it: the condition holds, no Loader is
// still loading, and all of that stays true for the settle time before the frame that is
// captured.
#include "core/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QQuickWindow;

namespace veltra {

class FirstFrameCapture : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kTimeLimitMs = 20'000;
    // How long a page with a condition must stay settled (animations, late bindings).
    static constexpr std::int64_t kSettleMs = 600;

    FirstFrameCapture(QQuickWindow* window, QString outputPath, QObject* parent = nullptr);

    // Starts watching readySource (the page's root object); call once it exists.
    void watch(QObject* readySource);
    // The page is not the first one: wait for condition, then settle (see above).
    void setPageCondition(std::function<bool()> condition);

private Q_SLOTS:
    void onReadyChanged();

private:
    void onFrameSwapped();
    bool imagesLoading() const;
    bool loadersLoading() const;
    bool settled() const;
    void poll();
    void capture();
    void finish(int exitCode);

    QPointer<QQuickWindow> m_window;
    QPointer<QObject> m_readySource;
    QString m_outputPath;
    std::function<bool()> m_pageCondition;
    bool m_ready = false;
    // The settle time passed with the page settled: the next frame is captured.
    bool m_armed = false;
    bool m_done = false;
    Timer m_timeLimit;
    Timer m_poll;
    Timer m_settle;
};

}  // namespace veltra
