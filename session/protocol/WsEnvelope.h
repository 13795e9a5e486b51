#pragma once
// The WebSocket envelope of a message: what travels in the `channelData` member of a
// signaling message when the data channel is down or doubted.
#include "session/protocol/Message.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <string_view>

namespace veltra::WsEnvelope {

// The signaling text a request becomes: {"channelData":{"type","id","cmd","data"|"base64"}}.
// A plain payload travels as type "json" with `data` its JSON text; bytes as type
// "mixed" with `base64` a data URL and `data` {}; a record with byte members as type
// "mixed" with `base64` its first byte member (null when empty) and `data` the record
// without them. Later byte members have no place in this envelope and are not sent.
std::string encode(const std::string& id, const std::string& cmd, const Payload& payload);

// Reads the JSON text of a server message carried in `channelData`; nullopt (with a
// reason) when it is not a JSON object. A componentEvent with `base64` and a record
// `data` without `blob` gets the decoded bytes as its blob (Message::bytes); on any
// other message the decoded bytes are the answer (Message::answerIsBytes). Base64 that
// does not decode is logged (ws:message:channel:event:base64:invalid) and left out.
std::optional<Message> decode(std::string_view channelDataText, std::string* reason = nullptr);

// Base64 after the first comma, or of the whole text when there is none.
QByteArray decodeDataUrl(std::string_view text, bool* ok);
// "data:application/octet-stream;base64,..."
std::string toDataUrl(const QByteArray& bytes);

}  // namespace veltra::WsEnvelope
