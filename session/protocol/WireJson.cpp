/*
 * Helpers for reading and measuring wire JSON: a parse limited to kMaxJsonDepth that reports
 * failure through an optional flag, truthiness of a value, an id as text, the UTF-16 length of
 * UTF-8 text, and a byte-limited excerpt.
 */
#include "session/protocol/WireJson.h"

namespace veltra::wire {

json::value parse(std::string_view text, bool* ok) {
    json::parse_options options;
    options.max_depth = kMaxJsonDepth;
    boost::system::error_code ec;
    json::value v = json::parse(text, ec, {}, options);
    if (ok) *ok = !ec;
    // On failure the result is null whether or not a flag pointer was given.
    if (ec) return nullptr;
    return v;
}

bool isTruthy(const json::value* v) {
    if (!v) return false;
    switch (v->kind()) {
    case json::kind::null: return false;
    case json::kind::bool_: return v->get_bool();
    case json::kind::int64: return v->get_int64() != 0;
    case json::kind::uint64: return v->get_uint64() != 0;
    // NaN compares unequal to itself, so NaN counts as false, like zero.
    case json::kind::double_: return v->get_double() != 0.0 && v->get_double() == v->get_double();
    case json::kind::string: return !v->get_string().empty();
    case json::kind::array:
    case json::kind::object: return true;
    }
    return false;
}

std::string idText(const json::value* v) {
    if (!v) return {};
    if (v->is_string()) return std::string(asView(v->get_string()));
    // A number keeps its serialised form, so id 42 becomes "42"; any other kind gives an empty
    // string.
    if (v->is_number()) return json::serialize(*v);
    return {};
}

qsizetype utf16Length(std::string_view utf8, qsizetype stopAfter) {
    qsizetype units = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        const unsigned char b = *p;
        // Continuation bytes add nothing; a four-byte sequence is a surrogate pair.
        if ((b & 0xC0) != 0x80) units += (b >= 0xF0) ? 2 : 1;
        ++p;
        if (stopAfter >= 0 && units > stopAfter) break;
    }
    return units;
}

std::string excerpt(std::string_view text, std::size_t maxChars) {
    if (text.size() <= maxChars) return std::string(text);
    std::size_t cut = maxChars;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "…";
}

}  // namespace veltra::wire
