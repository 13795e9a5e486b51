#pragma once
// The server's end of a client's peer connection (the simulated server and the tests):
// answers the client's offer, trickles its own candidates back, and after the offer
// opens the main channel "data". Every channel is wrapped as a PacketChannel in the
// server's role: it reads requests in the client's form and sends messages in the
// server's form (PacketChannel::sendServerMessage: a `json` message's text is
// {"data": payload}, a `mixed` one carries its record in the header and only bytes
// after it).
//
// Signaling in and out is the relay's: records {description} and {candidate} whose
// values are JSON text. A new offer after the first replaces the whole peer connection,
// since webrtcbin cannot restart ICE on an existing one (the client rebuilds its peer
// instead of restarting ICE, and offers again).
#include "core/Json.h"
#include "session/protocol/Message.h"
#include "session/transport/DataChannel.h"
#include "session/webrtc/PeerConnection.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>

namespace veltra {

class GstDataChannel;
class PacketChannel;

class ServerPeer : public QObject {
    Q_OBJECT
public:
    struct Options {
        json::array iceServers;
        QString iceTransportPolicy = QStringLiteral("all");
        QString mainChannelName = QStringLiteral("data");
        // Off: the main channel is never opened (a server that fails to).
        bool openMainChannel = true;
        int batchSize = 16;
        // Off: channels are not wrapped as PacketChannels (the owner wraps mainChannelOpened's).
        bool wrapChannels = true;
    };

    explicit ServerPeer(Options options, QObject* parent = nullptr);
    ~ServerPeer() override;

    // Handles one signaling record from the client.
    void handleSignaling(const json::object& message);
    void handleSignalingText(const QString& text);

    // An open channel by label ("data", "client"), or nullptr.
    PacketChannel* channel(const QString& label) const;
    PacketChannel* mainChannel() const { return channel(m_options.mainChannelName); }
    // Sends message in the server's form on the main channel; false when it is not open.
    bool sendMessage(const Message& message);
    // Closes the main channel only; the far end sees it close.
    void closeMainChannel();
    void close();

    PeerConnection* connection() const { return m_connection; }
    QString connectionState() const;
    // Offers answered so far (each after the first rebuilt the connection).
    int offers() const { return m_offers; }

Q_SIGNALS:
    // A record for the client ({description} or {candidate}) as JSON text.
    void signalingOut(const QString& text);
    // The same, parsed: the answer {type, sdp} and each candidate record.
    void descriptionOut(const veltra::json::object& description);
    void candidateOut(const veltra::json::object& candidate);
    // The main channel opened (the raw channel; owned by the peer connection).
    void mainChannelOpened(veltra::DataChannel* channel);
    // The connection failed or closed.
    void ended(const QString& reason);
    void channelOpened(const QString& label);
    void channelClosed(const QString& label);
    // A complete message from the client on the channel labelled label.
    void messageReceived(const QString& label, const veltra::Message& message);
    void connectionStateChanged(const QString& state);

private:
    bool rebuild();
    void onOffer(const SessionDescription& offer);
    void addChannel(GstDataChannel* channel);
    void dropChannels();
    void send(const json::object& record);

    Options m_options;
    PeerConnection* m_connection = nullptr;
    std::map<QString, QPointer<PacketChannel>> m_channels;
    int m_offers = 0;
    bool m_mainOpened = false;
};

}  // namespace veltra
