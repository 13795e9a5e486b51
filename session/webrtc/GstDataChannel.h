#pragma once
// A data channel of a PeerConnection (webrtcbin's GstWebRTCDataChannel) as a
// veltra::DataChannel, living on the main thread.
//
// Its state follows webrtcbin's `ready-state` notifications, queued to the main thread
// in the order they happened together with the messages, so `opened` always comes
// before the first message and `closed` after the last. The send buffer reports
// `bufferDrained` when it empties (a low threshold of one byte).
#include "session/transport/DataChannel.h"

#include <memory>

typedef struct _GstWebRTCDataChannel GstWebRTCDataChannel;  // NOLINT: GStreamer's own name

namespace veltra {

struct GstDataChannelImpl;

class GstDataChannel final : public DataChannel {
    Q_OBJECT
public:
    ~GstDataChannel() override;

    QString label() const override;
    State state() const override;
    qint64 bufferedAmount() const override;
    bool sendText(const QString& text) override;
    bool sendBinary(const QByteArray& bytes) override;
    void close() override;

    // Messages received and sent, for benchmarks and the log.
    qint64 messagesReceived() const;
    qint64 messagesSent() const;

private:
    friend struct GstDataChannelImpl;
    friend struct GstDataChannelAccess;
    explicit GstDataChannel(QObject* parent);
    std::unique_ptr<GstDataChannelImpl> d;
};

}  // namespace veltra
