/*
 * Rebuilds Message values from the packets of one data channel. A text packet that arrives with no
 * message open is parsed as a JSON header, whose `packets` count says how many packets follow.
 * addText and addBytes then feed continueWith until that count reaches zero, and complete joins
 * the stored parts into a Message according to the type and ChannelRole. Only one message is open
 * at a time, held in m_open. A message that breaks its type's packet order or exceeds
 * m_maxMessageBytes is dropped through dropOpen, but it keeps consuming its announced packets so
 * the next header is still recognised. Each call returns an Outcome holding a finished Message, a
 * PacketDrop reason, or neither while a message is still open.
 */
#include "session/protocol/PacketAssembler.h"

#include "core/log/Log.h"
#include "session/SessionErrors.h"
#include "session/protocol/Commands.h"
#include "session/protocol/PacketSplitter.h"
#include "session/protocol/WireJson.h"

#include <QStringEncoder>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace veltra {

namespace {

// Packet sizes kept for the out-of-bounds log entry; later ones are only counted.
constexpr std::size_t kLoggedSizes = 32;
// What keeping one packet costs beyond its content (list entry, buffer header).
constexpr qint64 kPartOverhead = 64;

// A single part is moved out without copying. Otherwise the total is summed first so the result is
// allocated exactly once.
QByteArray joinBytes(std::vector<QByteArray>& parts) {
    if (parts.size() == 1) return std::move(parts.front());
    qsizetype total = 0;
    for (const QByteArray& part : parts) total += part.size();
    QByteArray joined(total, Qt::Uninitialized);
    char* out = joined.data();
    for (QByteArray& part : parts) {
        std::memcpy(out, part.constData(), static_cast<std::size_t>(part.size()));
        out += part.size();
        part = QByteArray();  // release as we go: the peak stays near one copy
    }
    return joined;
}

// UTF-8 of the joined parts. A surrogate pair split between two parts is joined again.
std::string joinText(std::vector<QString>& parts) {
    std::size_t chars = 0;
    for (const QString& part : parts) chars += static_cast<std::size_t>(part.size());
    std::string joined;
    joined.reserve(chars + 3 * PacketSplitter::kMaxPacketSize);  // enough for ASCII: no reallocation
    // One encoder serves all parts and keeps its state between calls. That is how a high surrogate
    // ending one part pairs with the low surrogate that starts the next.
    QStringEncoder encoder(QStringEncoder::Utf8);
    for (QString& part : parts) {
        const std::size_t used = joined.size();
        // The string is grown by requiredSpace, the worst case for this part, and then shrunk to
        // what the encoder actually wrote, so the slack is reused by the next part.
        joined.resize(used + static_cast<std::size_t>(encoder.requiredSpace(part.size())));
        char* end = encoder.appendToBuffer(joined.data() + used, part);
        joined.resize(static_cast<std::size_t>(end - joined.data()));
        part = QString();
    }
    return joined;
}

// A packet count from a header: a whole number, or nullopt. Negative counts pass, so
// the caller can tell an impossible announcement from one that is not a count at all.
std::optional<qint64> packetCount(const json::value* v) {
    // A missing or null `packets` means zero, so the header is the whole message.
    if (!v || v->is_null()) return 0;
    if (const std::int64_t* i = v->if_int64()) return *i;
    if (const std::uint64_t* u = v->if_uint64()) {
        // A value above qint64's maximum is not a count.
        if (*u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
        return static_cast<qint64>(*u);
    }
    if (const double* d = v->if_double()) {
        // A double must be finite, integral and within 9e15, which is below 2^53, so the
        // conversion is exact. For example, 3.0 gives 3 and 2.5 gives nullopt.
        if (!std::isfinite(*d) || std::floor(*d) != *d || std::fabs(*d) > 9.0e15) return std::nullopt;
        return static_cast<qint64>(*d);
    }
    return std::nullopt;
}

const json::value* member(const json::object& o, std::string_view key) {
    auto it = o.find(key);
    return it == o.end() ? nullptr : &it->value();
}

json::value takeMember(json::object& o, std::string_view key) {
    auto it = o.find(key);
    // Moves the value out of the header, which the caller discards afterwards. A missing key gives
    // null.
    return it == o.end() ? json::value() : std::move(it->value());
}

}  // namespace

// State of the one message being assembled, from its header to its last announced packet.
struct PacketAssembler::OpenMessage {
    PacketType type = PacketType::None;
    std::string typeName;
    std::string id;
    std::string cmd;
    json::value data;
    json::value error;
    bool showMessage = false;

