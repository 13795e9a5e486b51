#pragma once
// An in-memory DataChannel: two ends wired to each other, for tests, benchmarks and
// the simulated server. Text travels as UTF-8, as on a real data channel, so a
// message cut inside a character arrives damaged here as it would there.
#include "session/transport/DataChannel.h"

#include <QPointer>

#include <functional>

#include <utility>

namespace veltra {

class MemoryDataChannel : public DataChannel {
    Q_OBJECT
public:
    enum class Delivery {
        Queued,     // through the event loop, like a real channel
        Immediate,  // inside the send call (benchmarks, fuzzing)
    };
    Q_ENUM(Delivery)

    explicit MemoryDataChannel(const QString& label, QObject* parent = nullptr);
    ~MemoryDataChannel() override;

    // Two wired ends in state Connecting; both are children of parent.
    static std::pair<MemoryDataChannel*, MemoryDataChannel*> createPair(const QString& label,
                                                                        Delivery delivery = Delivery::Queued,
                                                                        QObject* parent = nullptr);
    static void link(MemoryDataChannel* a, MemoryDataChannel* b);
    MemoryDataChannel* peer() const { return m_peer; }

    void setDelivery(Delivery delivery) { m_delivery = delivery; }
    Delivery delivery() const { return m_delivery; }
    // Auto-drain (default): the send buffer empties (bufferDrained) once what was sent
    // has been delivered. Off: it grows until drain() is called.
    void setAutoDrain(bool on) { m_autoDrain = on; }
    void setBufferedAmount(qint64 bytes) { m_buffered = bytes; }
    // Empties the send buffer and emits bufferDrained.
    void drain();
    // Refuse every send while set (a channel whose buffer is full).
    void setRefuseSends(bool on) { m_refuseSends = on; }

    // Opens this end and its peer (each emits opened).
    void open();
    // Closes both ends: closing, then closed, on each.
    void close() override;

    QString label() const override { return m_label; }
    State state() const override { return m_state; }
    qint64 bufferedAmount() const override { return m_buffered; }
    bool sendText(const QString& text) override;
    bool sendBinary(const QByteArray& bytes) override;

    // Messages this end has sent.
    qint64 textsSent() const { return m_textsSent; }
    qint64 binariesSent() const { return m_binariesSent; }

private:
    bool canSend() const;
    void afterSend(qint64 size);
    void run(MemoryDataChannel* target, std::function<void()> fn);
    void setState(State state);

    QString m_label;
    State m_state = State::Connecting;
    Delivery m_delivery = Delivery::Queued;
    QPointer<MemoryDataChannel> m_peer;
    qint64 m_buffered = 0;
    bool m_autoDrain = true;
    bool m_drainScheduled = false;
    bool m_refuseSends = false;
    qint64 m_textsSent = 0;
    qint64 m_binariesSent = 0;
};

}  // namespace veltra
