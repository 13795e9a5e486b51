/*
 * Parses, prints and orders semantic version text. parse strips one leading "v", splits off build
 * metadata at the first '+', then pre-release identifiers at the first '-' of what remains, and
 * finally reads exactly three dot-separated numbers; any failure yields nullopt. compare orders by
 * the three numbers and then by the pre-release identifiers, and never looks at build.
 * compareVersions and satisfiesMin run parse and then compare on raw text.
 */
#include "core/SemVer.h"

#include <algorithm>
#include <charconv>

namespace veltra {
namespace {

// Empty text is not digits, so an empty identifier never counts as numeric.
bool isDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isIdentifierChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// A numeric part: digits without a leading zero, within 64 bits.
std::optional<std::uint64_t> parseNumber(std::string_view s) {
    // "0" passes, while "01" and "" fail.
    if (!isDigits(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;
    std::uint64_t value = 0;
    // A value above 2^64-1 makes from_chars report an error, so an oversized part fails on the
    // next line instead of wrapping.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Dot-separated non-empty identifiers; numeric pre-release identifiers may not have a
// leading zero, build identifiers may.
std::optional<std::vector<std::string>> parseIdentifiers(std::string_view s, bool preRelease) {
    std::vector<std::string> out;
    // Each pass takes the text up to the next dot. A leading, trailing or doubled dot leaves an
    // empty id and fails: "rc.1" gives ["rc","1"], while "rc..1" gives nullopt.
    for (;;) {
        const auto dot = s.find('.');
        const std::string_view id = s.substr(0, dot);
        if (id.empty() || !std::all_of(id.begin(), id.end(), isIdentifierChar)) return std::nullopt;
        if (preRelease && isDigits(id) && id.size() > 1 && id.front() == '0') return std::nullopt;
        out.emplace_back(id);
        // The loop returns only after the last segment has also been checked.
        if (dot == std::string_view::npos) return out;
        s.remove_prefix(dot + 1);
    }
}

// Uses only operator<, so the same helper orders sizes, numbers and strings.
template <typename T>
int sign(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareIdentifiers(const std::string& a, const std::string& b) {
    const bool aNumeric = isDigits(a);
    const bool bNumeric = isDigits(b);
    if (aNumeric && bNumeric) {
        // No leading zeros, so the longer number is the larger; this also holds beyond
        // 64 bits.
        if (a.size() != b.size()) return sign(a.size(), b.size());
        // Equal lengths compare digit by digit: "9" against "10" is settled by length (-1), "12"
        // against "19" lexically (-1).
        return sign(a, b);
    }
    // A numeric identifier ranks below an alphanumeric one: "1" against "alpha" gives -1.
    if (aNumeric != bNumeric) return aNumeric ? -1 : 1;
    // Byte order, so uppercase sorts before lowercase: "Beta" < "alpha".
    return sign(a, b);
}

}  // namespace

std::optional<SemVer> SemVer::parse(std::string_view text) {
    // Only one "v" is removed; "vv1.0.0" then fails because 'v' is not a digit.
    if (!text.empty() && text.front() == 'v') text.remove_prefix(1);

    SemVer v;
    // Build is cut first because it may contain '-': in "1.0.0+build-7" that hyphen must not start
    // a pre-release.
    const auto plus = text.find('+');
    if (plus != std::string_view::npos) {
        auto build = parseIdentifiers(text.substr(plus + 1), false);
        if (!build) return std::nullopt;
        v.build = std::move(*build);
        text = text.substr(0, plus);
    }
    // Only the first '-' splits, so "1.0.0-rc-1" has the one pre-release identifier "rc-1".
    const auto dash = text.find('-');
    if (dash != std::string_view::npos) {
        auto pre = parseIdentifiers(text.substr(dash + 1), true);
        if (!pre) return std::nullopt;
        v.preRelease = std::move(*pre);
        text = text.substr(0, dash);
    }

    std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
    for (int i = 0; i < 3; ++i) {
        const auto dot = text.find('.');
        if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
        const auto number = parseNumber(text.substr(0, dot));
        if (!number) return std::nullopt;
        *parts[i] = *number;
        if (dot != std::string_view::npos) text.remove_prefix(dot + 1);
    }
    return v;
}

// Output goes back through parse to the same fields.
std::string SemVer::toString() const {
    std::string out = std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
    const auto append = [&out](char lead, const std::vector<std::string>& ids) {
        if (ids.empty()) return;
        out += lead;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i > 0) out += '.';
            out += ids[i];
        }
    };
    append('-', preRelease);
    append('+', build);
    return out;
}

int SemVer::compare(const SemVer& a, const SemVer& b) {
    if (a.major != b.major) return sign(a.major, b.major);
    if (a.minor != b.minor) return sign(a.minor, b.minor);
    if (a.patch != b.patch) return sign(a.patch, b.patch);
    // A release ranks above any of its pre-releases.
    if (a.preRelease.empty() != b.preRelease.empty()) return a.preRelease.empty() ? 1 : -1;
    // Identifiers are compared pairwise, up to the shorter list.
    const std::size_t common = std::min(a.preRelease.size(), b.preRelease.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (const int c = compareIdentifiers(a.preRelease[i], b.preRelease[i]); c != 0) return c;
    }
    // When the shared identifiers are equal, the longer list ranks higher: "1.0.0-alpha" <
    // "1.0.0-alpha.1". Two empty lists give 0.
    return sign(a.preRelease.size(), b.preRelease.size());
}

std::optional<int> compareVersions(std::string_view a, std::string_view b) {
    const auto va = SemVer::parse(a);
    const auto vb = SemVer::parse(b);
    if (!va || !vb) return std::nullopt;
    return SemVer::compare(*va, *vb);
}

// A pre-release is below its release, so "1.0.0-rc.1" does not satisfy the minimum "1.0.0".
bool satisfiesMin(std::string_view version, std::string_view min) {
    const auto c = compareVersions(version, min);
    return c && *c >= 0;
}

}  // namespace veltra
