/*
 * Implements a Message's error tests, error text and JSON summary, plus the upper-case base-36
 * request ids. isError looks only at `error` unless the payload is bare bytes, and routesAsError
 * also accepts the "error" command.
 */
#include "session/protocol/Message.h"

namespace veltra {

namespace {
constexpr std::string_view kErrorCommand = "error";
}

bool Message::isError() const {
    // A payload that is bytes alone is never an error; a record with a blob may be.
    if (bytes && !data.is_object()) return false;
    // An empty string or an empty list does not count as an error.
    if (const json::string* text = error.if_string()) return !text->empty();
    if (const json::array* list = error.if_array()) return !list->empty();
    return false;
}

bool Message::routesAsError() const { return isError() || cmd == kErrorCommand; }

std::string Message::errorText() const {
    if (const json::string* text = error.if_string()) return std::string(asView(*text));
    std::string out;
    if (const json::array* list = error.if_array()) {
        for (const json::value& part : *list) {
            if (!out.empty()) out += ". ";
            // List entries that are not strings are appended as their JSON text, with ". " between
            // entries.
            if (const json::string* s = part.if_string()) out += asView(*s);
            else out += json::serialize(part);
        }
    }
    return out;
}

json::object Message::toJSON() const {
    json::object o;
    o["id"] = id;
    o["cmd"] = cmd;
    o["data"] = data;
    if (!error.is_null()) o["error"] = error;
    if (showMessage) o["showMessage"] = true;
    if (bytes) o["bytes"] = static_cast<std::int64_t>(bytes->size());
    return o;
}

std::string toBase36(std::uint64_t n) {
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    char buffer[16];  // 36^13 > 2^64
    int pos = sizeof buffer;
    // Digits are written from the end of the buffer backwards, and the do loop still emits "0" for
    // zero. For 71: 71 % 36 = 35 gives 'Z', then 71 / 36 = 1 gives '1', so the result is "1Z".
    do {
        buffer[--pos] = kDigits[n % 36];
        n /= 36;
    } while (n != 0);
    return std::string(buffer + pos, sizeof buffer - pos);
}

std::string RequestIdCounter::next() { return toBase36(m_next++); }

}  // namespace veltra
