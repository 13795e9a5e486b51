#include "session/webrtc/GstDataChannel.h"

#include "core/log/Log.h"
#include "session/webrtc/GstDataChannelAttach.h"
#include "session/webrtc/MainThreadQueue.h"

#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <vector>

namespace veltra {

using ChannelLink = std::shared_ptr<MainThreadLink<GstDataChannelImpl>>;

// What GStreamer holds of a channel, and the channel's references to GStreamer.
struct GstDataChannelAttachment {
    GstWebRTCDataChannel* channel = nullptr;  // one reference
    ChannelLink link = std::make_shared<MainThreadLink<GstDataChannelImpl>>();
    std::vector<gulong> handlers;
    QString label;
    DataChannel::State initialState = DataChannel::State::Connecting;

    void release() {
        if (!channel) return;
        for (gulong id : handlers) g_signal_handler_disconnect(channel, id);
        handlers.clear();
        gst_object_unref(channel);
        channel = nullptr;
    }
    ~GstDataChannelAttachment() { release(); }
};

struct GstDataChannelImpl {
    GstDataChannel* q = nullptr;
    std::shared_ptr<GstDataChannelAttachment> attachment;
    QString label;
    DataChannel::State state = DataChannel::State::Connecting;
    bool closeRequested = false;
    qint64 received = 0;
    qint64 sent = 0;

    GstWebRTCDataChannel* channel() const { return attachment ? attachment->channel : nullptr; }

    void setState(DataChannel::State next) {
        // A channel closed here before it opened stays closed whatever webrtcbin says.
        if (closeRequested && next == DataChannel::State::Open) {
            if (GstWebRTCDataChannel* ch = channel()) gst_webrtc_data_channel_close(ch);
            return;
        }
        // States only move forward; a report that arrives late changes nothing.
        if (int(next) <= int(state)) return;
        state = next;
        switch (next) {
        case DataChannel::State::Open: Q_EMIT q->opened(); break;
        case DataChannel::State::Closing: Q_EMIT q->closing(); break;
        case DataChannel::State::Closed: Q_EMIT q->closed(); break;
        case DataChannel::State::Connecting: break;
        }
    }

