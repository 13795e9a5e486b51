#pragma once
// Pictures for the views' Image items: "image://assets/<key or path>?color=<colour>&fallback=<key>".
// A key is an application asset key ("icon:play") or a user asset id; SVGs draw in the
// colour, pictures are tinted. Rendered pictures are cached by id and size.
#include <QColor>
#include <QHash>
#include <QMutex>
#include <QQuickImageProvider>

#include <functional>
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
    };
    using UserLookup = std::function<std::optional<UserContent>(const QString& id)>;

    explicit AssetImageProvider(ModelAssets* assets);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
    void setUserLookup(UserLookup lookup) { m_userLookup = std::move(lookup); }
    void clearCache();
    int cacheSize() const;

    // The pulsing placeholder's still frame: a soft round shape.
    static QImage placeholder(QSize size);

private:
    QImage render(const QString& key, const QColor& color, QSize size, const QString& fallback);

    ModelAssets* m_assets;
    UserLookup m_userLookup;
    mutable QMutex m_mutex;
    QHash<QString, QImage> m_cache;
};

}  // namespace veltra
