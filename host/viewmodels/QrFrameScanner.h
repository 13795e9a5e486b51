#pragma once
// Reads login codes from a camera's live frames: the frames that reach videoSink (a
// VideoOutput's sink) are decoded, at most one every kDecodeIntervalMs, and the first
// code found ends the scan (codeFound, active off). cameraAvailable says whether the
// system has a camera at all; without one the view leaves the camera out.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

class QImage;
class QMediaDevices;
class QVideoFrame;

namespace veltra {

class QrFrameScanner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool cameraAvailable READ cameraAvailable NOTIFY cameraAvailableChanged)
    Q_PROPERTY(QVideoSink* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    // Frames are decoded only while active; the first code turns it off.
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
public:
    // Decoding a frame takes tens of milliseconds; a camera delivers one every 33.
    static constexpr std::int64_t kDecodeIntervalMs = 150;

    explicit QrFrameScanner(QObject* parent = nullptr);
    ~QrFrameScanner() override;

    bool cameraAvailable() const;
    QVideoSink* videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink* sink);
    bool isActive() const { return m_active; }
    void setActive(bool active);

    // Decodes one frame (ignoring the interval); true when it ended the scan.
    bool scanFrame(const QVideoFrame& frame);
    // The code in a frame, empty when none: luminance read straight from the Y plane of
    // YUV and grey formats, RGB formats from their mapped memory, anything else through
    // QVideoFrame::toImage.
    static QString decodeFrame(const QVideoFrame& frame);

Q_SIGNALS:
    void cameraAvailableChanged();
    void videoSinkChanged();
    void activeChanged();
    void codeFound(const QString& code);

private:
    void onFrame(const QVideoFrame& frame);

    // Made at the first question about cameras: the media stack starts only when a
    // view shows the camera part.
    void ensureDevices() const;
    mutable QMediaDevices* m_devices = nullptr;
    QPointer<QVideoSink> m_sink;
    QMetaObject::Connection m_frames;
    bool m_active = true;
    std::int64_t m_lastDecodeMs = -1;
};

}  // namespace veltra
