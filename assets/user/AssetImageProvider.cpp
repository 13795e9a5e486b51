#include "assets/user/AssetImageProvider.h"

#include "assets/manifest/ModelAssets.h"
#include "assets/user/IconPainter.h"

#include <QFile>
#include <QMutexLocker>
#include <QPainter>
#include <QUrlQuery>

namespace veltra {

AssetImageProvider::AssetImageProvider(ModelAssets* assets)
    : QQuickImageProvider(QQuickImageProvider::Image), m_assets(assets) {}

QImage AssetImageProvider::placeholder(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(140, 140, 140, 90));
    p.drawEllipse(QRectF(image.rect()).adjusted(size.width() * .15, size.height() * .15, -size.width() * .15, -size.height() * .15));
    return image;
}

QImage AssetImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const QSize want = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(48, 48);
    const QString cacheKey = id + u'@' + QString::number(want.width()) + u'x' + QString::number(want.height());
    {
        QMutexLocker lock(&m_mutex);
        if (auto it = m_cache.constFind(cacheKey); it != m_cache.constEnd()) {
            if (size) *size = it->size();
            return *it;
        }
    }
    const qsizetype q = id.indexOf(u'?');
    const QString key = q < 0 ? id : id.left(q);
    const QUrlQuery query(q < 0 ? QString() : id.mid(q + 1));
    const QString colorText = query.queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded);
    const QColor color = colorText.isEmpty() ? QColor() : QColor::fromString(colorText);
    const QImage image = render(key, color, want, query.queryItemValue(QStringLiteral("fallback"), QUrl::FullyDecoded));
    QMutexLocker lock(&m_mutex);
    m_cache.insert(cacheKey, image);
    if (size) *size = image.size();
    return image;
}

QImage AssetImageProvider::render(const QString& key, const QColor& color, QSize size, const QString& fallback) {
    if (m_userLookup) {
        if (auto user = m_userLookup(key)) {
            if (!user->ready) return placeholder(size);
            if (!user->svg.isEmpty()) {
                QImage svg = renderSvgIcon(user->svg, color, size);
                if (!svg.isNull()) return svg;
            } else if (!user->picture.isNull()) {
                const QImage scaled = user->picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                if (!color.isValid()) return scaled;
                return tintPicture(scaled, color, color.alpha() == 0);
            }
            return fallback.isEmpty() || fallback == key ? placeholder(size) : render(fallback, color, size, {});
        }
    }
    QString path;
    std::optional<QByteArray> svg;
    {
        QMutexLocker lock(&m_mutex);
        path = key.startsWith(u'/') ? key : m_assets->assetPath(key.toStdString());
        if (path.contains(QLatin1String(".svg"))) svg = m_assets->fetchSvgAsset(path);
    }
    QImage image;
    if (svg) {
        image = renderSvgIcon(*svg, color, size);
    } else if (!path.isEmpty()) {
        image.load(ModelAssets::resourceFile(path));
        if (!image.isNull()) {
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            if (color.isValid()) image = tintPicture(image, color, color.alpha() == 0);
        }
    }
    if (image.isNull()) {
        if (!fallback.isEmpty() && fallback != key) return render(fallback, color, size, {});
        return placeholder(size);
    }
    return image;
}

void AssetImageProvider::clearCache() {
    QMutexLocker lock(&m_mutex);
    m_cache.clear();
}

int AssetImageProvider::cacheSize() const {
    QMutexLocker lock(&m_mutex);
    return int(m_cache.size());
}

}  // namespace veltra