    // announced is the header's `packets`. remaining counts down on every received packet, and the
    // message ends when it reaches zero.
    qint64 announced = 0;
    qint64 remaining = 0;
    qint64 textAnnounced = -1;  // `textPackets` of a client's mixed message; -1: not given
    // Counts of accepted packets of each kind. They stop rising once the message is discarding.
    qint64 textCount = 0;
    qint64 byteCount = 0;

    // The packets themselves, joined once the message is complete: one exact allocation
    // instead of a buffer that grows (and is copied) packet by packet.
    std::vector<QString> textParts;
    std::vector<QByteArray> byteParts;
    qint64 size = 0;  // bytes held: two per character of text, plus a charge per part
    // Sizes of the first kLoggedSizes packets, used only in log entries.
    std::vector<qint64> sizes;
    // Dropped, but still consuming the packets it announced.
    bool discarding = false;

    // In the log summary, `missing` is the number of packets still expected and `received` is the
    // number of accepted text and byte packets.
    json::object describe(const std::string& label) const {
        json::array logged;
        for (qint64 s : sizes) logged.emplace_back(s);
        return {{"label", label},
                {"id", id},
                {"cmd", cmd},
                {"type", typeName},
                {"packets", announced},
                {"missing", remaining},
                {"received", textCount + byteCount},
                {"sizes", std::move(logged)}};
    }
};

PacketAssembler::PacketAssembler(ChannelRole role) : m_role(role) {}

PacketAssembler::~PacketAssembler() = default;

void PacketAssembler::reset() { m_open.reset(); }

PacketAssembler::Outcome PacketAssembler::addText(const QString& text) {
    // With no message open, a text packet is always taken as a header.
    if (!m_open) return openHeader(text);
    return continueWith(&text, nullptr);
}

PacketAssembler::Outcome PacketAssembler::addBytes(const QByteArray& bytes) {
    if (!m_open) {
        Log::debug("webrtc:channel:message:orphan",
                   [&] { return json::object{{"label", m_label}, {"size", bytes.size()}}; });
        return {std::nullopt, PacketDrop::Orphan};
    }
    return continueWith(nullptr, &bytes);
}

PacketAssembler::Outcome PacketAssembler::openHeader(const QString& text) {
    // The check runs before parsing, charging two bytes per UTF-16 unit. For example, 600 units
    // against a 1000-byte limit gives 1200 > 1000, so the header is refused.
    if (2 * text.size() > m_maxMessageBytes) {
        Log::error("webrtc:channel:message:too-large", [&] {
            return json::object{{"label", m_label}, {"size", text.size()}, {"limit", m_maxMessageBytes}};
        });
        return {std::nullopt, PacketDrop::TooLarge};
    }
    const QByteArray utf8 = text.toUtf8();
    const std::string_view view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    bool ok = false;
    json::value parsed = wire::parse(view, &ok);
    if (!ok) {
        Log::warn("webrtc:channel:message:invalid",
                  [&] { return json::object{{"label", m_label}, {"text", wire::excerpt(view)}}; });
        return {std::nullopt, PacketDrop::Unparsable};
    }
    json::object* header = parsed.if_object();
    const std::optional<qint64> packets = header ? packetCount(member(*header, "packets")) : std::nullopt;
    // A non-object header and an unusable `packets` such as 2.5 or "3" both give InvalidHeader.
    if (!header || !packets) {
        Log::warn("webrtc:channel:message:header:invalid",
                  [&] { return json::object{{"label", m_label}, {"text", wire::excerpt(view)}}; });
        return {std::nullopt, PacketDrop::InvalidHeader};
    }

    auto m = std::make_unique<OpenMessage>();
    if (const json::value* type = member(*header, "type"); type && !type->is_null()) {
        const json::string* name = type->if_string();
        // A type that is not a string is kept as its JSON text for the logs and treated as
        // Unknown.
        m->typeName = name ? std::string(asView(*name)) : json::serialize(*type);
        m->type = name ? packetTypeFromName(m->typeName) : PacketType::Unknown;
    }
    m->id = wire::idText(member(*header, "id"));
    if (const json::value* c = member(*header, "cmd"); c && c->is_string()) m->cmd = asView(c->get_string());
    m->showMessage = wire::isTruthy(member(*header, "showMessage"));
    // `error` and `data` are moved out because the parsed header is dropped when this returns.
    m->error = takeMember(*header, "error");
    m->data = takeMember(*header, "data");
    m->announced = m->remaining = *packets;
    if (const json::value* t = member(*header, "textPackets"); t && !t->is_null()) {
        // A negative or non-numeric `textPackets` leaves textAnnounced at -1, which means no limit
        // on text packets.
        if (const auto count = packetCount(t); count && *count >= 0) m->textAnnounced = *count;
    }

    if (*packets < 0) {
        // An announcement below zero can never be met: every packet would be one too many.
        Log::error("webrtc:channel:message:out-of-bounds", [&] { return m->describe(m_label); });
        Log::error("webrtc:channel:message:error", [&] {
            return json::object{{"label", m_label}, {"error", WebrtcPacketError("Packet out-of-bounds").toJSON()}};
        });
        return {std::nullopt, PacketDrop::OutOfBounds};
    }
    // With nothing to follow, the header completes at once and nothing is left open.
    if (*packets == 0) return complete(*m);
    // Every later packet goes to continueWith until remaining reaches zero.
    m_open = std::move(m);
    return {};
}

// Decides whether a packet of this kind may come next. On the server side of a mixed message, text
// packets must come first. With textPackets 2, the order text, text, bytes, bytes passes, but a
// third text or any text after bytes fails. Untyped messages take anything.
bool PacketAssembler::accepts(const OpenMessage& m, bool binary) const {
    switch (m.type) {
    case PacketType::Binary: return binary;
    case PacketType::Json: return !binary;
    case PacketType::Mixed:
        if (m_role == ChannelRole::Client) return binary;  // the server puts the record in the header
        if (binary) return m.textAnnounced < 0 || m.textCount == m.textAnnounced;
        return m.byteCount == 0 && (m.textAnnounced < 0 || m.textCount < m.textAnnounced);
    case PacketType::None:
    case PacketType::Unknown: return true;
    }
    return false;
}

PacketAssembler::Outcome PacketAssembler::continueWith(const QString* text, const QByteArray* bytes) {
    OpenMessage& m = *m_open;
    const bool binary = bytes != nullptr;
    const qint64 packetSize = binary ? bytes->size() : text->size();
    if (m.sizes.size() < kLoggedSizes) m.sizes.push_back(packetSize);
    // The count drops for every packet, including those of a discarded message, so the channel
    // stays in step with the header's announcement.
    --m.remaining;

    Outcome outcome;
    if (!m.discarding) {
        if (!accepts(m, binary)) {
            outcome = dropOpen(PacketDrop::InvalidFormat, "Packet invalid format");
        } else if (m.type != PacketType::None && m.type != PacketType::Unknown) {
            const qint64 held = binary ? bytes->size() : 2 * text->size();
            // Empty packets count but take no room; every stored one is charged for its
            // bookkeeping, so a flood of tiny packets meets the ceiling too.
            if (held > 0) m.size += held + kPartOverhead;
            // With a 1000-byte limit, each 200-unit text packet costs 400 + 64 = 464. The third
            // packet brings the total to 1392 and drops the message.
            if (m.size > m_maxMessageBytes) {
                Log::error("webrtc:channel:message:too-large", [&] {
                    json::object o = m.describe(m_label);
                    o["size"] = m.size;
                    o["limit"] = m_maxMessageBytes;
                    return o;
                });
                outcome = dropOpen(PacketDrop::TooLarge, "Packet too large");
            } else if (held > 0) {
                if (binary) m.byteParts.push_back(*bytes);
                else m.textParts.push_back(*text);
            }
        }
        if (binary) ++m.byteCount;
        else ++m.textCount;
    }

    if (m.remaining == 0) {
        // m_open is released before completing, so the next text packet is read as a new header.
        std::unique_ptr<OpenMessage> done = std::move(m_open);
        // A discarded message ends silently. Its drop was reported on the packet that caused it.
        if (done->discarding) return outcome;
        return complete(*done);
    }
    return outcome;
}

// Logs the reason, frees the stored parts and header data, and marks the message as discarding.
// m_open stays set, so the packets still announced are swallowed rather than read as headers or
// orphans.
PacketAssembler::Outcome PacketAssembler::dropOpen(PacketDrop drop, std::string_view reason) {
    OpenMessage& m = *m_open;
    Log::error("webrtc:channel:message:error", [&] {
        json::object o = m.describe(m_label);
        o["error"] = WebrtcPacketError(std::string(reason)).toJSON();
        return o;
    });
    m.discarding = true;
    m.textParts = {};
    m.byteParts = {};
    m.data = nullptr;
    return {std::nullopt, drop};
}

// Builds the Message for a finished open message, consuming m's id, cmd, error, data and stored
// parts.
PacketAssembler::Outcome PacketAssembler::complete(OpenMessage& m) {
    Message message;
    message.id = std::move(m.id);
    message.cmd = std::move(m.cmd);
    message.error = std::move(m.error);
    message.showMessage = m.showMessage;

    // Text is joined for every type. It is empty when no text parts were stored.
    const std::string text = joinText(m.textParts);
    const auto parseJoined = [&](json::value& into) {
        bool ok = false;
        into = wire::parse(text, &ok);
        if (!ok) {
            Log::error("webrtc:channel:message:error", [&] {
                return json::object{{"label", m_label},
                                    {"id", message.id},
                                    {"cmd", message.cmd},
                                    {"error", "Invalid JSON text"},
                                    {"text", wire::excerpt(text)}};
            });
        }
        return ok;
    };

    switch (m.type) {
    case PacketType::Binary:
        message.bytes = joinBytes(m.byteParts);
        break;
    case PacketType::Json:
        // On the server side, the joined text is the payload itself. On the client side it is a
        // record whose `data`, `error` and `showMessage` fill the message, with the header's error
        // and showMessage taking precedence.
        if (m_role == ChannelRole::Server) {
            parseJoined(message.data);
        } else if (json::value body; parseJoined(body)) {
            if (json::object* o = body.if_object()) {
                message.data = takeMember(*o, "data");
                if (message.error.is_null()) message.error = takeMember(*o, "error");
                if (!message.showMessage) message.showMessage = wire::isTruthy(member(*o, "showMessage"));
            }
        }
        break;
    case PacketType::Mixed:
        if (m_role == ChannelRole::Server) {
            json::value record;
            // Empty, unparsable or non-object text leaves data to the empty-record default below.
            if (!text.empty() && parseJoined(record) && record.is_object()) message.data = std::move(record);
        } else {
            message.data = std::move(m.data);
        }
        // A mixed message always carries a record as data, even when none was sent.
        if (!message.data.is_object()) message.data = json::object{};
        // Bytes are set even with no byte packets, because zero parts join to an empty array.
        message.bytes = joinBytes(m.byteParts);
        break;
    case PacketType::None:
    case PacketType::Unknown:
        message.data = std::move(m.data);
        // The client sends its payload as JSON text inside the packet.
        if (m_role == ChannelRole::Server && message.data.is_string()) {
            bool ok = false;
            json::value parsed = wire::parse(asView(message.data.get_string()), &ok);
            // Text that does not parse as JSON stays the string it was.
            if (ok) message.data = std::move(parsed);
        }
        break;
    }

    // The command left out of the debug log depends on the role: cmd::pingResponse on the client
    // side and cmd::ping on the server side.
    const std::string_view heartbeatAnswer = m_role == ChannelRole::Client ? cmd::pingResponse : cmd::ping;
    if (message.cmd != heartbeatAnswer) {
        Log::debug("webrtc:channel:event:message", [&] {
            json::object o{{"label", m_label},       {"id", message.id},     {"cmd", message.cmd},
                           {"type", m.typeName},     {"packets", m.announced}};
            if (message.bytes) o["bytes"] = message.bytes->size();
            if (message.isError()) o["error"] = message.errorText();
            return o;
        });
    }
    return {std::move(message), std::nullopt};
}

}  // namespace veltra
