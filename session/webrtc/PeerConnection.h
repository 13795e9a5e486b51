#pragma once
// A WebRTC peer connection (GStreamer's webrtcbin) for data channels, driven from the
// main thread.
//
// Lifecycle: open() builds the pipeline in READY with the ICE servers; data channels
// that the first offer should carry are created then (webrtcbin negotiates only what
// exists when it starts); start() goes to PLAYING. An answering peer must be started
// before a remote description is applied (webrtcbin refuses it otherwise).
//
// Everything webrtcbin reports arrives on its own threads; it is copied there and
// handed to this object on the main thread (MainThreadQueue.h), so the signals below
// are always emitted on the main thread and nothing here takes a lock.
//
// Descriptions are {type, sdp} and candidates {candidate, sdpMLineIndex, sdpMid,
// usernameFragment}, as records or as their JSON text, the forms signaling carries.
#include "core/Json.h"
#include "core/PCancelable.h"
#include "session/webrtc/SignalingRecords.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace veltra {

class GstDataChannel;

struct PeerConnectionConfig {
    // ICE server entries {urls, username, credential} (IceServerUris.h says how they
    // are handed to webrtcbin).
    json::array iceServers;
    // "relay": only relayed candidates are gathered and used; "all" otherwise.
    QString iceTransportPolicy = QStringLiteral("all");
};

class PeerConnection : public QObject {
    Q_OBJECT
public:
    explicit PeerConnection(QObject* parent = nullptr);
    // Closes the connection.
    ~PeerConnection() override;

    // Builds webrtcbin in READY with the configuration. false when GStreamer or
    // webrtcbin is unavailable (errorString() says why).
    bool open(const PeerConnectionConfig& config);
    bool start();
    QString errorString() const;

    // An ordered channel. Owned by this peer connection; nullptr when it cannot be made.
    GstDataChannel* createDataChannel(const QString& label);

    PCancelable<SessionDescription> createOffer();
    PCancelable<SessionDescription> createAnswer();
    PCancelable<void> setLocalDescription(const SessionDescription& description);
    PCancelable<void> setRemoteDescription(const SessionDescription& description);
    // The JSON form; fails with PeerConnectionError when it is not a description.
    PCancelable<void> setRemoteDescription(const json::value& description);

    // Adds a remote candidate. webrtcbin 1.22 reports nothing back, so the checks a
    // browser makes are made here: the call fails with PeerConnectionError when the
    // candidate is malformed, when no remote description has been applied (or is being
    // applied), when its username fragment is not the remote description's, or when its
    // m-line is unknown.
    PCancelable<void> addIceCandidate(const json::value& candidate);

    // webrtcbin's statistics as JSON (one member per report).
    PCancelable<json::value> getStats();

    // The last states webrtcbin reported: "new", "connecting", "connected",
    // "disconnected", "failed", "closed"; and "stable", "have-local-offer", ...
    QString connectionState() const;
    QString signalingState() const;
    // Applied (or being applied) remote description, and its "a=ice-ufrag:".
    bool hasRemoteDescription() const;
    std::string remoteUfrag() const;
    std::string localUfrag() const;

    // Every channel reads closed and every pending call fails at once; nothing is
    // reported any more. webrtcbin is taken down in the background, where its ICE agent
    // also releases the relay allocations (about 2 s). Idempotent.
    void close();
    bool isClosed() const;
    // Closed peer connections still being taken down.
    static int closingCount();

Q_SIGNALS:
    void connectionStateChanged(const QString& state);
    void signalingStateChanged(const QString& state);
    void negotiationNeeded();
    // A local candidate as {candidate, sdpMLineIndex, sdpMid, usernameFragment}; an
    // empty candidate text marks the end of candidates.
    void localCandidate(const veltra::IceCandidate& candidate);
    // A channel the far end opened; owned by this peer connection.
    void dataChannel(veltra::GstDataChannel* channel);
    // An error or warning posted on the pipeline.
    void pipelineError(const QString& text);

private:
    struct Impl;
    friend struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace veltra
