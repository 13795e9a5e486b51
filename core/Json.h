#pragma once
// The one JSON representation of the core: Boost.JSON (order-preserving objects with
// hashed member lookup, 64-bit integers kept exact). Convert to QVariant only where a
// value crosses into QML. docs/json.md records the measurements behind this choice.
#include <boost/json.hpp>

#include <string>
#include <string_view>

namespace veltra {
namespace json = boost::json;

// Compact serialisation.
inline std::string toJsonText(const json::value& v) { return json::serialize(v); }

// Parses text; returns null and sets ok=false when the text is not JSON.
json::value parseJsonOrNull(std::string_view text, bool* ok = nullptr);

inline std::string_view asView(const json::string& s) { return {s.data(), s.size()}; }
}  // namespace veltra
