/*
 * Parses JSON with an error code instead of an exception; on failure it returns null and sets *ok
 * to false.
 */
#include "core/Json.h"

namespace veltra {
json::value parseJsonOrNull(std::string_view text, bool* ok) {
    boost::system::error_code ec;
    json::value v = json::parse(text, ec);
    if (ok) *ok = !ec;
    if (ec) return nullptr;
    return v;
}
}  // namespace veltra
