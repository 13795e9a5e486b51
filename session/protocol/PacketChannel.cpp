/*
 * Wraps a DataChannel so callers send and receive whole messages. Outgoing messages are split by
 * PacketSplitter, appended to m_queue by enqueue and sent by flush, one batch per call; the
 * channel's opened and bufferDrained signals drive the later batches. Incoming text and byte
 * packets are counted and fed to the PacketAssembler, and deliver turns what it returns into
 * signals. Any handler may delete this object, so each step that emits or sends holds a QPointer
 * to itself and stops once it is gone.
 */
#include "session/protocol/PacketChannel.h"

#include "core/log/Log.h"
#include "session/SessionErrors.h"

#include <algorithm>

namespace veltra {

PacketChannel::PacketChannel(DataChannel* channel, int batchSize, QObject* parent)
    : QObject(parent), m_channel(channel), m_batchSize(std::max(1, batchSize)) {
    // With no channel nothing is connected and the label stays empty; isClosingOrClosed then
    // reports true, so every send throws.
    if (channel) {
        m_label = channel->label();
        m_assembler.setLabel(m_label.toStdString());
        connect(channel, &DataChannel::opened, this, [this] { flush(); });
        connect(channel, &DataChannel::bufferDrained, this, [this] { flush(); });
        connect(channel, &DataChannel::textReceived, this, &PacketChannel::onText);
        connect(channel, &DataChannel::binaryReceived, this, &PacketChannel::onBinary);
        connect(channel, &DataChannel::closing, this, [this] { m_queue.clear(); });
        connect(channel, &DataChannel::closed, this, &PacketChannel::onClosed);
    }
}

PacketChannel::~PacketChannel() = default;

QString PacketChannel::label() const { return m_channel ? m_channel->label() : m_label; }

bool PacketChannel::isClosingOrClosed() const {
    if (!m_channel) return true;
    const DataChannel::State state = m_channel->state();
    return state == DataChannel::State::Closing || state == DataChannel::State::Closed;
}

void PacketChannel::throwClosed() const {
    const DataChannel::State state = m_channel ? m_channel->state() : DataChannel::State::Closed;
    const QString text = label() + QStringLiteral(": ") + DataChannel::stateName(state);
    throw ClosedChannelError(text.toStdString());
}

void PacketChannel::send(const std::string& id, const std::string& cmd, const Payload& payload) {
    if (isClosingOrClosed()) throwClosed();
    enqueue(PacketSplitter::splitRequest(id, cmd, payload));
}

void PacketChannel::sendServerMessage(const Message& message) {
    if (isClosingOrClosed()) throwClosed();
    enqueue(PacketSplitter::splitServerMessage(message));
}

void PacketChannel::enqueue(std::vector<Packet> packets) {
    // Taken before appending: only a channel with nothing queued and no flush running sends at
    // once; otherwise the new packets wait for a later flush.
    const bool idle = m_queue.empty() && !m_flushing;
    for (Packet& packet : packets) m_queue.push_back(std::move(packet));
    if (!idle) return;

    QPointer<PacketChannel> self(this);
    const bool sent = flush();
    // flush also returns true while the channel is still connecting, so nothing is thrown then and
    // the packets stay queued. A refusal is reported as a closed channel when the channel has
    // meanwhile started closing.
    if (!self || sent) return;
    if (isClosingOrClosed()) throwClosed();
    throw WebrtcPacketError(BasicError::withDetail("Packet refused", m_label.toStdString()));
}

bool PacketChannel::flush() {
    // A flush triggered from inside a send, for example by bufferDrained, only asks the running
    // loop for one more batch.
    if (m_flushing) {
        m_flushAgain = true;
        return true;
    }
    if (!m_channel || m_channel->state() != DataChannel::State::Open || m_queue.empty()) return true;

    QPointer<PacketChannel> self(this);
    m_flushing = true;
    bool ok = true;
    do {
        m_flushAgain = false;
        // With the default batch of 16 and 40 packets queued, one pass sends 16 and the other 24
        // wait for the buffer to drain, unless a nested flush asked for another pass.
        for (int n = 0; n < m_batchSize && !m_queue.empty(); ++n) {
            const Packet packet = std::move(m_queue.front());
            m_queue.pop_front();
            // Delivery may run the far end's handlers, which may end this channel.
            const bool sent = sendPacket(packet);
            if (!self) return true;
            if (!sent) {
                Log::error("webrtc:channel:send:failed", [&] {
                    return json::object{{"label", m_label.toStdString()},
                                        {"state", DataChannel::stateName(m_channel ? m_channel->state()
                                                                                   : DataChannel::State::Closed)
                                                      .toStdString()},
                                        {"dropped", static_cast<std::int64_t>(m_queue.size() + 1)}};
                });
                // The rest of a message cut short would only confuse the far end.
                m_queue.clear();
                ok = false;
                break;
            }
        }
    } while (ok && m_flushAgain && !m_queue.empty() && m_channel && m_channel->state() == DataChannel::State::Open);
    m_flushing = false;
    Q_EMIT trafficChanged();
    return ok;
}

bool PacketChannel::sendPacket(const Packet& packet) {
    if (!m_channel) return false;
    ++m_packetsSent;
    m_bytesSent += packet.size();
    return packet.binary ? m_channel->sendBinary(packet.bytes) : m_channel->sendText(packet.text);
}

void PacketChannel::onText(const QString& text) {
    ++m_packetsReceived;
    m_bytesReceived += text.size();
    deliver(m_assembler.addText(text));
}

void PacketChannel::onBinary(const QByteArray& bytes) {
    ++m_packetsReceived;
    m_bytesReceived += bytes.size();
    deliver(m_assembler.addBytes(bytes));
}

void PacketChannel::deliver(PacketAssembler::Outcome outcome) {
    QPointer<PacketChannel> self(this);
    // Traffic is signalled before the outcome, and a drop before a message, each only while this
    // object still exists.
    Q_EMIT trafficChanged();
    if (!self) return;
    if (outcome.drop) {
        Q_EMIT messageDropped(*outcome.drop);
        if (!self) return;
    }
    if (outcome.message) Q_EMIT messageReceived(*outcome.message);
}

void PacketChannel::onClosed() {
    // A closed channel discards unsent packets and any partly received message.
    m_queue.clear();
    m_assembler.reset();
}

}  // namespace veltra
