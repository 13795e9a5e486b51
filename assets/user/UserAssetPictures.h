#pragma once
// What the picture provider may read of the user's assets from its loader threads: per id
// the readiness and the content, with pictures decoded once on first use. The list updates
// it on the interface thread; every change raises the id's revision so cached renders go stale.
#include "assets/user/AssetImageProvider.h"

#include <QHash>
#include <QMutex>

#include <memory>

namespace veltra {

class AssetNode;

class UserAssetPictures : public std::enable_shared_from_this<UserAssetPictures> {
public:
    void update(const AssetNode& node, bool failed);
    void remove(const QString& id);
    void clear();

    std::optional<AssetImageProvider::UserContent> lookup(const QString& id) const;
    // A lookup for AssetImageProvider::setUserLookup that keeps this store alive.
    AssetImageProvider::UserLookup lookupFunction();
    int decodeCount() const;

private:
    struct Entry {
        bool ready = false;
        bool failed = false;
        QByteArray svg;
        std::string dataUrl;
        QImage picture;
        bool decoded = false;
        quint64 revision = 0;
    };

    mutable QMutex m_mutex;
    mutable QHash<QString, Entry> m_entries;
    mutable int m_decodes = 0;
    quint64 m_revision = 0;
};

}  // namespace veltra
