#pragma once
// One packet on a data channel, and the kinds of multi-packet message.
#include <QByteArray>
#include <QString>

#include <string_view>

namespace veltra {

// The `type` of a header packet.
enum class PacketType { None, Binary, Json, Mixed, Unknown };

// "binary", "json", "mixed"; "" for None and Unknown.
std::string_view packetTypeName(PacketType type);
// None for an empty name, Unknown for a name that is not one of the three.
PacketType packetTypeFromName(std::string_view name);

// Which end of the conversation a channel is: the client sends requests in the client's
// form and reads what the server sends; the server side (the simulated server) the
// other way round.
enum class ChannelRole { Client, Server };

// Why a received message was dropped.
enum class PacketDrop {
    Unparsable,     // a header that is not JSON
    InvalidHeader,  // not an object, or a `packets` that is no whole count
    OutOfBounds,    // more packets than announced (a negative announcement)
    InvalidFormat,  // a packet of the wrong kind for its message
    TooLarge,       // beyond the ceiling on one message
    Orphan,         // a byte packet with no message open
};

struct Packet {
    bool binary = false;
    QString text;      // a text packet
    QByteArray bytes;  // a byte packet

    static Packet ofText(QString t) { return {false, std::move(t), {}}; }
    static Packet ofBytes(QByteArray b) { return {true, {}, std::move(b)}; }
    // Characters (UTF-16 code units) of a text packet, bytes of a byte packet.
    qsizetype size() const { return binary ? bytes.size() : text.size(); }
};

}  // namespace veltra
