#include "core/config/ConfigOverrides.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace veltra {
namespace {

// Members below these keys are not checked against the built-in record.
constexpr std::string_view kFreeContentKeys[] = {"roots"};

bool isWholeNumber(const json::value& v) {
    if (v.is_int64() || v.is_uint64()) return true;
    if (!v.is_double()) return false;
    const double d = v.get_double();
    return std::isfinite(d) && std::trunc(d) == d;
}

// The kind a value of the built-in record demands, as the message names it.
std::string_view expectedKind(const json::value& builtIn) {
    switch (builtIn.kind()) {
    case json::kind::int64:
    case json::kind::uint64:
        return "a whole number";
    case json::kind::double_:
        return "a number";
    case json::kind::string:
        return "a string";
    case json::kind::bool_:
        return "a boolean";
    case json::kind::array:
        return "a list";
    case json::kind::object:
        return "an object";
    case json::kind::null:
        break;
    }
    return "null";
}

bool hasKind(const json::value& builtIn, const json::value& v) {
    switch (builtIn.kind()) {
    case json::kind::int64:
    case json::kind::uint64:
        return isWholeNumber(v);
    case json::kind::double_:
        return v.is_number();
    default:
        return builtIn.kind() == v.kind();
    }
}

// The element kind of a built-in list: the first element, except that one fractional
// number among numbers makes every number acceptable. nullptr for an empty or mixed
// list, whose elements are not checked.
const json::value* elementModel(const json::array& list) {
    const json::value* model = nullptr;
    for (const json::value& element : list) {
        if (!model) {
            model = &element;
        } else if (model->is_number() && element.is_number()) {
            if (element.is_double()) model = &element;
        } else if (model->kind() != element.kind()) {
            return nullptr;
        }
    }
    return model;
}

std::string quoted(std::string_view path) { return '"' + std::string(path) + '"'; }

// "a string" -> "strings", "an object" -> "objects".
std::string plural(std::string_view kind) {
    kind.remove_prefix(kind.find(' ') + 1);
    return std::string(kind) + 's';
}

// Keys whose values are never repeated in a message, since messages end up in logs.
bool isSecretKey(std::string_view key) {
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::string_view word : {"password", "credential", "token", "secret"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

// ", not {value}" as compact JSON, cut short so that a problem stays one readable line;
// nothing for a secret.
std::string notText(std::string_view key, const json::value& value) {
    if (isSecretKey(key)) return {};
    constexpr std::size_t kMax = 60;
    std::string text = ", not " + json::serialize(value);
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

std::string check(const json::object& builtIn, const json::object& overrides, const std::string& prefix) {
    for (const auto& member : overrides) {
        const std::string path = prefix + std::string(member.key());
        const auto it = builtIn.find(member.key());
        if (it == builtIn.end()) return "unknown key " + quoted(path);
        const json::value& base = it->value();
        const json::value& value = member.value();
        if (!hasKind(base, value)) {
            return quoted(path) + " must be " + std::string(expectedKind(base)) + notText(member.key(), value);
        }
        if (base.is_array()) {
            const json::value* model = elementModel(base.get_array());
            if (!model) continue;
            for (const json::value& element : value.get_array()) {
                if (!hasKind(*model, element)) {
                    return quoted(path) + " must be a list of " + plural(expectedKind(*model)) +
                           notText(member.key(), value);
                }
            }
        } else if (base.is_object() && std::find(std::begin(kFreeContentKeys), std::end(kFreeContentKeys), path) ==
                                           std::end(kFreeContentKeys)) {
            if (auto problem = check(base.get_object(), value.get_object(), path + '.'); !problem.empty())
                return problem;
        }
    }
    return {};
}

}  // namespace

std::string checkConfigOverrides(const json::object& builtIn, const json::object& overrides) {
    return check(builtIn, overrides, {});
}

}  // namespace veltra
