#pragma once
// GStreamer for the peer connections: initialised once, on first use, on the main thread.
#include <QString>

namespace veltra {

// Initialises GStreamer once; false (with the reason) when it or webrtcbin is missing.
bool ensureGstWebrtc(QString* error = nullptr);

// Whether webrtcbin refuses ICE server URLs whose host ends in ".local". Decided once
// per process by creating and dropping a webrtcbin that is given "stun:probe.local"
// (and a TURN URL on the same host) and reading back what it kept. webrtcbin resolves
// server names only when it gathers candidates, which needs the PLAYING state and a
// negotiated stream; the probe never leaves the NULL state, so nothing is looked up
// and nothing is sent. true when webrtcbin is missing (no URL can be used then).
bool platformRefusesLocalIceUrls();

}  // namespace veltra
