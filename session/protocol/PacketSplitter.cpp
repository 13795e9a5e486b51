/*
 * Builds the packet list for a message. Small JSON travels as one self-contained text packet;
 * anything else starts with a header packet, a JSON text giving the type, the total packet count,
 * how many are text, cmd and id, followed by text slices and then byte slices. sliceText cuts
 * serialised JSON into slices of at most kMaxPacketSize UTF-16 units on sequence boundaries;
 * sliceBytes cuts byte arrays into pieces of at most kMaxPacketSize bytes that share the source
 * buffer.
 */
#include "session/protocol/PacketSplitter.h"

#include "session/protocol/WireJson.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace veltra::PacketSplitter {

namespace {

QString toQString(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

Packet headerPacket(PacketType type, qsizetype packets, qsizetype textPackets, const std::string& cmd,
                    const std::string& id, json::object extra = {}) {
    json::object header;
    header["type"] = packetTypeName(type);
    header["packets"] = static_cast<std::int64_t>(packets);
    header["textPackets"] = static_cast<std::int64_t>(textPackets);
    header["cmd"] = cmd;
    header["id"] = id;
    // Extra members are written after the fixed ones, so one with the same key replaces the fixed
    // value.
    for (auto& member : extra) header[member.key()] = std::move(member.value());
    return Packet::ofText(toQString(json::serialize(header)));
}

void appendText(std::vector<Packet>& packets, const std::vector<QString>& slices) {
    for (const QString& slice : slices) packets.push_back(Packet::ofText(slice));
}

void appendBytes(std::vector<Packet>& packets, const std::vector<QByteArray>& slices) {
    for (const QByteArray& slice : slices) packets.push_back(Packet::ofBytes(slice));
}

std::vector<Packet> binaryMessage(const std::string& id, const std::string& cmd, const QByteArray& bytes,
                                  json::object extra = {}, PacketType type = PacketType::Binary) {
    // Empty bytes give no slices, so the header announces zero packets and is the only packet.
    const std::vector<QByteArray> slices = sliceBytes(bytes);
    std::vector<Packet> packets;
    packets.reserve(slices.size() + 1);
    packets.push_back(headerPacket(type, static_cast<qsizetype>(slices.size()), 0, cmd, id, std::move(extra)));
    appendBytes(packets, slices);
    return packets;
}

json::object errorMembers(const Message& message) {
    json::object members;
    // error is added only when not null and showMessage only when true, so an ordinary message
    // carries neither.
    if (!message.error.is_null()) members["error"] = message.error;
    if (message.showMessage) members["showMessage"] = true;
    return members;
}

}  // namespace

std::vector<QString> sliceText(std::string_view utf8) {
    std::vector<QString> slices;
    // UTF-8 never has fewer bytes than the text has UTF-16 units.
    if (utf8.size() <= std::size_t(kMaxPacketSize)) {
        slices.push_back(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
        return slices;
    }
    slices.reserve(utf8.size() / kMaxPacketSize + 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    std::size_t pos = 0;
    while (pos < size) {
        // Walk whole sequences until the next one would pass the limit; a four-byte
        // sequence is two units, every other one (and every stray byte) one.
        std::size_t i = pos;
        qsizetype units = 0;
        while (i < size) {
            // Eight bytes at a time when none has its top bit set (all ASCII, one unit each),
            // provided the whole group still fits under the limit and within the text.
            if (units + 8 <= kMaxPacketSize && i + 8 <= size) {
                std::uint64_t word;
                std::memcpy(&word, bytes + i, 8);
                if ((word & 0x8080808080808080ULL) == 0) {
                    i += 8;
                    units += 8;
                    continue;
                }
            }
            const unsigned char lead = bytes[i];
            // The lead byte gives the sequence length: 110xxxxx two, 1110xxxx three, 11110xxx
            // four; a stray continuation byte or any other lead counts as one byte.
            std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
            for (std::size_t k = 1; k < length; ++k) {
                // A sequence cut short by the end of the text or by a byte that is not a
                // continuation is taken as a single stray byte, so the walk always advances.
                if (i + k >= size || (bytes[i + k] & 0xC0) != 0x80) {
                    length = 1;
                    break;
                }
            }
            const qsizetype width = length == 4 ? 2 : 1;
            // Example: with 16383 units taken, a four-byte sequence (two units) does not fit, so
            // the slice ends at 16383 units and the pair starts the next slice.
            if (units + width > kMaxPacketSize) break;
            units += width;
            i += length;
        }
        // The byte range is decoded as it stands; QString::fromUtf8 turns invalid bytes into
        // replacement characters.
        slices.push_back(QString::fromUtf8(utf8.data() + pos, static_cast<qsizetype>(i - pos)));
        pos = i;
    }
    return slices;
}

namespace {
// A slice that shares the buffer of `whole` instead of copying it: one more reference,
// released with the last slice. QByteArray's public API always copies a part; its data
// pointer (header, start, size) is public and has kept this form throughout Qt 6.
// Writing to a slice detaches it as for any shared array.
QByteArray sharedSlice(const QByteArray& whole, qsizetype pos, qsizetype length) {
    QByteArray slice = whole;
    QByteArray::DataPointer& d = slice.data_ptr();
    d.ptr += pos;
    d.size = length;
    return slice;
}
}  // namespace

std::vector<QByteArray> sliceBytes(const QByteArray& bytes) {
    std::vector<QByteArray> slices;
    if (bytes.size() <= kMaxPacketSize) {
        if (!bytes.isEmpty()) slices.push_back(bytes);
        return slices;
    }
    slices.reserve(static_cast<std::size_t>(bytes.size() / kMaxPacketSize + 1));
    // For example 40000 bytes become slices of 16384, 16384 and 7232 bytes.
    for (qsizetype pos = 0; pos < bytes.size(); pos += kMaxPacketSize) {
        slices.push_back(sharedSlice(bytes, pos, std::min<qsizetype>(kMaxPacketSize, bytes.size() - pos)));
    }
    return slices;
}

qsizetype singlePacketLimit(const std::string& id, const std::string& cmd) {
    json::object envelope;
    envelope["data"] = "";
    envelope["cmd"] = cmd;
    envelope["id"] = id;
    // The room left for the payload text: the packet limit less the UTF-16 length of the envelope
    // serialised with an empty data string, less one more unit.
    return kMaxPacketSize - (wire::utf16Length(json::serialize(envelope)) + 1);
}

std::vector<Packet> splitRequest(const std::string& id, const std::string& cmd, const Payload& payload) {
    if (payload.isBytes()) return binaryMessage(id, cmd, *payload.bytes);

    // Byte members are removed from the record, the rest is serialised and sliced as text, and
    // each byte member is sliced in byteMembers order; the header announces all packets and how
    // many are text, with text slices first.
    if (payload.hasByteMembers()) {
        json::object record;
        if (const json::object* fields = payload.json.if_object()) record = *fields;
        for (const auto& [name, bytes] : payload.byteMembers) record.erase(name);
        const std::vector<QString> text = sliceText(json::serialize(record));
        std::vector<std::vector<QByteArray>> members;
        qsizetype byteCount = 0;
        for (const auto& [name, bytes] : payload.byteMembers) {
            members.push_back(sliceBytes(bytes));
            byteCount += static_cast<qsizetype>(members.back().size());
        }
        const auto textCount = static_cast<qsizetype>(text.size());
        std::vector<Packet> packets;
        packets.reserve(static_cast<std::size_t>(1 + textCount + byteCount));
        packets.push_back(headerPacket(PacketType::Mixed, textCount + byteCount, textCount, cmd, id));
        appendText(packets, text);
        for (const auto& slices : members) appendBytes(packets, slices);
        return packets;
    }

    const std::string text = json::serialize(payload.json);
    std::vector<Packet> packets;
    // Counting stops just past kMaxPacketSize units, so a large text is not measured in full only
    // to learn that it does not fit.
    if (wire::utf16Length(text, kMaxPacketSize) <= singlePacketLimit(id, cmd)) {
        json::object single;
        single["data"] = text;
        single["cmd"] = cmd;
        single["id"] = id;
        packets.push_back(Packet::ofText(toQString(json::serialize(single))));
        return packets;
    }
    const std::vector<QString> slices = sliceText(text);
    const auto count = static_cast<qsizetype>(slices.size());
    packets.reserve(slices.size() + 1);
    packets.push_back(headerPacket(PacketType::Json, count, count, cmd, id));
    appendText(packets, slices);
    return packets;
}

std::vector<Packet> splitServerMessage(const Message& message) {
    // With bytes, data that is an object rides in the header of a mixed message; other data is not
    // carried, and the message goes as binary with only its error members.
    if (message.bytes) {
        if (message.data.is_object()) {
            json::object extra = errorMembers(message);
            extra["data"] = message.data;
            return binaryMessage(message.id, message.cmd, *message.bytes, std::move(extra), PacketType::Mixed);
        }
        return binaryMessage(message.id, message.cmd, *message.bytes, errorMembers(message));
    }

    // Composed as text so that a large payload is serialised once and never copied.
    const std::string dataText = json::serialize(message.data);
    std::string errorText;
    // Each error member is appended as ,"key":value so that it can follow id inside the closing
    // brace.
    for (const auto& member : errorMembers(message)) {
        errorText += ',';
        errorText += json::serialize(json::string(member.key()));
        errorText += ':';
        errorText += json::serialize(member.value());
    }
    std::string single = "{\"data\":" + dataText + ",\"cmd\":" + json::serialize(json::string(message.cmd)) +
                         ",\"id\":" + json::serialize(json::string(message.id)) + errorText + '}';
    std::vector<Packet> packets;
    if (wire::utf16Length(single, kMaxPacketSize) <= kMaxPacketSize) {
        packets.push_back(Packet::ofText(toQString(single)));
        return packets;
    }
    // The oversize single text is released before the slice text is built, so the two large
    // strings are not held at once.
    single.clear();
    single.shrink_to_fit();
    // In the sliced form cmd and id move to the header, which also repeats the error members,
    // while the slice text keeps data and the error members.
    const std::vector<QString> slices = sliceText("{\"data\":" + dataText + errorText + '}');
    const auto count = static_cast<qsizetype>(slices.size());
    packets.reserve(slices.size() + 1);
    packets.push_back(headerPacket(PacketType::Json, count, count, message.cmd, message.id, errorMembers(message)));
    appendText(packets, slices);
    return packets;
}

}  // namespace veltra::PacketSplitter
