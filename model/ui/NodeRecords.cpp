/*
 * Builds the layout records of one interface node: status, widget and detail config, size, grid
 * config and config. Each is the node's own member merged over fixed defaults, with style members
 * given as JSON text parsed first. fillNodeRecords finds the members in one pass and hands each to
 * Filler. Filler returns the shared default record when a member is absent or only repeats its
 * defaults, and otherwise merges with mergedCopy, through the interner when one is given. The
 * widget type found from the merged renderId supplies the config base and the view state.
 */
#include "model/ui/NodeRecords.h"

#include "core/DeepMerge.h"
#include "core/Ulid.h"
#include "core/log/Log.h"
#include "model/ui/RecordPool.h"

#include <array>
#include <charconv>
#include <vector>
#include <cmath>

namespace veltra {

namespace NodeDefaults {
const json::object& status() {
    static const json::object r{{"componentId", nullptr}};
    return r;
}
const json::object& widgetConfig() {
    static const json::object r{{"renderId", "DefaultWidget"}, {"mode", nullptr}, {"style", json::object()}};
    return r;
}
const json::object& detailConfig() {
    static const json::object r{
        {"renderId", "DefaultDetail"}, {"style", json::object()}, {"overlayStyle", json::object()}};
    return r;
}
const json::object& config() {
    static const json::object r{
        {"label", nullptr}, {"localized", false}, {"icons", nullptr}, {"defaultIconStatus", "DEFAULT"}};
    return r;
}
const json::object& size() {
    static const json::object r{{"width", 1}, {"height", 1}, {"fullWidth", false}};
    return r;
}
const json::object& gridConfig() {
    static const json::object r{{"type", "grid"},
                                {"columns", 1},
                                {"childrenAspectRatio", {{"width", 4}, {"height", 1}}},
                                {"iconAsset", nullptr},
                                {"style", json::object()},
                                {"cellStyle", json::object()},
                                {"widgetStyle", json::object()}};
    return r;
}
}  // namespace NodeDefaults

namespace {

using StyleMembers = std::initializer_list<std::pair<std::string_view, std::string_view>>;

bool hasStyleText(const json::object& rec, StyleMembers members) {
    // True as soon as any listed member holds a string; the log tags play no part here.
    for (auto [key, tag] : members)
        if (auto* v = rec.if_contains(key); v && v->is_string()) return true;
    return false;
}

// Parses the style members given as text in place. False when one does not parse.
bool parseStyleTexts(json::object& rec, StyleMembers members, const json::object& source) {
    for (auto [key, tag] : members) {
        auto* v = rec.if_contains(key);
        if (!v || !v->is_string()) continue;
        bool ok = false;
        json::value parsed = parseJsonOrNull(asView(v->as_string()), &ok);
        // On failure the copy keeps the members already parsed, but the caller discards it and
        // uses the defaults.
        if (!ok || !parsed.is_object()) {
            Log::warn(tag, [&] {
                // The logged id comes from the node record, and is null when the record has none.
                return json::object{{"id", source.contains("id") ? source.at("id") : json::value()},
                                    {"style", *v}};
            });
            return false;
        }
        *v = std::move(parsed);
    }
    return true;
}

// Every member of own is in defaults with an equal value: merging own changes nothing.
bool coveredBy(const json::object& own, const json::object& defaults) {
    // A member with more entries than the defaults must add one, so it cannot be covered. Values
    // are compared with sameInOrder.
    if (own.size() > defaults.size()) return false;
    for (const auto& member : own) {
        const json::value* d = defaults.if_contains(member.key());
        if (!d || !sameInOrder(*d, member.value())) return false;
    }
    return true;
}

class Filler {
public:
    explicit Filler(RecordInterner* interner) : m_interner(interner) {}

    // The record's member merged over its defaults; the defaults alone when the member is
    // absent or one of its style texts does not parse. Layout members repeat across a
    // document: with an interner, each distinct one is merged once and shared.
    SharedRecord merged(const json::object& record, const json::value* member, std::string_view key,
                        const json::object& defaults, const SharedRecord& defaultsRecord, StyleMembers styles,
                        bool repeats = true) const {
        const json::object* own = member && member->is_object() ? &member->as_object() : nullptr;
        // An absent or non-object member gets the shared defaults record itself, not a copy.
        if (!own) return defaultsRecord;
        auto make = [&](const json::object& source) -> json::object {
            if (!hasStyleText(source, styles)) return mergedCopy(defaults, source);
            json::object copy = source;
            // When a style text fails to parse, the result is the defaults alone, so the member's
            // other values are dropped as well.
            if (!parseStyleTexts(copy, styles, record)) return defaults;
            return mergedCopy(defaults, copy);
        };
        // Most layouts only repeat their defaults: then the shared defaults are the result.
        if (!hasStyleText(*own, styles) && coveredBy(*own, defaults)) return defaultsRecord;
        // Without an interner, or when repeats is false, each call makes its own record.
        if (!m_interner || !repeats) return makeRecord(make(*own));
        // The interner receives the key, the member and make, which builds the merged record from
        // a source object.
        return m_interner->derived(key, *own, make);
    }

