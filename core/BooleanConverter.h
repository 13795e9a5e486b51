#pragma once
// The one rule for on/off values that the server may send as text, number or boolean:
// read as text in lower case, "true", "on" and "1" are true (so also the boolean true
// and the number 1), everything else is false. Written as a plain JSON boolean.
#include "core/Json.h"

namespace veltra {

struct VoskBooleanConverter {
    static bool fromWire(const json::value& value);
    static json::value toWire(bool value) { return json::value(value); }
};

}  // namespace veltra
