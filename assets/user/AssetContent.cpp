/*
 * Turns downloaded bytes into an asset node's content. SVG bytes are stored as text. Other bytes
 * are mime-sniffed and stored as a base64 data URL. A sprite icon is cut from its sheet's decoded
 * picture and re-encoded. Each step throws a typed asset error carrying the node id and the
 * request when there is nothing usable to store.
 */
#include "assets/user/AssetContent.h"

#include "assets/user/AssetErrors.h"
#include "assets/user/AssetMime.h"
#include "assets/user/DataUrl.h"

#include <QBuffer>
#include <QImageWriter>

namespace veltra {

namespace {

// The error detail every failure carries: the node id and the request string it came from.
json::object failure(const AssetNode& node, const std::string& request) {
    return json::object{{"id", node.id()}, {"request", request}};
}

void requireBytes(const AssetNode& node, const QByteArray& bytes, const std::string& request) {
    if (bytes.isEmpty()) throw EmptyAssetError("Empty asset", failure(node, request));
}

// The writer format of a picture mime type; PNG when the sheet's own type cannot be written.
QByteArray writerFormat(const std::string& mime) {
    // "image/jpeg" gives "jpeg", mapped to Qt's "jpg". A mime with no '/' makes find return npos,
    // and npos + 1 wraps to 0, so the whole text is used; an empty mime falls to "png".
    const QByteArray sub = QByteArray::fromStdString(mime.substr(mime.find('/') + 1));
    const QByteArray format = sub == "jpeg" ? QByteArray("jpg") : sub;
    return !format.isEmpty() && QImageWriter::supportedImageFormats().contains(format) ? format : QByteArray("png");
}

}  // namespace

std::string assetRequestPath(const AssetNode& node) {
    // "play.svg" is requested as "vosk-icons/play.svg", while "icons/play.svg" and any non-SVG id
    // go unchanged.
    if (node.type() == "svg" && !node.id().starts_with("icons/")) return "vosk-icons/" + node.id();
    return node.id();
}

void applySvgBytes(AssetNode& node, const QByteArray& bytes, const std::string& request) {
    requireBytes(node, bytes, request);
    node.setSvgContent(bytes);
}

void applyBlobBytes(AssetNode& node, const QByteArray& bytes, const std::string& request) {
    requireBytes(node, bytes, request);
    const json::object mime = sniffAssetMime(bytes);
    const std::string url = base64DataUrl(assetMimeType(mime), bytes);
    if (!isReadyDataUrl(url)) throw EmptyAssetError("Invalid base64!", failure(node, request));
    node.setDataUrl(url, mime);
}

void applySpriteCut(AssetNode& icon, const AssetNode& sheet) {
    const QImage& picture = sheet.spritePicture();
    if (picture.isNull())
        throw InvalidAssetError("Invalid sprite canvas!", json::object{{"id", icon.id()}, {"sprite", sheet.id()}});
    // The cut rectangle comes from the icon's own config, not the sheet's.
    const QRect rect(icon.configInt("spriteX"), icon.configInt("spriteY"), icon.configInt("width"),
                     icon.configInt("height"));
    const QImage cut = picture.copy(rect);
    json::object mime;
    if (const auto* m = sheet.config().if_contains("mime"); m && m->is_object()) mime = m->get_object();
    const QByteArray format = writerFormat(assetMimeType(mime));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(100);
    // A writer failure is reported as the same "Invalid sprite canvas!" error as a sheet that does
    // not decode.
    if (!writer.write(cut)) throw InvalidAssetError("Invalid sprite canvas!", json::object{{"id", icon.id()}, {"sprite", sheet.id()}});
    // A sheet whose own type cannot be written is cut to PNG: describe what was written.
    if (format == "png" && assetMimeType(mime) != "image/png") mime = sniffAssetMime(bytes);
    const std::string url = base64DataUrl(assetMimeType(mime), bytes);
    if (!isReadyDataUrl(url)) throw EmptyAssetError("Invalid base64!", json::object{{"id", icon.id()}});
    icon.setDataUrl(url, mime);
}

}  // namespace veltra
