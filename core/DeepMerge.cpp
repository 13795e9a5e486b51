/*
 * Merges JSON records by recursion: the object overload walks the source members and hands each
 * shared key to the value overload, which recurses again only when both sides are objects and
 * otherwise replaces the target value. The deepMerge forms copy the first source and fold each
 * later one into that copy with mergeInto.
 */
#include "core/DeepMerge.h"

namespace veltra {

void mergeInto(json::object& target, const json::object& source) {
    for (const auto& member : source) {
        auto it = target.find(member.key());
        // A key found only in source is appended, so existing target members keep their positions.
        if (it == target.end()) {
            target.emplace(member.key(), member.value());
        } else {
            mergeInto(it->value(), member.value());
        }
    }
}

void mergeInto(json::value& target, const json::value& source) {
    if (target.is_object() && source.is_object()) {
        mergeInto(target.get_object(), source.get_object());
    } else {
        // Lists, scalars and null replace the whole value, as does any change of kind between
        // object and non-object.
        target = source;
    }
}

json::value deepMerge(const json::value& base, const json::value& over) {
    json::value result = base;
    mergeInto(result, over);
    return result;
}

json::object deepMerge(const json::object& base, const json::object& over) {
    json::object result = base;
    mergeInto(result, over);
    return result;
}

json::value deepMerge(std::initializer_list<std::reference_wrapper<const json::value>> sources) {
    json::value result;
    bool first = true;
    for (const json::value& source : sources) {
        if (first) {
            result = source;
            first = false;
        } else {
            mergeInto(result, source);
        }
    }
    return result;
}

json::value deepMerge(std::span<const json::value> sources) {
    json::value result;
    if (sources.empty()) return result;
    result = sources.front();
    for (const json::value& source : sources.subspan(1)) mergeInto(result, source);
    return result;
}

}  // namespace veltra
