/*
 * Parses and checks signaling records, session descriptions and ICE candidates, given as JSON
 * objects or as JSON text holding one, and reads ICE username fragments and mids out of SDP text.
 * Each parser returns nullopt at the first failed check and, when a reason pointer is given,
 * stores a short reason there. Candidate lines are split into space-separated words and checked
 * field by field by count, keyword and numeric range, without interpreting addresses.
 */
#include "session/webrtc/SignalingRecords.h"

#include <cctype>
#include <cmath>

namespace veltra {

namespace {

// A record, or the JSON text of one.
const json::object* asRecord(const json::value& value, json::value& holder) {
    // The returned pointer may point into holder, so holder must outlive its use; text that parses
    // to a non-object gives nullptr.
    if (const auto* o = value.if_object()) return o;
    if (const auto* s = value.if_string()) {
        bool ok = false;
        holder = parseJsonOrNull(asView(*s), &ok);
        if (ok) return holder.if_object();
    }
    return nullptr;
}

// Returning nullopt_t lets one call convert to whichever optional the caller returns.
std::nullopt_t fail(std::string* reason, const char* text) {
    if (reason) *reason = text;
    return std::nullopt;
}

// Accepts an integer, or a double with no fractional part, from 0 to 65535: 1.0 gives 1, while
// 1.5, -1 and 70000 give nullopt.
std::optional<int> wholeIndex(const json::value& v) {
    if (v.is_int64()) return v.get_int64() >= 0 && v.get_int64() <= 65535 ? std::optional<int>(int(v.get_int64())) : std::nullopt;
    if (v.is_uint64()) return v.get_uint64() <= 65535 ? std::optional<int>(int(v.get_uint64())) : std::nullopt;
    if (v.is_double()) {
        const double d = v.get_double();
        if (std::isfinite(d) && std::trunc(d) == d && d >= 0 && d <= 65535) return int(d);
    }
    return std::nullopt;
}

std::string_view trimLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    return line;
}

template <typename F>
void forEachLine(std::string_view text, F fn) {
    // Empty lines between consecutive newlines are passed to fn; a trailing newline adds no empty
    // line, since the loop stops once text is empty.
    while (!text.empty()) {
        const auto end = text.find('\n');
        fn(trimLine(text.substr(0, end)));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        // Runs of spaces are skipped, so no empty word is produced; tabs are not separators.
        const auto start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        const auto end = text.find(' ');
        out.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end);
    }
    return out;
}

bool isNumber(std::string_view s, unsigned long long max) {
    // Checking against max after each digit keeps n from overflowing, since max is at most
    // 0xFFFFFFFF; leading zeros pass, so "007" with max 256 is a number.
    if (s.empty() || s.size() > 20) return false;
    unsigned long long n = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') return false;
        n = n * 10 + unsigned(ch - '0');
        if (n > max) return false;
    }
    return true;
}

// "candidate:{foundation} {component} {udp|tcp} {priority} {address} {port} typ {type} ..."
bool wellFormedCandidate(std::string_view line) {
    // After the prefix, words 0 to 7 are foundation, component, transport, priority, address,
    // port, "typ" and type; the caller has already checked the "candidate:" prefix.
    const auto w = words(line.substr(std::string_view("candidate:").size()));
    if (w.size() < 8 || w[6] != "typ") return false;
    std::string transport(w[2]);
    for (char& ch : transport) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    const std::string_view type = w[7];
    return !w[0].empty() && isNumber(w[1], 256) && (transport == "udp" || transport == "tcp") &&
           isNumber(w[3], 0xFFFFFFFFull) && !w[4].empty() && isNumber(w[5], 65535) &&
           (type == "host" || type == "srflx" || type == "prflx" || type == "relay");
}

}  // namespace

json::object IceCandidate::toJSON() const {
    json::object o{{"candidate", candidate}};
    // Missing index and mid are written as null, while a missing usernameFragment is left out.
    o["sdpMLineIndex"] = sdpMLineIndex ? json::value(*sdpMLineIndex) : json::value(nullptr);
    o["sdpMid"] = sdpMid ? json::value(*sdpMid) : json::value(nullptr);
    if (usernameFragment) o["usernameFragment"] = *usernameFragment;
    return o;
}

