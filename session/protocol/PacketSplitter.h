#pragma once
// Turns a message into the packets that carry it on a data channel.
//
// A character of the packet limit is a UTF-16 code unit, the unit QString and the
// server count in. A text slice never ends between the two halves of a surrogate pair
// (it is one unit shorter instead), so every slice is whole Unicode and its UTF-8 form
// on the channel never stops inside a sequence. (Slices are cut from the UTF-8 text,
// which JSON serialisation of valid strings always is.)
#include "session/protocol/Message.h"
#include "session/protocol/Packet.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltra::PacketSplitter {

inline constexpr int kMaxPacketSize = 16384;

// A request as the client sends it: bytes → `binary`; a record with byte members →
// `mixed`; anything else a single packet when its JSON text fits, else `json`.
std::vector<Packet> splitRequest(const std::string& id, const std::string& cmd, const Payload& payload);

// A message as the server sends it: `data` as a value in a single packet or in the
// `{"data": ...}` text of a `json` message; bytes alone as `binary`; a record with bytes
// as `mixed` (the record in the header, the bytes as its blob).
std::vector<Packet> splitServerMessage(const Message& message);

// The most characters a payload's JSON text may have to travel in a single packet.
qsizetype singlePacketLimit(const std::string& id, const std::string& cmd);

// Slices of at most kMaxPacketSize characters, none cutting a surrogate pair.
std::vector<QString> sliceText(std::string_view utf8);
std::vector<QByteArray> sliceBytes(const QByteArray& bytes);

}  // namespace veltra::PacketSplitter
