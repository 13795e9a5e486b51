/*
 * Serves Qt Quick image requests for asset keys. requestImage checks a cache keyed by id and size.
 * A user asset hit is reused only while the user lookup still reports the same revision. On a
 * miss, the id is split into a key and query options, and render draws it. render tries the user
 * lookup first, then the application manifest, with a fallback key or the placeholder when nothing
 * draws. m_mutex guards the lookup, the cache and manifest access, and render is called without
 * holding it.
 */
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

// m_ownedAssets is declared before m_assets, so it is set first and get() here already sees the
// moved-in pointer; reordering those members would leave m_assets null.
AssetImageProvider::AssetImageProvider(std::shared_ptr<ModelAssets> assets)
    : QQuickImageProvider(QQuickImageProvider::Image), m_ownedAssets(std::move(assets)), m_assets(m_ownedAssets.get()) {}

QImage AssetImageProvider::placeholder(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(140, 140, 140, 90));
    // The ellipse is inset 15% on every side: for 48 × 48 that is 7.2 px, leaving a 33.6 px
    // circle.
    p.drawEllipse(QRectF(image.rect()).adjusted(size.width() * .15, size.height() * .15, -size.width() * .15, -size.height() * .15));
    return image;
}

void AssetImageProvider::setUserLookup(UserLookup lookup) {
    QMutexLocker lock(&m_mutex);
    m_userLookup = std::move(lookup);
    // Cached renders may come from the previous lookup's assets, so they are all dropped.
    m_cache.clear();
}

std::optional<AssetImageProvider::UserContent> AssetImageProvider::userContent(const QString& key) const {
    UserLookup lookup;
    {
        QMutexLocker lock(&m_mutex);
        // The lookup is copied under the lock and called outside it, so a slow or re-entrant
        // lookup never runs while m_mutex is held.
        lookup = m_userLookup;
    }
    return lookup ? lookup(key) : std::nullopt;
}

QImage AssetImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    // A missing or empty requested size renders at 48 × 48; the size is part of the cache key, so
    // each size caches separately.
    const QSize want = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(48, 48);
    const QString cacheKey = id + u'@' + QString::number(want.width()) + u'x' + QString::number(want.height());
    {
        QMutexLocker lock(&m_mutex);
        if (auto it = m_cache.constFind(cacheKey); it != m_cache.constEnd()) {
            const Rendered hit = *it;
            // Unlocked before userContent, which takes m_mutex itself; QMutex is not recursive, so
            // keeping the lock would deadlock.
            lock.unlock();
            const std::optional<UserContent> now = hit.userId.isEmpty() ? std::nullopt : userContent(hit.userId);
            // A user asset that changed revision, or that the lookup no longer knows, falls
            // through and is rendered again.
            if (hit.userId.isEmpty() || (now && now->revision == hit.revision)) {
                if (size) *size = hit.image.size();
                return hit.image;
            }
        }
    }
    const qsizetype q = id.indexOf(u'?');
    // Views percent-encode the key in the picture address ("icon%3Ahome"); keys never hold "%".
    const QString key = QUrl::fromPercentEncoding((q < 0 ? id : id.left(q)).toUtf8());
    const QUrlQuery query(q < 0 ? QString() : id.mid(q + 1));
    const QString colorText = query.queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded);
    // An unparseable colour gives an invalid QColor, which means no tint below.
    const QColor color = colorText.isEmpty() ? QColor() : QColor::fromString(colorText);
    const Rendered rendered = render(key, color, want, query.queryItemValue(QStringLiteral("fallback"), QUrl::FullyDecoded));
    QMutexLocker lock(&m_mutex);
    // Uncacheable renders, such as loading or failed user assets, are returned but not stored, so
    // the next request asks again.
    if (rendered.cacheable) m_cache.insert(cacheKey, rendered);
    if (size) *size = rendered.image.size();
    return rendered.image;
}

AssetImageProvider::Rendered AssetImageProvider::render(const QString& key, const QColor& color, QSize size,
                                                        const QString& fallback) {
    // The fallback is rendered with no fallback of its own, and a fallback equal to the key is
    // ignored, so this never recurses more than one level. The result keeps the first user asset's
    // id and revision, so its cache entry goes stale when that asset changes.
    auto withFallback = [&](Rendered out) {
        if (!fallback.isEmpty() && fallback != key) {
            Rendered fb = render(fallback, color, size, {});
            fb.cacheable = fb.cacheable && out.cacheable;
            if (fb.userId.isEmpty()) {
                fb.userId = out.userId;
                fb.revision = out.revision;
            }
            return fb;
        }
        out.image = placeholder(size);
        return out;
    };

    if (const std::optional<UserContent> user = userContent(key)) {
        Rendered out;
        out.userId = key;
        out.revision = user->revision;
        // Not ready and not failed means still loading.
        if (!user->ready) {
            // Loading: the placeholder for now; failed: the fallback until a retry succeeds.
            out.cacheable = false;
            if (!user->failed) {
                out.image = placeholder(size);
                return out;
            }
            return withFallback(out);
        }
        if (!user->svg.isEmpty()) {
            out.image = renderSvgIcon(user->svg, color, size);
        } else if (!user->picture.isNull()) {
            const QImage scaled = user->picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            out.image = color.isValid() ? tintPicture(scaled, color, color.alpha() == 0) : scaled;
        }
        // Ready content with neither SVG nor a decodable picture is treated like a failure and
        // goes to the fallback.
        if (!out.image.isNull()) return out;
        return withFallback(out);
    }

    QString path;
    std::optional<QByteArray> svg;
    {
        QMutexLocker lock(&m_mutex);
        // A key starting with '/' is used as a path directly; anything else is resolved through
        // the manifest.
        path = key.startsWith(u'/') ? key : m_assets->assetPath(key.toStdString());
        if (path.contains(QLatin1String(".svg"))) svg = m_assets->fetchSvgAsset(path);
    }
    Rendered out;
    if (svg) {
        out.image = renderSvgIcon(*svg, color, size);
    } else if (!path.isEmpty()) {
        // A non-SVG path, or an SVG whose fetch gave nothing, loads as a picture file; an empty
        // path skips straight to the fallback.
        out.image.load(ModelAssets::resourceFile(path));
        if (!out.image.isNull()) {
            out.image = out.image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            if (color.isValid()) out.image = tintPicture(out.image, color, color.alpha() == 0);
        }
    }
    if (out.image.isNull()) return withFallback(out);
    return out;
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
