#pragma once
// One language's dictionary: English text → translation, or → variants by context with
// an optional "default" variant.
#include "core/Json.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace veltra {

inline constexpr std::string_view kDefaultVariantKey = "default";

class Dictionary {
public:
    // Reads a JSON object of entries; members that are neither text nor a record of texts
    // are skipped.
    static Dictionary fromJson(const json::object& entries);

    // The translation of key in context, or nullptr when the dictionary has none.
    const std::string* lookup(std::string_view key, std::string_view context) const;
    bool contains(std::string_view key) const { return m_entries.find(key) != m_entries.end(); }
    std::size_t size() const { return m_entries.size(); }

    struct Entry {
        std::string text;  // plain entry
        std::unordered_map<std::string, std::string> variants;
        bool hasVariants = false;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using Entries = std::unordered_map<std::string, Entry, Hash, std::equal_to<>>;
    const Entries& entries() const { return m_entries; }

private:
    Entries m_entries;
};

}  // namespace veltra
