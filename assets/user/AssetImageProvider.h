#pragma once
// Pictures for the views' Image items: "image://assets/<key or path>?color=<colour>&fallback=<key>".
// A key is an application asset key ("icon:play") or a user asset id; SVGs draw in the
// colour, pictures are tinted. Rendered pictures are cached by id and size; a user asset's
// render goes stale when its revision changes. A user asset that is still loading draws the
// placeholder (never cached); the view shows it pulsing while UserAssets::isLoading says so.
#include <QColor>
#include <QHash>
#include <QMutex>
#include <QQuickImageProvider>

#include <functional>
#include <memory>
#include <optional>

namespace veltra {

class ModelAssets;

class AssetImageProvider : public QQuickImageProvider {
public:
    // Looks up a user asset's content: SVG text, or picture bytes (none: not a user asset).
    struct UserContent {
        QByteArray svg;
        QImage picture;
        bool ready = true;
        // The download failed: the fallback icon stands in.
        bool failed = false;
        // Changes whenever the content or state changes.
        quint64 revision = 0;
    };
    using UserLookup = std::function<std::optional<UserContent>(const QString& id)>;

    explicit AssetImageProvider(ModelAssets* assets);
    // Keeps the manifest reader alive as long as the provider (the engine owns providers).
    explicit AssetImageProvider(std::shared_ptr<ModelAssets> assets);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
    // The active user's assets (none: application assets only); drops the cache.
    void setUserLookup(UserLookup lookup);
    void clearCache();
    int cacheSize() const;

    // The pulsing placeholder's still frame: a soft round shape.
    static QImage placeholder(QSize size);

private:
    struct Rendered {
        QImage image;
        bool cacheable = true;
        // The user asset drawn, and its revision then (empty: none).
        QString userId;
        quint64 revision = 0;
    };
    Rendered render(const QString& key, const QColor& color, QSize size, const QString& fallback);
    std::optional<UserContent> userContent(const QString& key) const;

    std::shared_ptr<ModelAssets> m_ownedAssets;
    ModelAssets* m_assets;
    UserLookup m_userLookup;
    mutable QMutex m_mutex;
    QHash<QString, Rendered> m_cache;
};

}  // namespace veltra
