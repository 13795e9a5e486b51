#pragma once
// A message-oriented channel (a WebRTC data channel, or a test double) that a
// PacketChannel splits messages onto and reassembles them from.
#include <QByteArray>
#include <QObject>
#include <QString>

namespace veltra {

class DataChannel : public QObject {
    Q_OBJECT
public:
    enum class State { Connecting, Open, Closing, Closed };
    Q_ENUM(State)

    using QObject::QObject;
    ~DataChannel() override = default;

    virtual QString label() const = 0;
    virtual State state() const = 0;
    // Bytes handed over but not yet sent.
    virtual qint64 bufferedAmount() const = 0;
    // Sends one text or byte message; false when the channel refused it.
    virtual bool sendText(const QString& text) = 0;
    virtual bool sendBinary(const QByteArray& bytes) = 0;
    virtual void close() = 0;

    static QString stateName(State s);  // "connecting", "open", "closing", "closed"

Q_SIGNALS:
    void opened();
    void closing();
    void closed();
    void errorOccurred(const QString& error);
    void textReceived(const QString& text);
    void binaryReceived(const QByteArray& bytes);
    // The send buffer drained completely.
    void bufferDrained();
};

}  // namespace veltra
