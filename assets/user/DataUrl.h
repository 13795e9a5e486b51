#pragma once
// Data URLs of asset content: SVG text as a URI-encoded UTF-8 URL, everything else base64.
#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

namespace veltra {

// What a failed or empty encoding produces; an asset holding it is not ready.
inline constexpr const char* kEmptyOctetStreamDataUrl = "data:application/octet-stream;base64,";

// "data:image/svg+xml;charset=utf8," followed by the URI-encoded text.
std::string svgDataUrl(const QByteArray& svgText);
// "data:{mime};base64,{bytes}"; an empty mime is application/octet-stream.
std::string base64DataUrl(const std::string& mime, const QByteArray& bytes);

struct DecodedDataUrl {
    std::string mime;
    QByteArray bytes;
};
// Decodes base64 and URI-encoded data URLs; nullopt for anything else.
std::optional<DecodedDataUrl> decodeDataUrl(std::string_view url);

// Non-empty and not the empty octet-stream URL.
bool isReadyDataUrl(std::string_view url);

}  // namespace veltra
