/*
 * Implements a pair of in-memory channel ends. Each end keeps a guarded pointer to its peer. Every
 * delivery, deferred state change and drain goes through run(), which either calls at once or
 * posts to the target's event loop. A send checks the state and the refuse flag, posts the message
 * to the peer, then adds its size to the local buffer and schedules at most one drain. Closing
 * moves both ends to Closing at once and to Closed through run(), so with queued delivery, closed
 * comes after closing.
 */
#include "session/transport/MemoryDataChannel.h"

#include <QMetaObject>

#include <functional>

namespace veltra {

MemoryDataChannel::MemoryDataChannel(const QString& label, QObject* parent) : DataChannel(parent), m_label(label) {}

MemoryDataChannel::~MemoryDataChannel() {
    // Clears the peer's link only if it still points back here; a peer that was linked elsewhere
    // keeps its own link.
    if (m_peer && m_peer->m_peer == this) m_peer->m_peer = nullptr;
}

std::pair<MemoryDataChannel*, MemoryDataChannel*> MemoryDataChannel::createPair(const QString& label,
                                                                               Delivery delivery, QObject* parent) {
    auto* a = new MemoryDataChannel(label, parent);
    auto* b = new MemoryDataChannel(label, parent);
    a->setDelivery(delivery);
    b->setDelivery(delivery);
    link(a, b);
    return {a, b};
}

void MemoryDataChannel::link(MemoryDataChannel* a, MemoryDataChannel* b) {
    a->m_peer = b;
    b->m_peer = a;
}

void MemoryDataChannel::run(MemoryDataChannel* target, std::function<void()> fn) {
    if (m_delivery == Delivery::Immediate) {
        fn();
    } else {
        // Bound to the target: a call for an end that is gone is discarded.
        QMetaObject::invokeMethod(target, std::move(fn), Qt::QueuedConnection);
    }
}

void MemoryDataChannel::setState(State state) {
    // Repeated states are dropped, so each signal fires once per transition.
    if (m_state == state) return;
    m_state = state;
    switch (state) {
    case State::Open: Q_EMIT opened(); break;
    case State::Closing: Q_EMIT closing(); break;
    case State::Closed: Q_EMIT closed(); break;
    case State::Connecting: break;
    }
}

void MemoryDataChannel::open() {
    // The peer slot is null for an unlinked end or a deleted peer; the loop skips it.
    for (MemoryDataChannel* end : {this, m_peer.data()}) {
        if (!end || end->m_state != State::Connecting) continue;
        QPointer<MemoryDataChannel> guard(end);
        run(end, [guard] {
            // Checked again at delivery time, so a close that ran in between wins over the open.
            if (guard && guard->m_state == State::Connecting) guard->setState(State::Open);
        });
    }
}

void MemoryDataChannel::close() {
    for (MemoryDataChannel* end : {this, m_peer.data()}) {
        // Ends already closing or closed keep their state and do not emit closing again.
        if (!end || end->m_state == State::Closing || end->m_state == State::Closed) continue;
        // Closing at once, so that nothing more is sent; closed once the far end knows.
        end->setState(State::Closing);
    }
    for (MemoryDataChannel* end : {this, m_peer.data()}) {
        if (!end) continue;
        QPointer<MemoryDataChannel> guard(end);
        run(end, [guard] {
            if (guard) guard->setState(State::Closed);
        });
    }
}

bool MemoryDataChannel::canSend() const { return m_state == State::Open && !m_refuseSends; }

bool MemoryDataChannel::sendText(const QString& text) {
    if (!canSend()) return false;
    ++m_textsSent;
    QByteArray utf8 = text.toUtf8();
    // The size counts UTF-8 bytes: a text of one "é" adds 2 to the buffer, not 1.
    const qint64 size = utf8.size();
    if (MemoryDataChannel* target = m_peer) {
        QPointer<MemoryDataChannel> guard(target);
        run(target, [guard, utf8 = std::move(utf8)] {
            // A message that reaches a closed end is dropped; an end that is only Closing still
            // receives it.
            if (guard && guard->m_state != State::Closed) Q_EMIT guard->textReceived(QString::fromUtf8(utf8));
        });
    }
    afterSend(size);
    return true;
}

bool MemoryDataChannel::sendBinary(const QByteArray& bytes) {
    if (!canSend()) return false;
    ++m_binariesSent;
    if (MemoryDataChannel* target = m_peer) {
        QPointer<MemoryDataChannel> guard(target);
        run(target, [guard, bytes] {
            if (guard && guard->m_state != State::Closed) Q_EMIT guard->binaryReceived(bytes);
        });
    }
    afterSend(bytes.size());
    return true;
}

void MemoryDataChannel::afterSend(qint64 size) {
    m_buffered += size;
    // At most one drain is pending: three sends before it runs add all three sizes, and one drain
    // empties them together.
    if (!m_autoDrain || m_drainScheduled) return;
    m_drainScheduled = true;
    QPointer<MemoryDataChannel> guard(this);
    run(this, [guard] {
        if (!guard) return;
        guard->m_drainScheduled = false;
        // Auto-drain may have been switched off while the drain was pending; the buffer then stays
        // as it is.
        if (guard->m_autoDrain) guard->drain();
    });
}

void MemoryDataChannel::drain() {
    m_buffered = 0;
    Q_EMIT bufferDrained();
}

}  // namespace veltra
