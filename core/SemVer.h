#pragma once
// Semantic Versioning 2.0.0: strict parsing and precedence. One leading "v" is
// tolerated ("v1.2.3"), as version files and tags often carry it; nothing else beyond
// the standard grammar is (no spaces, no missing parts, no leading zeros).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltra {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> preRelease;
    std::vector<std::string> build;

    static std::optional<SemVer> parse(std::string_view text);
    // The canonical text, without the tolerated "v".
    std::string toString() const;

    // -1, 0 or 1 by precedence. Build metadata is ignored, so 1.0.0+a == 1.0.0+b.
    // (Plain comparison operators rather than <=>: moc cannot read <compare>.)
    static int compare(const SemVer& a, const SemVer& b);
    friend bool operator==(const SemVer& a, const SemVer& b) { return compare(a, b) == 0; }
    friend bool operator!=(const SemVer& a, const SemVer& b) { return compare(a, b) != 0; }
    friend bool operator<(const SemVer& a, const SemVer& b) { return compare(a, b) < 0; }
    friend bool operator<=(const SemVer& a, const SemVer& b) { return compare(a, b) <= 0; }
    friend bool operator>(const SemVer& a, const SemVer& b) { return compare(a, b) > 0; }
    friend bool operator>=(const SemVer& a, const SemVer& b) { return compare(a, b) >= 0; }
};

// -1, 0 or 1 by precedence; nullopt when either text is not a version.
std::optional<int> compareVersions(std::string_view a, std::string_view b);
// Whether version is at least min; false when either text is not a version.
bool satisfiesMin(std::string_view version, std::string_view min);

}  // namespace veltra
