#pragma once
// The server's side of the WebSocket envelope: what a client's `channelData` record
// holds, and the signaling text a server message becomes.
//
//   client → server  {"channelData":{"type","id","cmd","data"|"base64"}}
//   server → client  {"channelData":"<JSON text of {id, cmd, data, error, showMessage, base64}>"}
#include "session/protocol/Message.h"

#include <optional>
#include <string>
#include <string_view>

namespace veltra::sim::ServerEnvelope {

// Reads a client's channelData record. Type "json": `data` is the payload's JSON text;
// type "mixed": `data` is a record and `base64` a data URL of its bytes. nullopt (with
// a reason) for what is not a request; the id and cmd found are still given back in
// partial, so the request can be answered with an error.
std::optional<Message> decodeRequest(const json::value& channelData, std::string* reason = nullptr,
                                     Message* partial = nullptr);

// The signaling text of a server message; bytes travel as `base64`.
std::string encode(const Message& message);
// The same, written into buffers kept between calls (a large answer then costs no
// fresh memory each time); the view is valid until the next call on this thread.
std::string_view encodeReused(const Message& message);

}  // namespace veltra::sim::ServerEnvelope