    // deepMerge(defaults, own) made at its final size in the record pool: the defaults'
    // members (merged with the record's) in their order, then the members only the record
    // has. Documents usually write members in the defaults' order, so each member is first
    // looked for where the previous match leaves off.
    static json::object mergedCopy(const json::object& defaults, const json::object& own) {
        constexpr std::size_t kInline = 48;
        std::array<std::int32_t, kInline> matchInline{};
        std::array<bool, kInline> usedInline{};
        std::vector<std::int32_t> matchHeap;
        std::vector<char> usedHeap;
        // The index tables live on the stack when both objects have at most 48 members, and on the
        // heap otherwise.
        const bool inlineFits = defaults.size() <= kInline && own.size() <= kInline;
        if (!inlineFits) {
            matchHeap.assign(defaults.size(), -1);
            usedHeap.assign(own.size(), 0);
        }
        auto match = [&](std::size_t i) -> std::int32_t& { return inlineFits ? matchInline[i] : matchHeap[i]; };
        auto used = [&](std::size_t j) -> bool { return inlineFits ? usedInline[j] : usedHeap[j] != 0; };
        auto setUsed = [&](std::size_t j) { inlineFits ? void(usedInline[j] = true) : void(usedHeap[j] = 1); };

        const auto ownBegin = own.begin();
        const std::size_t ownSize = own.size();
        std::size_t hint = 0, matched = 0, i = 0;
        // Example: defaults {width, height, fullWidth} and own {height:2, depth:3}. width misses
        // both the hint and the scan (-1). height matches at hint 0, so the hint becomes 1.
        // fullWidth finds depth at the hint and nothing in the scan (-1). This leaves matched=1.
        for (const auto& member : defaults) {
            std::int32_t found = -1;
            if (hint < ownSize && ownBegin[static_cast<std::ptrdiff_t>(hint)].key() == member.key()) {
                found = static_cast<std::int32_t>(hint);
            } else {
                for (std::size_t j = 0; j < ownSize; ++j)
                    if (ownBegin[static_cast<std::ptrdiff_t>(j)].key() == member.key()) {
                        found = static_cast<std::int32_t>(j);
                        break;
                    }
            }
            match(i++) = found;
            if (found >= 0) {
                setUsed(static_cast<std::size_t>(found));
                hint = static_cast<std::size_t>(found) + 1;
                ++matched;
            }
        }

        // The exact final size is defaults + own - matched, 3+2-1=4 in the example, allocated in
        // the record pool's storage. The example yields width:1, height:2, fullWidth:false,
        // depth:3.
        json::object out(defaults.size() + ownSize - matched, RecordPool::storage());
        i = 0;
        for (const auto& member : defaults) {
            const std::int32_t j = match(i++);
            if (j < 0) {
                out.emplace(member.key(), member.value());
                continue;
            }
            const json::value& mine = ownBegin[j].value();
            // Object members merge deeply into a copy of the default value, while any other own
            // value replaces the default outright.
            if (mine.is_object() && member.value().is_object()) {
                json::value merged(member.value(), out.storage());
                mergeInto(merged, mine);
                out.emplace(member.key(), std::move(merged));
            } else {
                out.emplace(member.key(), mine);
            }
        }
        // Members only the node has follow in their own order, as depth does in the example.
        for (std::size_t j = 0; j < ownSize; ++j)
            if (!used(j)) out.emplace(ownBegin[static_cast<std::ptrdiff_t>(j)].key(), ownBegin[static_cast<std::ptrdiff_t>(j)].value());
        return out;
    }

private:
    RecordInterner* m_interner;
};

// The node defaults as shared records, handed out whole to nodes that lack a member.
struct DefaultRecords {
    // Built once, on the first call to defaultRecords, and shared by every node that lacks a
    // member or only repeats its defaults.
    SharedRecord status = makeRecord(NodeDefaults::status());
    SharedRecord widgetConfig = makeRecord(NodeDefaults::widgetConfig());
    SharedRecord detailConfig = makeRecord(NodeDefaults::detailConfig());
    SharedRecord config = makeRecord(NodeDefaults::config());
    SharedRecord size = makeRecord(NodeDefaults::size());
    SharedRecord gridConfig = makeRecord(NodeDefaults::gridConfig());
};
const DefaultRecords& defaultRecords() {
    static const DefaultRecords r;
    return r;
}

std::optional<double> numberOf(const json::value& v) {
    if (v.is_int64()) return static_cast<double>(v.as_int64());
    if (v.is_uint64()) return static_cast<double>(v.as_uint64());
    // NaN and infinities count as not a number.
    if (v.is_double()) return std::isfinite(v.as_double()) ? std::optional(v.as_double()) : std::nullopt;
    if (v.is_string()) {
        std::string_view s = asView(v.as_string());
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        if (s.empty()) return std::nullopt;
        double d = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        // The whole text must be consumed: " 3 " gives 3, while "3px" and "inf" give no value.
        if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
        return d;
    }
    return std::nullopt;
}

}  // namespace

json::value readColumnSetting(const json::value& v) {
    if (v.is_string() && v.as_string() == "auto") return "auto";
    if (auto n = numberOf(v)) {
        // Whole values below 1e15 in magnitude become int64, which keeps the cast in range. For
        // example, "4" becomes 4 and 2.5 stays a double, while "abc" or true give null.
        if (*n == std::floor(*n) && std::abs(*n) < 1e15) return static_cast<std::int64_t>(*n);
        return *n;
    }
    return nullptr;
}

// The members a node reads, found in one pass over its record.
struct RecordMembers {
    const json::value *id = nullptr, *type = nullptr, *parentId = nullptr, *origin = nullptr, *status = nullptr,
                      *widgetConfig = nullptr, *detailConfig = nullptr, *config = nullptr, *size = nullptr,
                      *gridConfig = nullptr;

