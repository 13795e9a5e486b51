/*
 * Makes secrets in logged JSON unreadable, including inside strings that hold JSON text. It also
 * serialises values and limits their length. Masking returns nullopt when nothing changed. Objects
 * and arrays copy members only once a first replacement appears, so a value with no secrets is
 * never rebuilt. Lengths are counted in UTF-16 code units, and the cut never splits a UTF-8
 * sequence.
 */
#include "core/log/LogValueText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace veltra {

namespace {

// ASCII-only lowering; other bytes, including UTF-8 ones, are compared as they are.
constexpr char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// lowerWord must already be lowercase; only text is lowered.
bool equalsLower(std::string_view text, std::string_view lowerWord) {
    if (text.size() != lowerWord.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (lower(text[i]) != lowerWord[i]) return false;
    return true;
}

// The caller has already matched the first character, so the comparison starts at index 1.
bool hasLowerAt(std::string_view text, std::size_t at, std::string_view lowerWord) {
    if (text.size() - at < lowerWord.size()) return false;
    for (std::size_t i = 1; i < lowerWord.size(); ++i)
        if (lower(text[at + i]) != lowerWord[i]) return false;
    return true;
}

bool isErrorRecord(const json::value& v) {
    const auto* o = v.if_object();
    if (!o) return false;
    const auto* message = o->if_contains("message");
    const auto* stack = o->if_contains("stack");
    return message && stack && message->is_string() && stack->is_string();
}

// Command parameters and saved records travel as JSON text inside strings.
bool looksLikeJsonContainer(std::string_view s) {
    // Leading and trailing whitespace is ignored; all-blank or empty text is never treated as
    // JSON.
    const auto first = s.find_first_not_of(" \t\r\n");
    const auto last = s.find_last_not_of(" \t\r\n");
    if (first == std::string_view::npos) return false;
    return (s[first] == '{' && s[last] == '}') || (s[first] == '[' && s[last] == ']');
}

std::optional<json::value> maskedObject(const json::object& obj) {
    std::optional<json::object> out;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        std::optional<json::value> replacement;
        // A secret member is replaced whole, whatever its value, so its contents are not searched
        // further.
        if (isSecretMemberName(it->key()))
            replacement.emplace(kLogSecretMask);
        else
            replacement = maskedLogValue(it->value());
        // For example {"a":1,"pin":"1234"}: "a" is passed over, then at "pin" the copy starts with
        // "a" and the masked "pin" is added.
        if (replacement && !out) {
            // First change: copy the untouched members before it.
            out.emplace();
            out->reserve(obj.size());
            for (auto j = obj.begin(); j != it; ++j) out->emplace(j->key(), j->value());
        }
        if (out) out->emplace(it->key(), replacement ? std::move(*replacement) : it->value());
    }
    // Unchanged objects return nullopt, so callers keep the original value.
    if (!out) return std::nullopt;
    return json::value(std::move(*out));
}

std::optional<json::value> maskedArray(const json::array& arr) {
    std::optional<json::array> out;
    for (std::size_t i = 0; i < arr.size(); ++i) {
        auto replacement = maskedLogValue(arr[i]);
        if (replacement && !out) {
            out.emplace();
            out->reserve(arr.size());
            for (std::size_t j = 0; j < i; ++j) out->push_back(arr[j]);
        }
        if (out) out->push_back(replacement ? std::move(*replacement) : arr[i]);
    }
    if (!out) return std::nullopt;
    return json::value(std::move(*out));
}

std::optional<json::value> maskedJsonText(std::string_view text) {
    // Only strings shaped like an object or array are parsed. Text that fails to parse, or parses
    // with nothing to mask, keeps its original form, whitespace included.
    if (!looksLikeJsonContainer(text)) return std::nullopt;
    bool ok = false;
    const json::value parsed = parseJsonOrNull(text, &ok);
    if (!ok) return std::nullopt;
    auto masked = maskedLogValue(parsed);
    if (!masked) return std::nullopt;
    // The masked JSON is written back as compact text inside a string, so the value keeps its
    // string kind.
    return json::value(toJsonText(*masked));
}

}  // namespace

