/*
 * Keeps the code's picture at one pixel per module, rendered again whenever the text changes, and
 * scales it up at paint time. Saving renders a fresh picture at eight pixels per module.
 */
#include "host/viewmodels/QrCodeItem.h"

#include "host/viewmodels/QrCodes.h"

#include <QPainter>
#include <QUrl>

namespace veltra {

QrCodeItem::QrCodeItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void QrCodeItem::setText(const QString& text) {
    if (m_text == text) return;
    m_text = text;
    m_image = renderQrImage(text, 1);
    update();
    Q_EMIT textChanged();
}

void QrCodeItem::paint(QPainter* painter) {
    if (m_image.isNull()) return;
    const qreal side = qMin(width(), height());
    // Whole pixels per module keep the code sharp.
    const int scale = qMax(1, int(side / m_image.width()));
    // With a 200-pixel side and a 29-pixel picture, scale is 6 and drawn is 174, so the code sits
    // 13 pixels in from each edge.
    const int drawn = m_image.width() * scale;
    painter->drawImage(QRect(int((width() - drawn) / 2), int((height() - drawn) / 2), drawn, drawn), m_image);
}

bool QrCodeItem::saveTo(const QString& path) const {
    const QUrl url(path);
    const QString local = url.isLocalFile() ? url.toLocalFile() : path;
    const QImage picture = renderQrImage(m_text, 8);
    return !picture.isNull() && picture.save(local, "PNG");
}

}  // namespace veltra
