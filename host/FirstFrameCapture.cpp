#include "host/FirstFrameCapture.h"

#include <QCoreApplication>
#include <QImageWriter>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>

namespace veltra {

namespace {

constexpr int kImageLoading = 2;  // Image.Loading in QML

bool anyImageLoading(const QQuickItem* item) {
    if (item->inherits("QQuickImageBase") && item->property("status").toInt() == kImageLoading) return true;
    for (const QQuickItem* child : item->childItems())
        if (anyImageLoading(child)) return true;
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
    if (m_done || !m_ready || !m_window || imagesLoading()) return;
    capture();
}

bool FirstFrameCapture::imagesLoading() const {
    return m_window && m_window->contentItem() && anyImageLoading(m_window->contentItem());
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
    QCoreApplication::exit(exitCode);
}

}  // namespace veltra
