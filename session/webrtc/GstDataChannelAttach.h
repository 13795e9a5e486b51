#pragma once
// Private to PeerConnection: how a webrtcbin data channel becomes a GstDataChannel.
//
// attach() connects to every signal of the channel on the calling thread, which for a
// channel the far end opened is webrtcbin's own thread inside `on-data-channel`: what
// the channel reports from then on is queued to the main thread, and the first messages
// cannot be missed. create() makes the main-thread object; the queued reports reach it
// because they were queued after the call that creates it.
#include <QObject>

#include <memory>

typedef struct _GstWebRTCDataChannel GstWebRTCDataChannel;  // NOLINT: GStreamer's own name

namespace veltra {

class GstDataChannel;

struct GstDataChannelAttachment;

struct GstDataChannelAccess {
    // Takes a reference to channel.
    static std::shared_ptr<GstDataChannelAttachment> attach(GstWebRTCDataChannel* channel);
    // Main thread only.
    static GstDataChannel* create(std::shared_ptr<GstDataChannelAttachment> attachment, QObject* parent);
    // The peer connection is gone: the channel reads closed and lets go of webrtcbin.
    static void detach(GstDataChannel* channel);
};

}  // namespace veltra
