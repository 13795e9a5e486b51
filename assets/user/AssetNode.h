#pragma once
// One user asset: a room, device or floor-plan picture the interface document names by id.
// Its content lives in config.base64 as a data URL; SVG text is also kept as text, and a
// sprite sheet keeps its decoded picture so that its icons are cut from one decode.
#include "core/Json.h"

#include <QByteArray>
#include <QImage>

#include <memory>
#include <optional>
#include <string>

namespace veltra {

class AssetNode;
using AssetNodePtr = std::shared_ptr<AssetNode>;

class AssetNode {
public:
    // The record of the document or the assets file; id names it when the record has none.
    static AssetNodePtr fromJSON(const std::string& id, const json::object& record);

    const std::string& id() const { return m_id; }
    // "svg", "static", "image", "gif", "sprite-icon" or "component".
    const std::string& type() const { return m_type; }
    const std::string& md5() const { return m_md5; }
    // md5, else id.
    const std::string& name() const { return m_md5.empty() ? m_id : m_md5; }
    const json::object& config() const { return m_config; }
    std::string base64() const;
    // A content URL that is neither empty nor the empty octet-stream URL.
    bool isReady() const;
    // Content that a changed md5 makes stale: a data URL or SVG text.
    bool hasContent() const;

    // SVG text (data.content of an SVG asset).
    const QByteArray& svgText() const { return m_svg; }
    // The server's record over this one: its members win, the content stays unless the
    // server's record brings its own.
    void mergeServerRecord(const json::object& record);
    // Stores SVG text and its data URL.
    void setSvgContent(const QByteArray& svg);
    // Stores a data URL and the mime record it was sniffed with.
    void setDataUrl(const std::string& url, const json::object& mime);
    // The decoded picture of a sprite sheet, decoded from the data URL once; null when it
    // does not decode.
    const QImage& spritePicture() const;
    int spriteDecodes() const { return m_spriteDecodes; }

    std::string configText(std::string_view key) const;
    int configInt(std::string_view key) const;

    // {id, type, md5, config}; with exportData also {data: {content}} (SVG text only).
    json::object toJSON(bool exportData = false) const;

private:
    std::string m_id;
    std::string m_type;
    std::string m_md5;
    json::object m_config;
    QByteArray m_svg;
    mutable std::optional<QImage> m_sprite;
    mutable int m_spriteDecodes = 0;
};

}  // namespace veltra