    void onText(const QString& text) {
        if (state == DataChannel::State::Closed) return;
        ++received;
        Q_EMIT q->textReceived(text);
    }
    void onBytes(const QByteArray& bytes) {
        if (state == DataChannel::State::Closed) return;
        ++received;
        Q_EMIT q->binaryReceived(bytes);
    }
    void onError(const QString& text) {
        Log::warn("webrtc:channel:error", json::object{{"label", label.toStdString()}, {"error", text.toStdString()}});
        Q_EMIT q->errorOccurred(text);
    }
    void onDrained() {
        if (state == DataChannel::State::Open) Q_EMIT q->bufferDrained();
    }
};

namespace {

DataChannel::State stateOf(GstWebRTCDataChannel* channel) {
    GstWebRTCDataChannelState s = GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING;
    g_object_get(channel, "ready-state", &s, nullptr);
    switch (s) {
    case GST_WEBRTC_DATA_CHANNEL_STATE_OPEN: return DataChannel::State::Open;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSING: return DataChannel::State::Closing;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED: return DataChannel::State::Closed;
    default: return DataChannel::State::Connecting;
    }
}

// --- callbacks: any GStreamer thread; they copy and queue, nothing more -----------------

const ChannelLink& linkOf(gpointer data) { return *static_cast<ChannelLink*>(data); }

void onReadyState(GstWebRTCDataChannel* channel, GParamSpec*, gpointer data) {
    const DataChannel::State s = stateOf(channel);
    queueOnMainThread(linkOf(data), [s](GstDataChannelImpl& impl) { impl.setState(s); });
}

void onMessageString(GstWebRTCDataChannel*, gchar* str, gpointer data) {
    QString text = str ? QString::fromUtf8(str) : QString();
    queueOnMainThread(linkOf(data), [text = std::move(text)](GstDataChannelImpl& impl) { impl.onText(text); });
}

void onMessageData(GstWebRTCDataChannel*, GBytes* bytes, gpointer data) {
    QByteArray copy;
    if (bytes) {
        gsize size = 0;
        const auto* raw = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        copy = QByteArray(raw, qsizetype(size));
    }
    queueOnMainThread(linkOf(data), [copy = std::move(copy)](GstDataChannelImpl& impl) { impl.onBytes(copy); });
}

void onError(GstWebRTCDataChannel*, GError* error, gpointer data) {
    QString text = QString::fromUtf8(error && error->message ? error->message : "data channel error");
    queueOnMainThread(linkOf(data), [text = std::move(text)](GstDataChannelImpl& impl) { impl.onError(text); });
}

void onBufferedAmountLow(GstWebRTCDataChannel*, gpointer data) {
    queueOnMainThread(linkOf(data), [](GstDataChannelImpl& impl) { impl.onDrained(); });
}

void freeLink(gpointer data, GClosure*) { delete static_cast<ChannelLink*>(data); }

template <typename F>
gulong connectTo(GstWebRTCDataChannel* channel, const char* signal, F callback, const ChannelLink& link) {
    return g_signal_connect_data(channel, signal, G_CALLBACK(callback), new ChannelLink(link), freeLink, GConnectFlags(0));
}

}  // namespace

std::shared_ptr<GstDataChannelAttachment> GstDataChannelAccess::attach(GstWebRTCDataChannel* channel) {
    auto attachment = std::make_shared<GstDataChannelAttachment>();
    attachment->channel = GST_WEBRTC_DATA_CHANNEL(gst_object_ref(channel));
    // Drained means empty: the signal fires when the amount falls below the threshold.
    g_object_set(channel, "buffered-amount-low-threshold", guint64(1), nullptr);
    const ChannelLink& link = attachment->link;
    attachment->handlers = {
        connectTo(channel, "notify::ready-state", onReadyState, link),
        connectTo(channel, "on-message-string", onMessageString, link),
        connectTo(channel, "on-message-data", onMessageData, link),
        connectTo(channel, "on-error", onError, link),
        connectTo(channel, "on-buffered-amount-low", onBufferedAmountLow, link),
    };
    gchar* label = nullptr;
    g_object_get(channel, "label", &label, nullptr);
    attachment->label = QString::fromUtf8(label ? label : "");
    g_free(label);
    attachment->initialState = stateOf(channel);
    return attachment;
}

GstDataChannel* GstDataChannelAccess::create(std::shared_ptr<GstDataChannelAttachment> attachment, QObject* parent) {
    auto* channel = new GstDataChannel(parent);
    GstDataChannelImpl& impl = *channel->d;
    impl.label = attachment->label;
    impl.state = attachment->initialState;
    impl.attachment = std::move(attachment);
    impl.attachment->link->target = &impl;
    return channel;
}

void GstDataChannelAccess::detach(GstDataChannel* channel) {
    GstDataChannelImpl& impl = *channel->d;
    if (!impl.attachment) return;
    impl.attachment->link->target = nullptr;
    impl.attachment->release();
    impl.attachment.reset();
    impl.setState(DataChannel::State::Closed);
}

GstDataChannel::GstDataChannel(QObject* parent) : DataChannel(parent), d(std::make_unique<GstDataChannelImpl>()) {
    d->q = this;
}

GstDataChannel::~GstDataChannel() {
    if (d->attachment) {
        d->attachment->link->target = nullptr;
        d->attachment->release();
    }
}

QString GstDataChannel::label() const { return d->label; }
DataChannel::State GstDataChannel::state() const { return d->state; }
qint64 GstDataChannel::messagesReceived() const { return d->received; }
qint64 GstDataChannel::messagesSent() const { return d->sent; }

qint64 GstDataChannel::bufferedAmount() const {
    guint64 amount = 0;
    if (GstWebRTCDataChannel* ch = d->channel()) g_object_get(ch, "buffered-amount", &amount, nullptr);
    return qint64(amount);
}

bool GstDataChannel::sendText(const QString& text) {
    GstWebRTCDataChannel* ch = d->channel();
    if (!ch || d->state != State::Open) return false;
    const QByteArray utf8 = text.toUtf8();
    GError* error = nullptr;
    // An empty text travels as webrtcbin's empty-string message.
    const bool ok = gst_webrtc_data_channel_send_string_full(ch, utf8.isEmpty() ? nullptr : utf8.constData(), &error);
    if (!ok) {
        Log::warn("webrtc:channel:send:error",
                  json::object{{"label", d->label.toStdString()}, {"error", error ? error->message : "refused"}});
        g_clear_error(&error);
        return false;
    }
    ++d->sent;
    return true;
}

bool GstDataChannel::sendBinary(const QByteArray& bytes) {
    GstWebRTCDataChannel* ch = d->channel();
    if (!ch || d->state != State::Open) return false;
    GBytes* data = bytes.isEmpty() ? nullptr : g_bytes_new(bytes.constData(), gsize(bytes.size()));
    GError* error = nullptr;
    const bool ok = gst_webrtc_data_channel_send_data_full(ch, data, &error);
    if (data) g_bytes_unref(data);
    if (!ok) {
        Log::warn("webrtc:channel:send:error",
                  json::object{{"label", d->label.toStdString()}, {"error", error ? error->message : "refused"}});
        g_clear_error(&error);
        return false;
    }
    ++d->sent;
    return true;
}

void GstDataChannel::close() {
    if (d->state == State::Closed || d->closeRequested) return;
    d->closeRequested = true;
    const State before = d->state;
    if (GstWebRTCDataChannel* ch = d->channel()) gst_webrtc_data_channel_close(ch);
    // webrtcbin ignores closing a channel that has not opened yet.
    if (before == State::Connecting) d->setState(State::Closed);
}

}  // namespace veltra
