/*
 * Answers read-only configuration lookups by dotted key path from one JSON record. That record is
 * either the built-in one or a replacement built by deep-merging a deployment file or test
 * overrides onto it, once checkConfigOverrides accepts them. Every typed getter goes through at(),
 * which throws out_of_range for a missing key. wrongKind then throws invalid_argument when the
 * value has a different kind. Config itself holds no state.
 */
#include "core/Config.h"

#include "core/DeepMerge.h"
#include "core/config/BuiltInConfig.h"
#include "core/config/ConfigOverrides.h"

#include <QFile>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace veltra {
namespace {

const json::object& builtInRecord() {
    // The built-in record is built once, on first use, and kept for the life of the process.
    static const json::object record = builtInConfig();
    return record;
}

// The record in force when it differs from the built-in one (deployment file, tests).
std::unique_ptr<const json::object> g_replacement;

const json::object& current() { return g_replacement ? *g_replacement : builtInRecord(); }

// The path is walked one segment at a time: for "a.b", "a" is found, then "b" is looked up in a's
// object. If "a" is not an object, if_object gives null and the lookup returns nullptr.
const json::value* find(std::string_view keyPath) {
    const json::object* object = &current();
    const json::value* value = nullptr;
    for (;;) {
        const auto dot = keyPath.find('.');
        if (!object) return nullptr;
        const auto it = object->find(keyPath.substr(0, dot));
        if (it == object->end()) return nullptr;
        value = &it->value();
        if (dot == std::string_view::npos) return value;
        object = value->if_object();
        keyPath.remove_prefix(dot + 1);
    }
}

[[noreturn]] void wrongKind(std::string_view keyPath, std::string_view wanted) {
    throw std::invalid_argument("CONFIG." + std::string(keyPath) + " is not " + std::string(wanted));
}

// 1-based line and column of a byte offset, for parse errors.
std::string position(std::string_view text, std::size_t offset) {
    // The offset is clamped so that one past the end counts only characters that exist.
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

// The JSON text of a file, or the problem.
std::string parseFile(const QString& path, json::value& out) {
    QFile file(path);
    if (!file.exists()) return "does not exist";
    if (!file.open(QIODevice::ReadOnly)) return "cannot be read (" + file.errorString().toStdString() + ")";
    const QByteArray bytes = file.readAll();
    std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // Editors on Windows like to start UTF-8 files with a byte order mark.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.starts_with(kBom)) text.remove_prefix(kBom.size());

    json::stream_parser parser;
    boost::system::error_code ec;
    // write returns the bytes consumed, which marks where parsing stopped on an error. finish is
    // still needed so that incomplete input, such as an unclosed brace, is reported.
    const std::size_t consumed = parser.write(text.data(), text.size(), ec);
    if (!ec) parser.finish(ec);
    if (ec) return "is not JSON (" + ec.message() + " at " + position(text, consumed) + ")";
    out = parser.release();
    return {};
}

}  // namespace

const json::value& Config::at(std::string_view keyPath) const {
    if (const json::value* value = find(keyPath)) return *value;
    throw std::out_of_range("CONFIG has no key \"" + std::string(keyPath) + '"');
}

bool Config::has(std::string_view keyPath) const { return find(keyPath) != nullptr; }

std::int64_t Config::integer(std::string_view keyPath) const {
    const json::value& v = at(keyPath);
    if (v.is_int64()) return v.get_int64();
    // A uint64 above the int64 maximum falls through to the error below.
    if (v.is_uint64() && v.get_uint64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(v.get_uint64());
    // 2^63 is exactly representable, so the half-open range keeps the cast defined.
    if (v.is_double() && std::trunc(v.get_double()) == v.get_double() && v.get_double() >= -0x1p63 &&
        v.get_double() < 0x1p63)
        return static_cast<std::int64_t>(v.get_double());
    // A double with a fraction, such as 2.5, ends up here, while 3.0 is accepted as 3.
    wrongKind(keyPath, "a whole number");
}

double Config::number(std::string_view keyPath) const {
    const json::value& v = at(keyPath);
    if (!v.is_number()) wrongKind(keyPath, "a number");
    // to_number<double> converts any of the three numeric kinds.
    return v.to_number<double>();
}

bool Config::boolean(std::string_view keyPath) const {
    const json::value& v = at(keyPath);
    if (!v.is_bool()) wrongKind(keyPath, "a boolean");
    return v.get_bool();
}

std::string Config::string(std::string_view keyPath) const {
    const json::value& v = at(keyPath);
    if (!v.is_string()) wrongKind(keyPath, "a string");
    return std::string(asView(v.get_string()));
}

const json::array& Config::list(std::string_view keyPath) const {
    const json::value& v = at(keyPath);
    if (!v.is_array()) wrongKind(keyPath, "a list");
    return v.get_array();
}

const json::object& Config::record(std::string_view keyPath) const {
    const json::value& v = at(keyPath);
    if (!v.is_object()) wrongKind(keyPath, "an object");
    return v.get_object();
}

const json::object& Config::root() const { return current(); }

std::string Config::applyDeploymentFile(const QString& path) {
    const std::string prefix = "Deployment file \"" + path.toStdString() + "\" ";
    json::value parsed;
    // Every failure returns a message that starts with the path, and the record already in force
    // stays unchanged. An empty result means the file now applies.
    if (std::string problem = parseFile(path, parsed); !problem.empty()) return prefix + problem;
    if (!parsed.is_object()) return prefix + "does not hold a JSON object";
    if (std::string problem = checkConfigOverrides(builtInRecord(), parsed.get_object()); !problem.empty())
        return prefix + "is refused: " + problem;
    // The merge always starts from the built-in record, so a second file replaces the first rather
    // than stacking on top of it.
    g_replacement = std::make_unique<const json::object>(deepMerge(builtInRecord(), parsed.get_object()));
    return {};
}

void Config::overrideForTesting(const json::object& overrides) {
    if (std::string problem = checkConfigOverrides(builtInRecord(), overrides); !problem.empty())
        throw std::invalid_argument("CONFIG override refused: " + problem);
    // Follows the same checks and merge as applyDeploymentFile, but throws instead of returning
    // the problem as text.
    g_replacement = std::make_unique<const json::object>(deepMerge(builtInRecord(), overrides));
}

// Afterwards, current() serves the built-in record again.
void Config::resetForTesting() { g_replacement.reset(); }

namespace {
// No state of its own, so it is constant-initialised and CONFIG is usable at any time.
constinit const Config g_config;
}  // namespace

// CONFIG is a reference to the constant-initialised instance, so it can be used even during static
// initialisation.
const Config& CONFIG = g_config;

}  // namespace veltra
