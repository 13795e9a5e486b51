#pragma once
// A data channel that carries whole messages: splits what is sent into packets, hands
// them over in batches as the channel's send buffer drains, and reassembles what
// arrives (PacketSplitter, PacketAssembler).
//
// Handing over: packets join the queue behind any already waiting; with none waiting
// the first batch goes at once. When the channel opens and whenever its send buffer
// has drained, the next batch goes. A channel still connecting keeps everything queued
// until it opens (a connecting channel cannot send). Handlers may send, close or delete
// the channel from inside any signal.
#include "session/protocol/Message.h"
#include "session/protocol/Packet.h"
#include "session/protocol/PacketAssembler.h"
#include "session/protocol/PacketSplitter.h"
#include "session/transport/DataChannel.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <string>
#include <vector>

namespace veltra {

class PacketChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPacketSize = PacketSplitter::kMaxPacketSize;
    static constexpr int kBatchSize = 16;
    // Ceiling on the memory one received message may hold (text at two bytes a
    // character); beyond it the message is dropped.
    static constexpr qint64 kMaxMessageBytes = PacketAssembler::kDefaultMaxMessageBytes;

    explicit PacketChannel(DataChannel* channel, int batchSize = kBatchSize, QObject* parent = nullptr);
    ~PacketChannel() override;

    DataChannel* channel() const { return m_channel; }
    QString label() const;

    // Client (default): sends requests and reads the server's messages. Server: reads
    // the client's form (the simulated server's end of a channel).
    void setRole(ChannelRole role) { m_assembler.setRole(role); }
    ChannelRole role() const { return m_assembler.role(); }
    void setMaxMessageBytes(qint64 bytes) { m_assembler.setMaxMessageBytes(bytes); }

    // Splits a request and hands it over: queued behind earlier packets, else the first
    // batch at once. Throws ClosedChannelError "{label}: {state}" when the channel is
    // closing or closed, WebrtcPacketError when an open channel refuses a packet.
    void send(const std::string& id, const std::string& cmd, const Payload& payload);
    // The same for a message in the server's form.
    void sendServerMessage(const Message& message);

    // The packets a request becomes (exposed for tests and benchmarks).
    static std::vector<Packet> split(const std::string& id, const std::string& cmd, const Payload& payload) {
        return PacketSplitter::splitRequest(id, cmd, payload);
    }

    int queuedPackets() const { return static_cast<int>(m_queue.size()); }

    // Traffic for the loading overlay: packets, and their size (characters of text
    // packets, bytes of byte packets).
    qint64 packetsSent() const { return m_packetsSent; }
    qint64 bytesSent() const { return m_bytesSent; }
    qint64 packetsReceived() const { return m_packetsReceived; }
    qint64 bytesReceived() const { return m_bytesReceived; }

Q_SIGNALS:
    void messageReceived(const veltra::Message& message);
    // A received message was refused; the reason is logged as well.
    void messageDropped(veltra::PacketDrop reason);
    void trafficChanged();

private:
    void enqueue(std::vector<Packet> packets);
    // Sends up to one batch (more when the buffer drained meanwhile); false when the
    // channel refused a packet.
    bool flush();
    bool sendPacket(const Packet& packet);
    [[noreturn]] void throwClosed() const;
    bool isClosingOrClosed() const;
    void onText(const QString& text);
    void onBinary(const QByteArray& bytes);
    void deliver(PacketAssembler::Outcome outcome);
    void onClosed();

    QPointer<DataChannel> m_channel;
    QString m_label;
    int m_batchSize;
    std::deque<Packet> m_queue;
    bool m_flushing = false;
    bool m_flushAgain = false;
    PacketAssembler m_assembler;

    qint64 m_packetsSent = 0;
    qint64 m_bytesSent = 0;
    qint64 m_packetsReceived = 0;
    qint64 m_bytesReceived = 0;
};

}  // namespace veltra
