/*
 * Keeps a mutex-guarded snapshot of each user asset for the image provider's loader threads.
 * update copies in a node's readiness, failure flag, SVG text and data URL, and takes a new
 * revision only when something changed. lookup decodes a picture lazily on first request and
 * returns a copy of the entry.
 */
#include "assets/user/UserAssetPictures.h"

#include "assets/user/AssetNode.h"
#include "assets/user/DataUrl.h"

#include <QMutexLocker>

namespace veltra {

void UserAssetPictures::update(const AssetNode& node, bool failed) {
    const QString id = QString::fromStdString(node.id());
    QMutexLocker lock(&m_mutex);
    Entry& e = m_entries[id];
    const bool ready = node.isReady();
    // The data URL is kept only for ready nodes without SVG text; nodes with SVG text are served
    // from that text.
    std::string url = ready && node.svgText().isEmpty() ? node.base64() : std::string();
    // Unchanged state keeps the old revision so cached renders stay valid. A revision of 0 marks a
    // fresh entry, which always takes a new revision.
    if (e.ready == ready && e.failed == failed && e.svg == node.svgText() && e.dataUrl == url && e.revision) return;
    e.ready = ready;
    e.failed = failed;
    e.svg = node.svgText();
    // A new URL discards the decoded picture so lookup decodes again; an unchanged URL keeps it.
    if (e.dataUrl != url) {
        e.dataUrl = std::move(url);
        e.picture = QImage();
        e.decoded = false;
    }
    // Revisions come from one counter shared by all ids, so each change gets a number not used
    // before.
    e.revision = ++m_revision;
}

void UserAssetPictures::remove(const QString& id) {
    QMutexLocker lock(&m_mutex);
    m_entries.remove(id);
}

void UserAssetPictures::clear() {
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
}

std::optional<AssetImageProvider::UserContent> UserAssetPictures::lookup(const QString& id) const {
    QMutexLocker lock(&m_mutex);
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return std::nullopt;
    Entry& e = *it;
    // Decoding happens under the lock, on the loader thread, once per URL: decoded stays true even
    // when the decode fails.
    if (e.ready && e.svg.isEmpty() && !e.decoded) {
        e.decoded = true;
        ++m_decodes;
        if (const auto decoded = decodeDataUrl(e.dataUrl)) {
            // A picture asset whose bytes are SVG draws like an SVG asset.
            if (decoded->mime == "image/svg+xml")
                e.svg = decoded->bytes;
            else
                e.picture.loadFromData(decoded->bytes);
        }
    }
    AssetImageProvider::UserContent c;
    c.svg = e.svg;
    c.picture = e.picture;
    c.ready = e.ready;
    c.failed = e.failed;
    c.revision = e.revision;
    return c;
}

AssetImageProvider::UserLookup UserAssetPictures::lookupFunction() {
    // The captured shared pointer keeps the store alive as long as the provider holds the lookup;
    // shared_from_this requires that the store is already owned by a shared_ptr.
    return [self = shared_from_this()](const QString& id) { return self->lookup(id); };
}

int UserAssetPictures::decodeCount() const {
    QMutexLocker lock(&m_mutex);
    return m_decodes;
}

}  // namespace veltra