bool isSecretMemberName(std::string_view name) {
    switch (name.size()) {
    // Exact names are checked only at their own lengths, so most names skip these comparisons.
    case 2:
        if (equalsLower(name, "qr")) return true;
        break;
    case 3:
        if (equalsLower(name, "pin")) return true;
        break;
    case 6:
        if (equalsLower(name, "secret") || equalsLower(name, "qrcode")) return true;
        break;
    case 9:
        if (equalsLower(name, "plaintext")) return true;
        break;
    default:
        break;
    }
    // Substring checks: each p, c or t starts a compare, so "userPassword" and "accessToken"
    // match, as does any longer name containing these words.
    for (std::size_t i = 0; i < name.size(); ++i) {
        switch (lower(name[i])) {
        case 'p':
            if (hasLowerAt(name, i, "password")) return true;
            break;
        case 'c':
            if (hasLowerAt(name, i, "credential")) return true;
            break;
        case 't':
            if (hasLowerAt(name, i, "token")) return true;
            break;
        default:
            break;
        }
    }
    return false;
}

std::optional<json::value> maskedLogValue(const json::value& value) {
    switch (value.kind()) {
    case json::kind::object:
        return maskedObject(value.get_object());
    case json::kind::array:
        return maskedArray(value.get_array());
    case json::kind::string:
        return maskedJsonText(asView(value.get_string()));
    default:
        return std::nullopt;
    }
}

std::string logValueText(const json::value& value) {
    const auto masked = maskedLogValue(value);
    const json::value& v = masked ? *masked : value;
    // A null value gives an empty value text.
    if (v.is_null()) return {};
    // For example [{"message":"m","stack":"s"},2] becomes one JSON string holding
    // {"message":"m","stack":"s"}, 2 rather than an array.
    if (const auto* arr = v.if_array(); arr && std::any_of(arr->begin(), arr->end(), isErrorRecord)) {
        std::string joined;
        for (const auto& item : *arr) {
            if (!joined.empty()) joined += ", ";
            joined += toJsonText(item);
        }
        return toJsonText(json::value(joined));
    }
    return toJsonText(v);
}

std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    std::size_t i = 0;
    // Plain ASCII eight bytes at a time: one character per byte.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    // Eight bytes are read at once through memcpy; a set high bit in any byte ends the fast path,
    // and the rest is counted byte by byte.
    for (; i + 8 <= utf8.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, utf8.data() + i, 8);
        if (word & kHighBits) break;
        units += 8;
    }
    for (; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        units += (b & 0xC0) != 0x80;  // every byte but continuation bytes starts a character
        // A 4-byte lead byte counts twice. For example "a€😀" is 1 + 1 + 2 = 4 units.
        units += b >= 0xF0;           // outside the BMP: a surrogate pair
    }
    return units;
}

void cutLogValueText(std::string& text) {
    // UTF-16 units never exceed UTF-8 bytes, so text within the limit in bytes needs no counting.
    if (text.size() <= kLogValueMaxLength) return;  // never more characters than bytes
    std::size_t kept = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t units = lead >= 0xF0 ? 2 : 1;
        // A 4-byte character that would cross the limit is left out whole rather than split into
        // halves of a surrogate pair.
        if (kept + units > kLogValueMaxLength) break;
        kept += units;
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    // Text whose units fit the limit, though its bytes did not, stays unchanged.
    if (at >= text.size()) return;
    // For example 70000 ASCII characters keep 65536 and end with "…(+4464 chars)".
    const std::size_t cut = utf16Length(std::string_view(text).substr(at));
    text.resize(at);
    text += "\u2026(+";
    text += std::to_string(cut);
    text += " chars)";
}

}  // namespace veltra
