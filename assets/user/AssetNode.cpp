/*
 * Builds and updates one asset node from a saved, embedded or server record. fromJSON reads id,
 * type, md5, config and any data.content SVG text, and decodes an SVG data URL when no text came
 * with the record. mergeServerRecord and the setters change config.base64, and a merge drops the
 * cached sprite and SVG text when that URL changes. Every content query goes through base64(), so
 * config.base64 is what the readiness checks, the sprite decode and the export all read.
 */
#include "assets/user/AssetNode.h"

#include "assets/user/DataUrl.h"
#include "core/DeepMerge.h"

namespace veltra {

namespace {

// A missing key and a non-string value both give the empty string, so callers test for emptiness
// rather than presence.
std::string textOf(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_string() ? std::string(asView(v->get_string())) : std::string();
}

}  // namespace

AssetNodePtr AssetNode::fromJSON(const std::string& id, const json::object& record) {
    auto node = std::make_shared<AssetNode>();
    node->m_id = textOf(record, "id");
    // The record's own id wins; the id passed in is used only when the record has no id or an
    // empty one.
    if (node->m_id.empty()) node->m_id = id;
    node->m_type = textOf(record, "type");
    node->m_md5 = textOf(record, "md5");
    // A missing or non-object config leaves the node with an empty config.
    if (const auto* c = record.if_contains("config"); c && c->is_object()) node->m_config = c->get_object();
    if (const auto* d = record.if_contains("data"); d && d->is_object()) {
        const std::string content = textOf(d->get_object(), "content");
        // An empty content string leaves m_svg empty, so the data-URL fallback below still runs.
        if (!content.empty()) node->m_svg = QByteArray::fromStdString(content);
    }
    // Saved and embedded SVG records carry only the data URL.
    if (node->m_svg.isEmpty() && node->m_type == "svg")
        if (const auto decoded = decodeDataUrl(node->base64()); decoded && decoded->mime == "image/svg+xml")
            node->m_svg = decoded->bytes;
    return node;
}

void AssetNode::mergeServerRecord(const json::object& record) {
    // The content URL before merging; comparing it afterwards tells whether the cached sprite and
    // SVG text still belong to this node.
    const std::string before = base64();
    if (const std::string type = textOf(record, "type"); !type.empty()) m_type = type;
    // Unlike type, an md5 that is an empty string still overwrites the local one.
    if (const auto* md5 = record.if_contains("md5"); md5 && md5->is_string()) m_md5 = std::string(asView(md5->get_string()));
    // The server's config is folded into the local one, so config.base64 changes only when the
    // server's config carries a base64 of its own.
    if (const auto* c = record.if_contains("config"); c && c->is_object()) mergeInto(m_config, c->get_object());
    if (base64() != before) {
        m_sprite.reset();
        m_svg.clear();
        // Only an svg-typed node gets text back from the new URL, and the URL's mime is not
        // checked here, unlike in fromJSON.
        if (const auto decoded = decodeDataUrl(base64()); decoded && m_type == "svg") m_svg = decoded->bytes;
    }
}

std::string AssetNode::base64() const { return textOf(m_config, "base64"); }

bool AssetNode::isReady() const { return isReadyDataUrl(base64()); }

// SVG text counts even without a ready URL, so a record that has only data.content still counts as
// holding content.
bool AssetNode::hasContent() const { return isReady() || !m_svg.isEmpty(); }

void AssetNode::setSvgContent(const QByteArray& svg) {
    m_svg = svg;
    // The text and its URL are stored together, so readiness checks and export both see the new
    // SVG.
    m_config["base64"] = svgDataUrl(svg);
}

void AssetNode::setDataUrl(const std::string& url, const json::object& mime) {
    m_config["base64"] = url;
    m_config["mime"] = mime;
    // The old sprite no longer matches the new URL; m_svg is left as it is.
    m_sprite.reset();
}

const QImage& AssetNode::spritePicture() const {
    // The picture is decoded once per content URL. A failed decode still stores a null picture, so
    // it is not retried until setDataUrl or a content-changing merge resets m_sprite.
    if (!m_sprite) {
        // Counting decodes lets callers check that all of a sheet's icons were cut from a single
        // decode.
        ++m_spriteDecodes;
        QImage picture;
        if (const auto decoded = decodeDataUrl(base64())) picture.loadFromData(decoded->bytes);
        m_sprite = std::move(picture);
    }
    return *m_sprite;
}

std::string AssetNode::configText(std::string_view key) const { return textOf(m_config, key); }

int AssetNode::configInt(std::string_view key) const {
    const auto* v = m_config.if_contains(key);
    if (!v) return 0;
    if (v->is_int64()) return int(v->get_int64());
    if (v->is_uint64()) return int(v->get_uint64());
    // Doubles truncate toward zero: 2.9 gives 2.
    if (v->is_double()) return int(v->get_double());
    // A numeric string such as "48" gives 48; a string QByteArray::toInt cannot parse gives 0.
    if (v->is_string()) return QByteArray::fromStdString(std::string(asView(v->get_string()))).toInt();
    return 0;
}

json::object AssetNode::toJSON(bool exportData) const {
    // The data section is left out by default, so saved records carry only the data URL, and
    // fromJSON rebuilds SVG text from it.
    json::object out{{"id", m_id}, {"type", m_type}, {"md5", m_md5}, {"config", m_config}};
    if (exportData) {
        json::object data;
        // A node without SVG text exports an empty data object.
        if (!m_svg.isEmpty()) data["content"] = m_svg.toStdString();
        out["data"] = std::move(data);
    }
    return out;
}

}  // namespace veltra
