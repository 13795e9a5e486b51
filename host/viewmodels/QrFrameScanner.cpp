/*
 * Decodes camera frames for QR codes. setVideoSink routes the sink's frames to onFrame, which
 * drops those inside the decode interval, and scanFrame ends the scan at the first code.
 * decodeFrame takes the cheapest route to grey samples that the pixel format allows. The device
 * watcher is made on first use and owned as a child.
 */
#include "host/viewmodels/QrFrameScanner.h"

#include "core/Clock.h"
#include "host/viewmodels/QrCodes.h"

#include <QCameraDevice>
#include <QImage>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <optional>

namespace veltra {

namespace {

// Where the 8-bit luminance of a mapped frame lies: plane 0, byte offset of the first
// sample and bytes between samples; nullopt for formats without one.
struct LumaLayout {
    int offset = 0;
    int pixStride = 1;
};

// Planar and semi-planar YUV and Y8 keep Y one byte per pixel in plane 0. Packed YUYV interleaves
// it at every other byte from byte 0, and UYVY from byte 1.
std::optional<LumaLayout> lumaLayout(QVideoFrameFormat::PixelFormat format) {
    switch (format) {
    case QVideoFrameFormat::Format_Y8:
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YUV422P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_IMC1:
    case QVideoFrameFormat::Format_IMC2:
    case QVideoFrameFormat::Format_IMC3:
    case QVideoFrameFormat::Format_IMC4:
        return LumaLayout{0, 1};
    case QVideoFrameFormat::Format_YUYV:
        return LumaLayout{0, 2};
    case QVideoFrameFormat::Format_UYVY:
        return LumaLayout{1, 2};
    default:
        return std::nullopt;
    }
}

}  // namespace

QrFrameScanner::QrFrameScanner(QObject* parent) : QObject(parent) {}

QrFrameScanner::~QrFrameScanner() = default;

void QrFrameScanner::ensureDevices() const {
    if (m_devices) return;
    auto* self = const_cast<QrFrameScanner*>(this);
    // Parented to the scanner so it goes with it; a const getter creates it, hence the const_cast
    // and the mutable member.
    m_devices = new QMediaDevices(self);
    connect(m_devices, &QMediaDevices::videoInputsChanged, self, &QrFrameScanner::cameraAvailableChanged);
}

bool QrFrameScanner::cameraAvailable() const {
    ensureDevices();
    return !QMediaDevices::videoInputs().isEmpty();
}

void QrFrameScanner::setVideoSink(QVideoSink* sink) {
    if (m_sink == sink) return;
    // Disconnects the old sink first, so a replaced sink's frames stop arriving; a null sink
    // leaves nothing connected.
    QObject::disconnect(m_frames);
    m_sink = sink;
    if (sink) m_frames = connect(sink, &QVideoSink::videoFrameChanged, this, &QrFrameScanner::onFrame);
    Q_EMIT videoSinkChanged();
}

void QrFrameScanner::setActive(bool active) {
    if (m_active == active) return;
    m_active = active;
    // So the first frame after reactivation is decoded without waiting for the interval.
    m_lastDecodeMs = -1;
    Q_EMIT activeChanged();
}

void QrFrameScanner::onFrame(const QVideoFrame& frame) {
    if (!m_active) return;
    const std::int64_t now = clock().monotonicMs();
    // With the last decode at 1000 ms and frames every 33 ms, the frames at 1033 to 1132 are
    // dropped and the one at 1165 is decoded.
    if (m_lastDecodeMs >= 0 && now - m_lastDecodeMs < kDecodeIntervalMs) return;
    m_lastDecodeMs = now;
    scanFrame(frame);
}

bool QrFrameScanner::scanFrame(const QVideoFrame& frame) {
    if (!m_active) return false;
    const QString code = decodeFrame(frame);
    if (code.isEmpty()) return false;
    // Active goes off before codeFound, so a slot may turn scanning back on and later frames
    // decode again.
    setActive(false);
    Q_EMIT codeFound(code);
    return true;
}

QString QrFrameScanner::decodeFrame(const QVideoFrame& frame) {
    if (!frame.isValid()) return {};
    const std::optional<LumaLayout> luma = lumaLayout(frame.pixelFormat());
    const QImage::Format imageFormat = QVideoFrameFormat::imageFormatFromPixelFormat(frame.pixelFormat());
    QVideoFrame mapped(frame);
    // If the format has neither a Y plane nor a QImage equivalent, or mapping fails, the toImage
    // route below is used.
    if ((luma || imageFormat != QImage::Format_Invalid) && mapped.map(QVideoFrame::ReadOnly)) {
        QString code;
        if (luma) {
            code = decodeQrLuminance(mapped.bits(0) + luma->offset, mapped.width(), mapped.height(),
                                     mapped.bytesPerLine(0), luma->pixStride);
        } else {
            // A view of the mapped memory; decodeQrImage copies it before the unmap.
            const QImage view(mapped.bits(0), mapped.width(), mapped.height(), mapped.bytesPerLine(0), imageFormat);
            code = decodeQrImage(view);
        }
        mapped.unmap();
        return code;
    }
    // Compressed and GPU frames.
    return decodeQrImage(frame.toImage());
}

}  // namespace veltra