std::optional<SessionDescription> parseSessionDescription(const json::value& value, std::string* reason) {
    json::value holder;
    const json::object* o = asRecord(value, holder);
    if (!o) return fail(reason, "not a record");
    const json::value* type = o->if_contains("type");
    if (!type || !type->is_string()) return fail(reason, "no type");
    SessionDescription d;
    // The type is compared case-sensitively, so "Offer" is an unknown type.
    d.type = type->get_string().c_str();
    if (d.type != "offer" && d.type != "answer" && d.type != "pranswer" && d.type != "rollback")
        return fail(reason, "unknown type");
    const json::value* text = o->if_contains("sdp");
    // Only a rollback may lack sdp, and a non-string sdp on a rollback is ignored.
    if (text && text->is_string()) d.sdp = text->get_string().c_str();
    else if (d.type != "rollback") return fail(reason, "no sdp");
    if (d.type != "rollback" && !d.sdp.starts_with("v=")) return fail(reason, "sdp is not a session description");
    return d;
}

std::optional<IceCandidate> parseIceCandidate(const json::value& value, std::string* reason) {
    json::value holder;
    const json::object* o = asRecord(value, holder);
    if (!o) return fail(reason, "not a record");
    const json::value* text = o->if_contains("candidate");
    // An empty candidate, the end-of-candidates marker, fails here, so callers must handle it
    // before parsing.
    if (!text || !text->is_string() || text->get_string().empty()) return fail(reason, "no candidate");
    IceCandidate c;
    std::string_view line = asView(text->get_string());
    // An optional "a=" is removed; the stored line never carries it.
    if (line.starts_with("a=")) line.remove_prefix(2);
    if (!line.starts_with("candidate:")) return fail(reason, "not a candidate line");
    if (line.find_first_of("\r\n") != std::string_view::npos) return fail(reason, "line break in candidate");
    if (!wellFormedCandidate(line)) return fail(reason, "malformed candidate");
    c.candidate = std::string(line);
    // A null index counts as absent, but a present value outside the whole range 0..65535 fails.
    if (const json::value* index = o->if_contains("sdpMLineIndex"); index && !index->is_null()) {
        c.sdpMLineIndex = wholeIndex(*index);
        if (!c.sdpMLineIndex) return fail(reason, "invalid sdpMLineIndex");
    }
    // A non-string sdpMid is ignored rather than failing, and then counts as absent for the check
    // below.
    if (const json::value* mid = o->if_contains("sdpMid"); mid && mid->is_string()) c.sdpMid = mid->get_string().c_str();
    if (!c.sdpMLineIndex && !c.sdpMid) return fail(reason, "neither sdpMLineIndex nor sdpMid");
    // An empty username fragment is treated as absent.
    if (const json::value* ufrag = o->if_contains("usernameFragment"); ufrag && ufrag->is_string() && !ufrag->get_string().empty())
        c.usernameFragment = ufrag->get_string().c_str();
    return c;
}

namespace sdp {

std::string iceUfrag(std::string_view text) {
    std::string found;
    forEachLine(text, [&](std::string_view line) {
        // The first a=ice-ufrag line wins, whether session-level or in a media section; the result
        // is empty when there is none.
        if (found.empty() && line.starts_with("a=ice-ufrag:")) found = std::string(line.substr(12));
    });
    return found;
}

std::vector<std::string> mids(std::string_view text) {
    std::vector<std::string> result;
    forEachLine(text, [&](std::string_view line) {
        // One entry per m= line, set from the first a=mid after it; a section without a=mid stays
        // empty, and a=mid before any m= line is ignored.
        if (line.starts_with("m=")) result.emplace_back();
        else if (line.starts_with("a=mid:") && !result.empty() && result.back().empty()) result.back() = std::string(line.substr(6));
    });
    return result;
}

std::string candidateUfrag(std::string_view candidate) {
    // Attributes come in name/value pairs after the eight fixed fields.
    const auto w = words(candidate);
    for (std::size_t i = 8; i + 1 < w.size(); i += 2)
        if (w[i] == "ufrag") return std::string(w[i + 1]);
    return {};
}

}  // namespace sdp

}  // namespace veltra
