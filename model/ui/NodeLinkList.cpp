/*
 * Converts lists of node link entries between two shapes. In the wire shape, componentId and data
 * sit at the top level, with data as JSON text. In the record shape, both sit under
 * behavior.component, with data as an object. Both directions drop entries that are not objects
 * and return an empty list for anything that is not an array.
 */
#include "model/ui/NodeLinkList.h"

#include "model/ui/UiErrors.h"

namespace veltra::NodeLinkList {

json::array fromWire(const json::value& list) {
    json::array out;
    if (!list.is_array()) return out;
    for (const auto& v : list.as_array()) {
        if (!v.is_object()) continue;
        json::object entry = v.as_object();
        json::object component;
        if (auto* c = entry.if_contains("componentId")) {
            component["componentId"] = *c;
            entry.erase("componentId");
        }
        if (auto* d = entry.if_contains("data")) {
            if (d->is_string()) {
                bool ok = false;
                json::value parsed = parseJsonOrNull(asView(d->as_string()), &ok);
                if (!ok || !parsed.is_object())
                    throw UserInterfaceError("Invalid widget list data!", {{"entry", v}});
                component["data"] = std::move(parsed);
            } else if (d->is_object()) {
                component["data"] = *d;
            }
            // A data value that is neither text nor an object is removed without being carried
            // into the component.
            entry.erase("data");
        }
        // This replaces any behavior the entry had. For example,
        // {"componentId":"c","data":"{\"a\":1}"} becomes
        // {"behavior":{"component":{"componentId":"c","data":{"a":1}}}}.
        if (!component.empty()) entry["behavior"] = json::object{{"component", std::move(component)}};
        out.emplace_back(std::move(entry));
    }
    return out;
}

json::array toWire(const json::value& list) {
    json::array out;
    if (!list.is_array()) return out;
    for (const auto& v : list.as_array()) {
        if (!v.is_object()) continue;
        json::object entry = v.as_object();
        json::value behavior = entry.contains("behavior") ? entry.at("behavior") : json::value();
        // behavior is removed even when it is not an object.
        entry.erase("behavior");
        if (behavior.is_object()) {
            if (auto* c = behavior.as_object().if_contains("component"); c && c->is_object()) {
                const json::object& component = c->as_object();
                if (auto* id = component.if_contains("componentId")) entry["componentId"] = *id;
                // Null data is left out. A componentId or data already at the top level of the
                // entry stays unless it is overwritten here.
                if (auto* d = component.if_contains("data"); d && !d->is_null())
                    entry["data"] = json::serialize(*d);
            }
        }
        out.emplace_back(std::move(entry));
    }
    return out;
}

}  // namespace veltra::NodeLinkList