    // The pointers refer into record and stay valid only while it lives. Switching on key length
    // leaves at most three comparisons per key.
    explicit RecordMembers(const json::object& record) {
        for (const auto& kv : record) {
            const std::string_view k = kv.key();
            const json::value* v = &kv.value();
            switch (k.size()) {
            case 2: if (k == "id") id = v; break;
            case 4: if (k == "type") type = v; else if (k == "size") size = v; break;
            case 6: if (k == "status") status = v; else if (k == "origin") origin = v; else if (k == "config") config = v; break;
            case 8: if (k == "parentId") parentId = v; break;
            case 10: if (k == "gridConfig") gridConfig = v; break;
            case 12: if (k == "widgetConfig") widgetConfig = v; else if (k == "detailConfig") detailConfig = v; break;
            default: break;
            }
        }
    }
};

NodeRecords fillNodeRecords(const json::object& record, RecordInterner* interner, std::string_view givenId) {
    NodeRecords n;
    const RecordMembers m(record);
    // The id comes from givenId, else from the record's non-empty string id, else from a new ulid.
    if (!givenId.empty())
        n.id = std::string(givenId);
    else if (m.id && m.id->is_string() && !m.id->as_string().empty())
        n.id = std::string(asView(m.id->as_string()));
    else
        n.id = ulid();
    // A missing or non-string type defaults to "Widget".
    if (m.type && m.type->is_string())
        n.type = std::string(asView(m.type->as_string()));
    else
        n.type = "Widget";
    // parentId and origin are copied only when they are strings, and otherwise stay unset.
    if (m.parentId && m.parentId->is_string()) n.parentId = *m.parentId;
    if (m.origin && m.origin->is_string()) n.origin = *m.origin;

    const Filler fill(interner);
    const DefaultRecords& defaults = defaultRecords();
    // A status names its own component: it rarely repeats, so it is not looked up.
    n.status = fill.merged(record, m.status, "status", NodeDefaults::status(), defaults.status, {}, false);
    n.widgetConfig = fill.merged(record, m.widgetConfig, "widgetConfig", NodeDefaults::widgetConfig(),
                                 defaults.widgetConfig, {{"style", "node:config:style"}});
    n.detailConfig = fill.merged(record, m.detailConfig, "detailConfig", NodeDefaults::detailConfig(),
                                 defaults.detailConfig,
                                 {{"style", "node:config:detail:style:content"},
                                  {"overlayStyle", "node:config:detail:style:overlay"}});
    n.size = fill.merged(record, m.size, "size", NodeDefaults::size(), defaults.size, {});
    n.gridConfig = fill.merged(record, m.gridConfig, "gridConfig", NodeDefaults::gridConfig(), defaults.gridConfig,
                               {{"style", "node:config:grid:style"},
                                {"widgetStyle", "node:config:children:style"},
                                {"cellStyle", "node:config:grid:cell:style"}});
    // authoredColumns comes from the node's own gridConfig, not the merged one, and only when
    // columns reads as an integer. So "3" sets 3, while "auto", 2.5 or an absent member leave it
    // unset.
    if (m.gridConfig && m.gridConfig->is_object()) {
        if (auto* c = m.gridConfig->as_object().if_contains("columns")) {
            json::value cols = readColumnSetting(*c);
            if (cols.is_int64()) n.authoredColumns = cols.as_int64();
        }
    }

    // renderId is read from the merged widgetConfig, so a node without one looks up
    // "DefaultWidget"; find may return null.
    auto* renderId = n.widgetConfig->if_contains("renderId");
    n.widgetType = renderId && renderId->is_string() ? WidgetTypes::find(asView(renderId->as_string())) : nullptr;

    // The config is merged over the widget type's configBase when a type is found, and over the
    // generic defaults otherwise. It is always a new record and bypasses the interner. A node
    // without a config object gets the shared generic defaults whatever its widget type.
    if (m.config && m.config->is_object())
        n.config = makeRecord(
            Filler::mergedCopy(n.widgetType ? n.widgetType->configBase : NodeDefaults::config(), m.config->as_object()));
    else
        n.config = defaults.config;
    // View state comes from the widget type, or the common record when no type was found.
    n.data = n.widgetType ? n.widgetType->viewState : WidgetTypes::commonViewStateRecord();
    return n;
}

}  // namespace veltra
