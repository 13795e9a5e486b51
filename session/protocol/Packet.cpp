/*
 * Converts between PacketType and the `type` names of header packets. None and Unknown have no
 * name, and an unrecognised non-empty name maps to Unknown rather than failing.
 */
#include "session/protocol/Packet.h"

namespace veltra {

std::string_view packetTypeName(PacketType type) {
    switch (type) {
    case PacketType::Binary: return "binary";
    case PacketType::Json: return "json";
    case PacketType::Mixed: return "mixed";
    case PacketType::None:
    case PacketType::Unknown: break;
    }
    return {};
}

PacketType packetTypeFromName(std::string_view name) {
    if (name.empty()) return PacketType::None;
    if (name == "binary") return PacketType::Binary;
    if (name == "json") return PacketType::Json;
    if (name == "mixed") return PacketType::Mixed;
    return PacketType::Unknown;
}

}  // namespace veltra
