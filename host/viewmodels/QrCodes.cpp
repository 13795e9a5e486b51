/*
 * Reads QR codes through ZXing and draws them through libqrencode. The image and file readers both
 * end in decodeQrLuminance, which holds the decode hints.
 */
#include "host/viewmodels/QrCodes.h"

#include "services/accounts/AccountErrors.h"

#include <QPainter>
#include <QUrl>

// Set before the ZXing header so that Result::text comes as UTF-8, which QString::fromStdString
// then reads.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <qrencode.h>

#include <memory>

namespace veltra {

QString decodeQrLuminance(const uchar* samples, int width, int height, int rowStride, int pixStride) {
    if (!samples || width <= 0 || height <= 0) return {};
    const ZXing::ImageView view(samples, width, height, ZXing::ImageFormat::Lum, rowStride, pixStride);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) return {};
    return QString::fromStdString(result.text());
}

QString decodeQrImage(const QImage& image) {
    if (image.isNull()) return {};
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // bytesPerLine is passed as the row stride because QImage rows may be padded past width bytes.
    return decodeQrLuminance(gray.constBits(), gray.width(), gray.height(), int(gray.bytesPerLine()));
}

QString decodeQrFile(const QString& path) {
    const QUrl url(path);
    const QString local = url.isLocalFile() ? url.toLocalFile() : path;
    const QImage image(local);
    if (image.isNull()) throw InvalidQrFileError("Invalid QR file!");
    const QString text = decodeQrImage(image);
    if (text.isEmpty()) throw InvalidQrFileError("Invalid QR file!");
    return text;
}

QImage renderQrImage(const QString& text, int moduleSize) {
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty() || moduleSize < 1) return {};
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) return {};
    constexpr int quietZone = 4;
    // A version 1 code is 21 modules wide, so at moduleSize 8 the picture is (21 + 8) * 8 = 232
    // pixels square.
    const int side = (code->width + 2 * quietZone) * moduleSize;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Bit 0 of each libqrencode module byte marks a dark module; the other bits are
            // ignored here.
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + quietZone) * moduleSize, (y + quietZone) * moduleSize, moduleSize, moduleSize,
                                 Qt::black);
        }
    }
    return image;
}

}  // namespace veltra
