// Feeds arbitrary packets to a PacketChannel, as a peer could send them.
//
// Input: one flag byte (bit 0: read as the server end; bit 1: a small ceiling on one
// message; bit 2: instead, a long text made of the rest, repeated, travels both ways so
// that its characters land on slice boundaries), then packets, each a two-byte prefix and its content: bit 15 of the prefix
// marks a byte packet, bit 14 a text packet taken as raw UTF-16 (lone surrogates
// included) instead of UTF-8, the low 14 bits the length.
//
// Every message that comes out must survive being split again and put together by a
// fresh assembler unchanged: splitting and reassembly must agree on everything a peer
// can make the channel accept.
#include "FuzzLogging.h"
#include "session/protocol/PacketAssembler.h"
#include "session/protocol/PacketChannel.h"
#include "session/protocol/PacketSplitter.h"
#include "session/transport/MemoryDataChannel.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <vector>

using namespace veltra;

namespace {

PacketAssembler::Outcome feed(PacketAssembler& assembler, const Packet& packet) {
    return packet.binary ? assembler.addBytes(packet.bytes) : assembler.addText(packet.text);
}

[[noreturn]] void mismatch(const char* what, const Message& original) {
    std::fprintf(stderr, "round trip changed %s of %s\n", what, json::serialize(original.toJSON()).c_str());
    std::abort();
}

void expectSame(const Message& original, const std::optional<Message>& again, bool dropBlobMember) {
    if (!again) mismatch("the message into nothing", original);
    if (again->id != original.id) mismatch("the id", original);
    if (again->cmd != original.cmd) mismatch("the cmd", original);
    json::value data = original.data;
    if (dropBlobMember && data.is_object()) data.as_object().erase("blob");
    if (again->data != data) mismatch("the data", original);
    if (again->bytes.value_or(QByteArray()) != original.bytes.value_or(QByteArray())) mismatch("the bytes", original);
}

// Splits what arrived again in the form its sender used and checks it comes back whole.
void checkRoundTrip(const Message& m, ChannelRole readAs) {
    PacketAssembler assembler(readAs);
    std::vector<Packet> packets;
    if (readAs == ChannelRole::Client) {
        packets = PacketSplitter::splitServerMessage(m);
    } else if (m.bytes && m.data.is_object()) {
        packets = PacketSplitter::splitRequest(m.id, m.cmd, Payload::record(m.data.as_object(), {{"blob", *m.bytes}}));
    } else if (m.bytes) {
        packets = PacketSplitter::splitRequest(m.id, m.cmd, Payload::fromBytes(*m.bytes));
    } else {
        packets = PacketSplitter::splitRequest(m.id, m.cmd, m.data);
    }
    std::optional<Message> again;
    for (const Packet& packet : packets) {
        if (packet.size() > PacketSplitter::kMaxPacketSize && packets.size() > 1 && &packet != &packets.front())
            mismatch("a slice past the packet limit", m);
        PacketAssembler::Outcome outcome = feed(assembler, packet);
        if (outcome.drop) mismatch("into a dropped message", m);
        if (outcome.message) again = std::move(outcome.message);
    }
    if (assembler.hasOpenMessage()) mismatch("into an unfinished message", m);
    expectSame(m, again, readAs == ChannelRole::Server);
    if (readAs == ChannelRole::Client && again->error != m.error) mismatch("the error", m);
    if (readAs == ChannelRole::Client && again->showMessage != m.showMessage) mismatch("showMessage", m);
}

}  // namespace

// A text long enough for several slices, as a request and as the server's answer.
void checkLongText(std::string_view seed) {
    if (seed.empty()) return;
    // As a JSON string it must be valid UTF-8; the channel's text is that too.
    const QString chunk = QString::fromUtf8(seed.data(), qsizetype(seed.size()));
    QString text;
    while (text.size() < 3 * PacketSplitter::kMaxPacketSize + 7) text += chunk;
    Message m;
    m.id = "7";
    m.cmd = "storageSetString";
    m.data = json::string(text.toStdString());
    checkRoundTrip(m, ChannelRole::Server);
    checkRoundTrip(m, ChannelRole::Client);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::SilentLogging logging;
    if (size < 1) return 0;
    const std::uint8_t flags = data[0];
    const ChannelRole role = (flags & 1) ? ChannelRole::Server : ChannelRole::Client;
    if (flags & 4) {
        checkLongText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
        logging.settle();
        return 0;
    }

    {
        auto [peer, end] = MemoryDataChannel::createPair(QStringLiteral("data"), MemoryDataChannel::Delivery::Immediate);
        std::unique_ptr<MemoryDataChannel> peerOwner(peer), endOwner(end);
        PacketChannel channel(end);
        channel.setRole(role);
        if (flags & 2) channel.setMaxMessageBytes(2048);
        std::vector<Message> received;
        QObject::connect(&channel, &PacketChannel::messageReceived,
                         [&received](const Message& m) { received.push_back(m); });
        end->open();

        std::size_t pos = 1;
        while (pos + 2 <= size) {
            const unsigned prefix = (unsigned(data[pos]) << 8) | data[pos + 1];
            pos += 2;
            const std::size_t length = std::min<std::size_t>(prefix & 0x3FFF, size - pos);
            const char* content = reinterpret_cast<const char*>(data + pos);
            pos += length;
            if (prefix & 0x8000) {
                Q_EMIT end->binaryReceived(QByteArray(content, qsizetype(length)));
            } else if (prefix & 0x4000) {
                Q_EMIT end->textReceived(QString(reinterpret_cast<const QChar*>(content), qsizetype(length / 2)));
            } else {
                Q_EMIT end->textReceived(QString::fromUtf8(content, qsizetype(length)));
            }
        }

        for (const Message& m : received) {
            (void)m.isError();
            (void)m.routesAsError();
            (void)m.errorText();
            (void)json::serialize(m.toJSON());
            checkRoundTrip(m, role);
        }
        end->close();
    }
    logging.settle();
    return 0;
}
