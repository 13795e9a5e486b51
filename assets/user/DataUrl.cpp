/*
 * Encodes and decodes the data URLs that hold asset content: SVG as percent-encoded text, other
 * bytes as base64. decodeDataUrl splits either form back into a mime and bytes.
 */
#include "assets/user/DataUrl.h"

#include <QUrl>

namespace veltra {

std::string svgDataUrl(const QByteArray& svgText) {
    // The characters encodeURIComponent leaves alone, so saved URLs read the same.
    return "data:image/svg+xml;charset=utf8," + QUrl::toPercentEncoding(QString::fromUtf8(svgText), "!'()*").toStdString();
}

std::string base64DataUrl(const std::string& mime, const QByteArray& bytes) {
    // An empty mime falls back to application/octet-stream, so empty bytes with no mime give
    // exactly kEmptyOctetStreamDataUrl.
    return "data:" + (mime.empty() ? std::string("application/octet-stream") : mime) + ";base64," +
           bytes.toBase64().toStdString();
}

std::optional<DecodedDataUrl> decodeDataUrl(std::string_view url) {
    if (!url.starts_with("data:")) return std::nullopt;
    const std::size_t comma = url.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    // Everything between "data:" and the first comma is the header: for
    // "data:image/png;base64,AAAA" the header is "image/png;base64" and the mime becomes
    // "image/png".
    const std::string_view head = url.substr(5, comma - 5);
    const std::string_view body = url.substr(comma + 1);
    const QByteArray raw(body.data(), qsizetype(body.size()));
    DecodedDataUrl out;
    out.mime = std::string(head.substr(0, head.find(';')));
    // Only a header ending in ;base64 is decoded as base64; any other, such as SVG's
    // ;charset=utf8, is read as percent-encoding.
    if (head.ends_with(";base64")) {
        const auto decoded = QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors);
        // Invalid base64 rejects the whole URL rather than returning partial bytes.
        if (!decoded) return std::nullopt;
        out.bytes = decoded.decoded;
    } else {
        out.bytes = QByteArray::fromPercentEncoding(raw);
    }
    return out;
}

bool isReadyDataUrl(std::string_view url) { return !url.empty() && url != kEmptyOctetStreamDataUrl; }

}  // namespace veltra
