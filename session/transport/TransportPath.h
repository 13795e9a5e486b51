#pragma once
// The two paths a message travels on between a connection candidate and the server.
#include <string_view>

namespace veltra {

enum class TransportPath {
    Ws,   // the signaling WebSocket, messages wrapped in `channelData`
    Rtc,  // a WebRTC data channel, messages split into packets
};

// "ws" or "rtc", as logged.
constexpr std::string_view transportPathName(TransportPath path) {
    return path == TransportPath::Ws ? "ws" : "rtc";
}

// The path a caller may insist on for one request.
enum class ForceChannel {
    None,
    Ws,
    Webrtc,
};

}  // namespace veltra
