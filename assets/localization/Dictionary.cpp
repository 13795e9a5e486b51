/*
 * Builds one language's translation table from a JSON object and answers lookups by key, choosing
 * a plain text, a variant for the given context or the default variant, in that order.
 */
#include "assets/localization/Dictionary.h"

namespace veltra {

Dictionary Dictionary::fromJson(const json::object& entries) {
    Dictionary d;
    d.m_entries.reserve(entries.size());
    for (const auto& member : entries) {
        Entry e;
        // String members become plain entries. Object members keep only their string-valued
        // variants, so an object with none is still stored: contains() finds it, but lookup()
        // returns nullptr.
        if (const auto* s = member.value().if_string()) {
            e.text = std::string(*s);
        } else if (const auto* o = member.value().if_object()) {
            e.hasVariants = true;
            for (const auto& v : *o)
                if (const auto* vs = v.value().if_string()) e.variants.emplace(std::string(v.key()), std::string(*vs));
        } else {
            continue;
        }
        d.m_entries.emplace(std::string(member.key()), std::move(e));
    }
    return d;
}

const std::string* Dictionary::lookup(std::string_view key, std::string_view context) const {
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) return nullptr;
    const Entry& e = it->second;
    // A plain entry ignores the context.
    if (!e.hasVariants) return &e.text;
    if (!context.empty()) {
        // Variant maps are tiny; a linear scan avoids building a key string.
        for (const auto& [name, text] : e.variants)
            if (name == context) return &text;
    }
    // With no variant named after the context, for example context "menu" absent, the "default"
    // variant is used; with neither, the result is nullptr.
    const auto def = e.variants.find(std::string(kDefaultVariantKey));
    return def == e.variants.end() ? nullptr : &def->second;
}

}  // namespace veltra
