/*
 * Walks JSON documents to move secret members out and back by JSON pointer. extract and inject
 * build pointers the same way (member names escaped, array indexes in decimal), so a secret taken
 * at one path is put back at the same path while the document keeps its shape. Name matching
 * lowercases and looks for substrings; mayContainSecrets only scans the raw text.
 */
#include "services/persistence/SecretScrubber.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace veltra::SecretScrubber {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Pointer-token escaping: '~' becomes ~0 and '/' becomes ~1, one character at a time, e.g. member
// "a/b" under "cfg" gives /cfg/a~1b.
std::string escapePointerToken(std::string_view token) {
    std::string out;
    for (char c : token) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Only non-empty strings and numbers are taken out; booleans, null and empty strings stay in the
// record.
bool holdsSecret(const json::value& v) {
    if (v.is_string()) return !v.get_string().empty();
    return v.is_number();
}

void walkExtract(json::value& v, const std::string& path, json::object& out) {
    if (v.is_object()) {
        for (auto& [name, member] : v.get_object()) {
            const std::string here = path + "/" + escapePointerToken(name);
            // A secret-named member holding an object or array is walked into, so its own members
            // are judged by their own names.
            if (isSecretName(name) && holdsSecret(member)) {
                out[here] = member;
                member = json::object{{"$secret", true}};
            } else {
                walkExtract(member, here, out);
            }
        }
    } else if (v.is_array()) {
        auto& a = v.get_array();
        for (std::size_t i = 0; i < a.size(); ++i) walkExtract(a[i], path + "/" + std::to_string(i), out);
    }
}

void walkInject(json::value& v, const std::string& path, const json::object& secrets, std::vector<std::string>& missing) {
    if (isMarker(v)) {
        if (const auto* s = secrets.if_contains(path)) {
            v = *s;
        } else {
            // A marker without its secret becomes null and its pointer is reported, so no marker
            // object reaches the caller.
            v = nullptr;
            missing.push_back(path);
        }
        return;
    }
    if (v.is_object()) {
        for (auto& [name, member] : v.get_object()) walkInject(member, path + "/" + escapePointerToken(name), secrets, missing);
    } else if (v.is_array()) {
        auto& a = v.get_array();
        for (std::size_t i = 0; i < a.size(); ++i) walkInject(a[i], path + "/" + std::to_string(i), secrets, missing);
    }
}

}  // namespace

bool isSecretName(std::string_view name) {
    const std::string n = lower(name);
    static const std::array<std::string_view, 4> parts{"password", "credential", "token", "secret"};
    for (auto p : parts)
        if (n.find(p) != std::string::npos) return true;
    // Substring match after lowercasing, e.g. "accessToken" or "PASSWORD2", but pin only as the
    // whole name, so "spinner" is not a secret.
    return n == "pin" || n == "pincode";
}

bool isMarker(const json::value& v) {
    if (!v.is_object()) return false;
    const auto& o = v.get_object();
    return o.size() == 1 && o.contains("$secret");
}

// Each needle drops its first letter so "password", "Password" and "adminPassword" all contain
// "assword"; pin names match only right after a quote.
bool mayContainSecrets(std::string_view text) {
    for (std::string_view needle : {"assword", "ASSWORD", "redential", "REDENTIAL", "oken", "OKEN", "ecret",
                                    "ECRET", "\"pin", "\"Pin", "\"PIN"})
        if (text.find(needle) != std::string_view::npos) return true;
    return false;
}

json::object extract(json::value& doc) {
    json::object out;
    walkExtract(doc, "", out);
    return out;
}

std::vector<std::string> inject(json::value& doc, const json::object& secrets) {
    std::vector<std::string> missing;
    walkInject(doc, "", secrets, missing);
    return missing;
}

}  // namespace veltra::SecretScrubber
