#include "host/FirstFrameCapture.h"

#include <QCoreApplication>
#include <QImageWriter>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>

namespace veltra {

namespace {

constexpr int kLoading = 2;  // Image.Loading and Loader.Loading in QML
constexpr std::int64_t kPollMs = 100;

bool anyLoading(const QQuickItem* item, const char* className) {
    if (item->inherits(className) && item->property("status").toInt() == kLoading) return true;
    for (const QQuickItem* child : item->childItems())
        if (anyLoading(child, className)) return true;
    return false;
}

}  // namespace

FirstFrameCapture::FirstFrameCapture(QQuickWindow* window, QString outputPath, QObject* parent)
    : QObject(parent), m_window(window), m_outputPath(std::move(outputPath)) {
    // Queued: the render loop may emit from its own thread, and grabbing inside the
    // signal would re-enter the renderer.
    connect(window, &QQuickWindow::frameSwapped, this, &FirstFrameCapture::onFrameSwapped, Qt::QueuedConnection);
    m_timeLimit.start(kTimeLimitMs, [this] {
        std::fprintf(stderr, "veltra: the first page was not drawn within %lld s; no screenshot written\n",
                     static_cast<long long>(kTimeLimitMs / 1000));
        finish(1);
    });
}

void FirstFrameCapture::watch(QObject* readySource) {
    m_readySource = readySource;
    if (!readySource) return;
    const QMetaObject* meta = readySource->metaObject();
    const int index = meta->indexOfProperty("ready");
    if (index < 0) {
        // A page without the flag counts as ready once drawn.
        m_ready = true;
    } else if (const QMetaProperty property = meta->property(index); property.hasNotifySignal()) {
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("onReadyChanged()"));
        connect(readySource, property.notifySignal(), this, slot);
    }
    onReadyChanged();
}

void FirstFrameCapture::onReadyChanged() {
    if (!m_ready && m_readySource) m_ready = m_readySource->property("ready").toBool();
    // Ask for a frame drawn after the page became ready.
    if (m_ready && m_window) m_window->update();
}

void FirstFrameCapture::onFrameSwapped() {
    if (m_done || !settled()) return;
    if (!m_pageCondition || m_armed) capture();
}

void FirstFrameCapture::setPageCondition(std::function<bool()> condition) {
    m_pageCondition = std::move(condition);
    // The condition may turn true without a frame (the account logs in behind a page
    // that does not change), so it is also polled.
    m_poll.start(kPollMs, [this] { poll(); });
}

bool FirstFrameCapture::imagesLoading() const {
    return m_window && m_window->contentItem() && anyLoading(m_window->contentItem(), "QQuickImageBase");
}

bool FirstFrameCapture::loadersLoading() const {
    return m_window && m_window->contentItem() && anyLoading(m_window->contentItem(), "QQuickLoader");
}

bool FirstFrameCapture::settled() const {
    if (!m_ready || !m_window || imagesLoading()) return false;
    return !m_pageCondition || (m_pageCondition() && !loadersLoading());
}

void FirstFrameCapture::poll() {
    if (m_done) return;
    m_poll.start(kPollMs, [this] { poll(); });
    if (m_armed || m_settle.isActive() || !settled()) return;
    m_settle.start(kSettleMs, [this] {
        if (!settled()) return;  // the next poll starts over
        m_armed = true;
        m_window->update();
    });
}

void FirstFrameCapture::capture() {
    const QImage image = m_window->grabWindow();
    QImageWriter writer(m_outputPath, "png");
    if (image.isNull() || !writer.write(image)) {
        std::fprintf(stderr, "veltra: cannot write the screenshot %s: %s\n", qPrintable(m_outputPath),
                     image.isNull() ? "the window could not be grabbed" : qPrintable(writer.errorString()));
        finish(1);
        return;
    }
    std::printf("%s\n", qPrintable(m_outputPath));
    std::fflush(stdout);
    finish(0);
}

void FirstFrameCapture::finish(int exitCode) {
    m_done = true;
    m_timeLimit.stop();
    m_poll.stop();
    m_settle.stop();
    QCoreApplication::exit(exitCode);
}

}  // namespace veltra
