// The camera QR scanner without a camera: frames built from a generated QR code, in the
// pixel formats cameras deliver, are decoded through the scanner's own paths (luminance
// straight from the Y plane, or the mapped RGB picture), and through a video sink as a
// VideoOutput would feed it. The first code ends the scan.
#include "core/Clock.h"
#include "host/viewmodels/QrCodes.h"
#include "host/viewmodels/QrFrameScanner.h"

#include <QSignalSpy>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtTest>

#include <cstring>

using namespace veltra;

Q_DECLARE_METATYPE(QVideoFrameFormat::PixelFormat)

namespace {

const QString kCode = QStringLiteral("2.0.0|app|01HZPROJECT0000000000000000|admin|12345");

QImage codePicture() { return renderQrImage(kCode, 6).convertToFormat(QImage::Format_Grayscale8); }
QImage blankPicture() {
    QImage white(240, 240, QImage::Format_Grayscale8);
    white.fill(255);
    return white;
}

// A frame of format holding the grey picture (width even, as packed YUV needs).
QVideoFrame frameOf(const QImage& grey, QVideoFrameFormat::PixelFormat format) {
    QVideoFrame frame(QVideoFrameFormat(grey.size(), format));
    if (!frame.map(QVideoFrame::WriteOnly)) return {};
    const int w = grey.width();
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* luma = grey.constScanLine(y);
        uchar* row = frame.bits(0) + y * frame.bytesPerLine(0);
        switch (format) {
        case QVideoFrameFormat::Format_Y8:
        case QVideoFrameFormat::Format_NV12:
            std::memcpy(row, luma, size_t(w));
            break;
        case QVideoFrameFormat::Format_YUYV:
        case QVideoFrameFormat::Format_UYVY: {
            const int lumaAt = format == QVideoFrameFormat::Format_YUYV ? 0 : 1;
            for (int x = 0; x < w; ++x) {
                row[2 * x + lumaAt] = luma[x];
                row[2 * x + 1 - lumaAt] = 128;
            }
            break;
        }
        case QVideoFrameFormat::Format_BGRA8888:
            for (int x = 0; x < w; ++x) {
                row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = luma[x];
                row[4 * x + 3] = 255;
            }
            break;
        default:
            break;
        }
    }
    if (format == QVideoFrameFormat::Format_NV12) {
        for (int y = 0; y < grey.height() / 2; ++y)
            std::memset(frame.bits(1) + y * frame.bytesPerLine(1), 128, size_t(w));
    }
    frame.unmap();
    return frame;
}

}  // namespace

class TestViewModelsQrCamera : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void framesOfEveryCameraFormat_data() {
        QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
        QTest::newRow("grey") << QVideoFrameFormat::Format_Y8;
        QTest::newRow("NV12") << QVideoFrameFormat::Format_NV12;
        QTest::newRow("YUYV") << QVideoFrameFormat::Format_YUYV;
        QTest::newRow("UYVY") << QVideoFrameFormat::Format_UYVY;
        QTest::newRow("BGRA") << QVideoFrameFormat::Format_BGRA8888;
    }
    void framesOfEveryCameraFormat() {
        QFETCH(QVideoFrameFormat::PixelFormat, format);
        const QImage picture = codePicture();
        QVERIFY(picture.width() % 2 == 0);
        QCOMPARE(QrFrameScanner::decodeFrame(frameOf(picture, format)), kCode);
        QCOMPARE(QrFrameScanner::decodeFrame(frameOf(blankPicture(), format)), QString());
    }

    void invalidFrameHasNoCode() { QCOMPARE(QrFrameScanner::decodeFrame(QVideoFrame()), QString()); }

    // Frames arrive through the sink: a frame without a code leaves the scan running, the
    // first code ends it, and later frames are not decoded.
    void firstCodeThroughTheSinkEndsTheScan() {
        ScopedVirtualClock time;
        QrFrameScanner scanner;
        QVideoSink sink;
        scanner.setVideoSink(&sink);
        QSignalSpy found(&scanner, &QrFrameScanner::codeFound);
        QVERIFY(scanner.isActive());

        sink.setVideoFrame(frameOf(blankPicture(), QVideoFrameFormat::Format_NV12));
        QCOMPARE(found.count(), 0);
        QVERIFY(scanner.isActive());

        // Within the decode interval a frame is skipped, even one with a code.
        time.clock.advance(QrFrameScanner::kDecodeIntervalMs / 2);
        sink.setVideoFrame(frameOf(codePicture(), QVideoFrameFormat::Format_NV12));
        QCOMPARE(found.count(), 0);

        time.clock.advance(QrFrameScanner::kDecodeIntervalMs);
        sink.setVideoFrame(frameOf(codePicture(), QVideoFrameFormat::Format_NV12));
        QCOMPARE(found.count(), 1);
        QCOMPARE(found.front().front().toString(), kCode);
        QVERIFY(!scanner.isActive());

        time.clock.advance(QrFrameScanner::kDecodeIntervalMs);
        sink.setVideoFrame(frameOf(codePicture(), QVideoFrameFormat::Format_YUYV));
        QCOMPARE(found.count(), 1);

        // Shown again, it scans again.
        scanner.setActive(true);
        sink.setVideoFrame(frameOf(codePicture(), QVideoFrameFormat::Format_Y8));
        QCOMPARE(found.count(), 2);
    }
};

QTEST_MAIN(TestViewModelsQrCamera)
#include "test_viewmodels_qr_camera.moc"
