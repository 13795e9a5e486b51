#pragma once
// Login codes as pictures: reading a code from a picture (file, dropped picture) and
// drawing one (the account's "Share" picture).
#include <QImage>
#include <QString>

namespace veltra {

// The text of the first QR code in image; empty when there is none.
QString decodeQrImage(const QImage& image);

// The same over 8-bit luminance samples: rowStride bytes from row to row, pixStride
// bytes from sample to sample (1 for a grey plane, 2 for the Y of packed YUYV).
QString decodeQrLuminance(const uchar* samples, int width, int height, int rowStride, int pixStride = 1);

// The text of the QR code in the picture file at path (a local path or a file: URL).
// Fails with InvalidQrFileError "Invalid QR file!" when the file cannot be read as a
// picture or holds no code.
QString decodeQrFile(const QString& path);

// The QR code of text as a black-on-white picture with a quiet zone, each module
// moduleSize pixels wide; a null image when text cannot be encoded.
QImage renderQrImage(const QString& text, int moduleSize = 8);

}  // namespace veltra
