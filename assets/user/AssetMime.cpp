/*
 * Identifies asset bytes by their leading signature bytes. Every table entry that matches is
 * reported, in table order. An XML-prefixed SVG is tried only when nothing else matched.
 * assetMimeType and assetMimeCategory read the first reported type, so table order decides which
 * type wins.
 */
#include "assets/user/AssetMime.h"

#include <array>
#include <string_view>

namespace veltra {

namespace {

struct MagicType {
    std::string_view name;
    std::string_view mime;
    std::string_view extension;
    std::size_t offset;
    // Each entry is compared at offset, with '?' as a wildcard byte.
    std::string_view magic;  // '?' in magic matches any byte
};

using namespace std::string_view_literals;

// Pictures and sounds the server keeps, plus the containers that share their prefixes.
const std::array<MagicType, 22>& magicTable() {
    // Order matters: the first matching entry is the one assetMimeType returns.
    static const std::array<MagicType, 22> table{{
        {"png", "image/png", "png", 0, "\x89PNG\r\n\x1a\n"sv},
        {"jpg", "image/jpeg", "jpg", 0, "\xff\xd8\xff"sv},
        {"gif", "image/gif", "gif", 0, "GIF87a"sv},
        {"gif", "image/gif", "gif", 0, "GIF89a"sv},
        {"webp", "image/webp", "webp", 0, "RIFF????WEBP"sv},
        {"avif", "image/avif", "avif", 4, "ftypavif"sv},
        {"heic", "image/heic", "heic", 4, "ftypheic"sv},
        {"bmp", "image/bmp", "bmp", 0, "BM"sv},
        {"ico", "image/x-icon", "ico", 0, "\x00\x00\x01\x00"sv},
        {"tiff", "image/tiff", "tif", 0, "II*\x00"sv},
        {"tiff", "image/tiff", "tif", 0, "MM\x00*"sv},
        {"svg", "image/svg+xml", "svg", 0, "<svg"sv},
        {"mp3", "audio/mpeg", "mp3", 0, "ID3"sv},
        {"mp3", "audio/mpeg", "mp3", 0, "\xff\xfb"sv},
        {"mp3", "audio/mpeg", "mp3", 0, "\xff\xf3"sv},
        {"mp3", "audio/mpeg", "mp3", 0, "\xff\xf2"sv},
        {"wav", "audio/wav", "wav", 0, "RIFF????WAVE"sv},
        {"ogg", "audio/ogg", "ogg", 0, "OggS"sv},
        {"flac", "audio/flac", "flac", 0, "fLaC"sv},
        {"mp4", "video/mp4", "mp4", 4, "ftypisom"sv},
        {"mp4", "video/mp4", "mp4", 4, "ftypmp42"sv},
        {"pdf", "application/pdf", "pdf", 0, "%PDF"sv},
    }};
    return table;
}

bool matches(const QByteArray& bytes, const MagicType& t) {
    // Data shorter than offset plus signature never matches.
    if (std::size_t(bytes.size()) < t.offset + t.magic.size()) return false;
    for (std::size_t i = 0; i < t.magic.size(); ++i)
        if (t.magic[i] != '?' && bytes[qsizetype(t.offset + i)] != t.magic[i]) return false;
    return true;
}

// An SVG file may open with an XML declaration or a comment before its root element.
bool isXmlSvg(const QByteArray& bytes) {
    // Only the first 1024 bytes are checked, trimmed of leading whitespace; the "<svg" root must
    // appear within them.
    const QByteArray head = bytes.left(1024).trimmed();
    return (head.startsWith("<?xml") || head.startsWith("<!--") || head.startsWith("<!DOCTYPE svg")) &&
           head.contains("<svg");
}

const json::object* firstType(const json::object& mimeRecord) {
    const auto* types = mimeRecord.if_contains("types");
    if (!types || !types->is_array() || types->get_array().empty()) return nullptr;
    // Only the first listed type counts; a first entry that is not an object gives nullptr.
    return types->get_array().front().if_object();
}

}  // namespace

std::string assetHexBytes(const QByteArray& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Digits are lower-case hex, high digit first.
        if (b >= 16) out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

json::object sniffAssetMime(const QByteArray& bytes) {
    json::array types;
    auto add = [&types](const MagicType& t) {
        types.push_back(json::object{{"name", t.name}, {"mime", t.mime}, {"extension", t.extension}});
    };
    // Several entries can match the same bytes, and each one is listed.
    for (const MagicType& t : magicTable())
        if (matches(bytes, t)) add(t);
    // Runs only when no signature matched; it adds the single svg entry.
    if (types.empty() && isXmlSvg(bytes))
        for (const MagicType& t : magicTable())
            if (t.name == "svg") {
                add(t);
                break;
            }
    // The first and last four bytes, or fewer for shorter data, are recorded as hex alongside the
    // matched types.
    return json::object{{"headerBytes", assetHexBytes(bytes.left(4))},
                        {"footerBytes", assetHexBytes(bytes.right(4))},
                        {"types", std::move(types)}};
}

std::string assetMimeType(const json::object& mimeRecord) {
    const json::object* t = firstType(mimeRecord);
    const json::value* mime = t ? t->if_contains("mime") : nullptr;
    // A record with no types, or a first type without a string mime, gives "".
    return mime && mime->is_string() ? std::string(asView(mime->get_string())) : std::string();
}

std::string assetMimeCategory(const json::object& mimeRecord) {
    const std::string mime = assetMimeType(mimeRecord);
    // "image/png" gives "image". "" gives "", and a mime without '/' comes back whole.
    return mime.substr(0, mime.find('/'));
}

}  // namespace veltra
