/*
 * Builds and checks login code text. text() joins the fields and appends checksum(). parse()
 * splits on "|", checks version, structure, checksum and type in a fixed order, and throws the
 * InvalidQrError subclass of the first failure. The minimum version and accepted types are read
 * from CONFIG on each call.
 */
#include "core/LoginCode.h"

#include "core/Config.h"
#include "core/SemVer.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace veltra {

namespace {

constexpr std::size_t kChecksumDigits = 5;

std::vector<std::string_view> splitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        // Every "|" ends a field, so empty fields survive: "a||b" gives three fields, and text
        // without a bar gives one.
        const std::size_t bar = text.find('|', start);
        if (bar == std::string_view::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
}

bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string minVersion() { return CONFIG.string("voskQrConfig.minVersion"); }

}  // namespace

std::string LoginCode::checksum(std::string_view text) {
    const QString units = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    unsigned first = 0;
    unsigned second = 0;
    for (const QChar unit : units) {
        // The largest value, 254 × 256 + 254 = 65278, fits five digits; "A" (unit 65) gives first
        // 65, second 65 and "16705".
        first = (first + unit.unicode()) % 255;
        second = (second + first) % 255;
    }
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05u", second * 256 + first);
    return digits;
}

std::string LoginCode::text() const {
    std::string body = version + '|' + type + '|' + project + '|' + user;
    return body + checksum(body);
}

LoginCode LoginCode::parse(std::string_view code) {
    const std::vector<std::string_view> fields = splitFields(code);
    const std::string required = minVersion();
    const auto versionError = [&](std::string_view found) {
        return InvalidQrVersionError("Invalid QR version! found: " + std::string(found) + " required: " + required,
                                     json::object{{"found", found}, {"required", required}});
    };

    // Runs before the structure check, so an old version is reported even for a malformed code;
    // text without "|" skips this check.
    if (fields.size() > 1 && !fields[0].empty() && !satisfiesMin(fields[0], required)) throw versionError(fields[0]);

    // The last field must be longer than the checksum, so an empty user fails here.
    if (fields.size() != 4 || fields[3].size() <= kChecksumDigits) throw InvalidQrError("Invalid QR!");
    const std::string_view digits = fields[3].substr(fields[3].size() - kChecksumDigits);
    // The checksum covers everything before its five digits, including the final "|".
    const std::string_view body = code.substr(0, code.size() - kChecksumDigits);
    if (!allDigits(digits) || checksum(body) != digits || fields[2].empty()) throw InvalidQrError("Invalid QR!");

    LoginCode parsed{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]),
                     std::string(fields[3].substr(0, fields[3].size() - kChecksumDigits))};

    const json::object& accepted = CONFIG.record("voskQrConfig.acceptedTypes");
    // Only the keys of the acceptedTypes record matter, not their values.
    if (!accepted.contains(parsed.type)) throw InvalidQrTypeError("Invalid QR type!");
    if (parsed.version.empty()) throw InvalidQrVersionError("Missing QR version!");
    return parsed;
}

bool LoginCode::isValid(std::string_view code) {
    try {
        parse(code);
        // Version and type errors also return false, since both derive from InvalidQrError.
        return true;
    } catch (const InvalidQrError&) {
        return false;
    }
}

LoginCode LoginCode::demo(std::string style) { return {minVersion(), "demo", std::move(style), "demo"}; }

}  // namespace veltra
