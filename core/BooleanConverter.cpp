/*
 * Reads an on/off wire value into a bool according to its JSON kind. The boolean true and a
 * numeric 1 are true. Text counts as true only when it matches one of three words letter by
 * letter, ignoring case. Null, arrays and objects are false.
 */
#include "core/BooleanConverter.h"

#include <algorithm>
#include <cctype>

namespace veltra {

bool VoskBooleanConverter::fromWire(const json::value& value) {
    switch (value.kind()) {
    case json::kind::bool_:
        return value.get_bool();
    case json::kind::int64:
        return value.get_int64() == 1;
    case json::kind::uint64:
        return value.get_uint64() == 1;
    case json::kind::double_:
        return value.get_double() == 1.0;
    case json::kind::string: {
        const std::string_view text = asView(value.get_string());
        const auto equalsIgnoringCase = [text](std::string_view word) {
            return std::equal(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
                // Only the wire character is lowered, since the words are already lower case.
                // std::equal also checks the lengths, so "TRUE" matches but "truex" does not.
                return std::tolower(static_cast<unsigned char>(a)) == b;
            });
        };
        return equalsIgnoringCase("true") || equalsIgnoringCase("on") || equalsIgnoringCase("1");
    }
    default:
        return false;
    }
}

}  // namespace veltra
