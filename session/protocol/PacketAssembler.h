#pragma once
// Reassembles the messages of one data channel from its packets, in arrival order.
//
// What a peer sends is untrusted: a header that is not a JSON object or announces no
// whole number of packets opens nothing; an announced count never reserves memory; one
// open message may hold up to maxMessageBytes (text at two bytes a character, as held,
// and a small charge for every packet kept) and is dropped beyond. A message dropped
// while open still consumes the packets it announced, so the next header is read as a
// header again.
//
// A packet of the wrong kind drops its message as soon as it arrives ("Packet invalid
// format"): text in a `binary` message, bytes in a `json` one, and, read as the client,
// text in a `mixed` one (the server puts the record in the header and sends only
// bytes after it). A negative `packets` can never be met and is refused at once as
// out of bounds.
#include "session/protocol/Message.h"
#include "session/protocol/Packet.h"

#include <memory>
#include <optional>
#include <string>

namespace veltra {

class PacketAssembler {
public:
    static constexpr qint64 kDefaultMaxMessageBytes = 64LL * 1024 * 1024;

    // What one packet led to: a complete message, a dropped one, or neither.
    struct Outcome {
        std::optional<Message> message;
        std::optional<PacketDrop> drop;
    };

    explicit PacketAssembler(ChannelRole role = ChannelRole::Client);
    ~PacketAssembler();
    PacketAssembler(const PacketAssembler&) = delete;
    PacketAssembler& operator=(const PacketAssembler&) = delete;

    // Client: reads the server's form; Server: reads the client's form.
    void setRole(ChannelRole role) { m_role = role; }
    ChannelRole role() const { return m_role; }
    void setMaxMessageBytes(qint64 bytes) { m_maxMessageBytes = bytes; }
    qint64 maxMessageBytes() const { return m_maxMessageBytes; }
    // Names the channel in log entries.
    void setLabel(std::string label) { m_label = std::move(label); }

    Outcome addText(const QString& text);
    Outcome addBytes(const QByteArray& bytes);

    bool hasOpenMessage() const { return m_open != nullptr; }
    // Forgets a partly received message (the channel closed).
    void reset();

private:
    struct OpenMessage;

    Outcome openHeader(const QString& text);
    Outcome continueWith(const QString* text, const QByteArray* bytes);
    bool accepts(const OpenMessage& m, bool binary) const;
    Outcome complete(OpenMessage& m);
    Outcome dropOpen(PacketDrop drop, std::string_view reason);

    ChannelRole m_role;
    qint64 m_maxMessageBytes = kDefaultMaxMessageBytes;
    std::string m_label;
    std::unique_ptr<OpenMessage> m_open;
};

}  // namespace veltra
