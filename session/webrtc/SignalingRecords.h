#pragma once
// The session descriptions and ICE candidates that signaling carries, as JSON records
// ({type, sdp} and {candidate, sdpMLineIndex, sdpMid, usernameFragment}), and the few
// facts the peer reads from SDP text.
#include "core/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace veltra {

struct SessionDescription {
    std::string type;  // "offer", "answer", "pranswer" or "rollback"
    std::string sdp;

    json::object toJSON() const { return json::object{{"type", type}, {"sdp", sdp}}; }
};

struct IceCandidate {
    std::string candidate;  // "candidate:..." (an "a=" prefix is removed)
    std::optional<int> sdpMLineIndex;
    std::optional<std::string> sdpMid;
    std::optional<std::string> usernameFragment;

    json::object toJSON() const;
};

// A record (or its JSON text) with a known `type` and a text `sdp` (empty only for a
// rollback); nullopt otherwise, with the reason.
std::optional<SessionDescription> parseSessionDescription(const json::value& value, std::string* reason = nullptr);
// A record (or its JSON text) whose `candidate` is a well-formed candidate line
// ("candidate:{foundation} {component} {udp|tcp} {priority} {address} {port} typ {type}
// ..."), with a whole non-negative `sdpMLineIndex` or a text `sdpMid`.
std::optional<IceCandidate> parseIceCandidate(const json::value& value, std::string* reason = nullptr);

namespace sdp {
// The value of the first "a=ice-ufrag:" line; "" when there is none.
std::string iceUfrag(std::string_view sdp);
// The "a=mid:" value of each m= section, in order ("" for a section without one).
std::vector<std::string> mids(std::string_view sdp);
// The username fragment a candidate names ("ufrag x" in its attributes), or "".
std::string candidateUfrag(std::string_view candidate);
}  // namespace sdp

}  // namespace veltra
