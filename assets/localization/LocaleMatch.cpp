/*
 * Picks the best candidate for a requested locale tag. Both the request and each candidate are
 * parsed into normalized language, script and region subtags, and candidates are ranked by how
 * many of these agree. The candidate's own spelling is returned. Chinese tags without a script get
 * one inferred from the region, so Traditional and Simplified tags only meet at the same-language
 * stage.
 */
#include "assets/localization/LocaleMatch.h"

#include "assets/localization/Languages.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace veltra {

namespace {

struct Tag {
    std::string normalized;
    std::string language;
    std::string script;
    std::string region;
};

// Splits on hyphens and keeps empty pieces, because the loop also runs when start equals the size:
// "" gives [""] and "en-" gives ["en", ""].
std::vector<std::string> splitSubtags(const std::string& tag) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= tag.size()) {
        const auto end = tag.find('-', start);
        out.push_back(tag.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

bool isAlpha(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalpha(c); });
}

Tag parseTag(std::string_view raw) {
    Tag t;
    t.normalized = normalizeLocaleTag(raw);
    const auto parts = splitSubtags(t.normalized);
    t.language = parts.empty() ? std::string() : parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const auto& p = parts[i];
        // A script is the first four-letter alphabetic subtag seen before any region. A region is
        // a two-character subtag or a three-character non-alphabetic one such as "419". Later
        // matches are ignored.
        if (t.script.empty() && t.region.empty() && p.size() == 4 && isAlpha(p)) {
            t.script = p;
        } else if (t.region.empty() && (p.size() == 2 || (p.size() == 3 && !isAlpha(p)))) {
            t.region = p;
        }
    }
    // For example, "zh-TW" gets script "hant", while plain "zh" or "zh-SG" gets "hans".
    if (t.language == "zh" && t.script.empty())
        t.script = (t.region == "tw" || t.region == "hk" || t.region == "mo") ? "hant" : "hans";
    return t;
}

}  // namespace

std::string normalizeLocaleTag(std::string_view tag) {
    std::string out(tag);
    for (auto& c : out) {
        if (c == '_') c = '-';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::optional<std::string> matchLocale(std::string_view locale, std::span<const std::string> candidates) {
    const Tag wanted = parseTag(locale);
    std::vector<std::pair<const std::string*, Tag>> tags;
    for (const auto& c : candidates) {
        if (c.empty()) continue;
        tags.emplace_back(&c, parseTag(c));
        // An exact normalized match returns at once and keeps the candidate's original case, so
        // "de_DE" finds "de-DE".
        if (tags.back().second.normalized == wanted.normalized) return c;
    }
    // These vectors hold addresses of elements of tags, so they are filled only after tags has
    // stopped growing; appending to tags afterwards would invalidate them.
    std::vector<const std::pair<const std::string*, Tag>*> sameLanguage, sameScript;
    for (const auto& t : tags) {
        if (t.second.language != wanted.language) continue;
        sameLanguage.push_back(&t);
        if (t.second.script == wanted.script) sameScript.push_back(&t);
    }
    if (!sameScript.empty()) {
        // For example, "de_AT" against the interface languages: there is no exact match, "de-DE"
        // shares the language and the empty script, and the alias "de-de" selects it.
        const std::string_view alias = regionalAlias(wanted.normalized);
        if (!alias.empty())
            for (const auto* t : sameScript)
                if (t->second.normalized == alias) return *t->first;
        for (const auto* t : sameScript)
            if (t->second.region.empty()) return *t->first;
        return *sameScript.front()->first;
    }
    // For example, "zh-TW" (script hant) has no same-script candidate, so the first zh candidate,
    // "zh-CN", is returned.
    if (!sameLanguage.empty()) return *sameLanguage.front()->first;
    return std::nullopt;
}

}  // namespace veltra
