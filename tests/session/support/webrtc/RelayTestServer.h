#pragma once
// A relay for WebRTC tests on 127.0.0.1: the signaling WebSocket of one client, with the
// server's end of the peer connection (ServerPeer) behind it. It reports the server
// connected, hands the client's descriptions and candidates to the server peer and sends
// the peer's back, and answers requests on both paths by echoing them as
// "{cmd}Response" with the request's payload (records, text, bytes and records with
// bytes alike), so the answer travels in the same packet kind as the request.
//
// Header-only and without Q_OBJECT.
#include "core/Json.h"
#include "session/protocol/Message.h"
#include "session/webrtc/ServerPeer.h"

#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>
#include <string>
#include <vector>

namespace veltra::test {

class RelayTestServer {
public:
    explicit RelayTestServer(ServerPeer::Options peerOptions)
        : m_options(std::move(peerOptions)), m_server(QStringLiteral("relay"), QWebSocketServer::NonSecureMode) {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QWebSocketServer::newConnection, &m_server, [this] { accept(); });
    }
    ~RelayTestServer() {
        m_peer.reset();
        for (QWebSocket* s : m_clients) s->close();
        m_server.close();
    }
    RelayTestServer(const RelayTestServer&) = delete;
    RelayTestServer& operator=(const RelayTestServer&) = delete;

    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(m_server.serverPort()); }
    ServerPeer::Options& peerOptions() { return m_options; }
    ServerPeer* peer() const { return m_peer.get(); }
    // Offers received (each builds a new server peer).
    int offers() const { return m_offers; }
    // Commands of the requests answered on each path.
    const std::vector<std::string>& wsCommands() const { return m_wsCommands; }
    const std::vector<std::string>& rtcCommands() const { return m_rtcCommands; }
    // Keep data-channel requests unanswered (their messages are still recorded).
    void setAnswerOnDataChannel(bool answer) { m_answerRtc = answer; }
    const std::vector<Message>& rtcRequests() const { return m_rtcRequests; }
    // Sends a signaling text to every client as it is.
    void sendRaw(const QString& text) {
        for (QWebSocket* s : m_clients) s->sendTextMessage(text);
    }
    void closeClients() {
        for (QWebSocket* s : m_clients) s->close();
    }

private:
    void accept() {
        while (QWebSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(&m_server);
            m_clients.push_back(socket);
            QObject::connect(socket, &QWebSocket::disconnected, &m_server, [this, socket] {
                std::erase(m_clients, socket);
                socket->deleteLater();
            });
            QObject::connect(socket, &QWebSocket::textMessageReceived, &m_server,
                             [this, socket](const QString& text) { onText(socket, text); });
            socket->sendTextMessage(QStringLiteral(R"({"serverConnected":"true"})"));
        }
    }

    void onText(QWebSocket* socket, const QString& text) {
        boost::system::error_code ec;
        json::value v = json::parse(text.toStdString(), ec);
        if (ec || !v.is_object()) return;
        const json::object& record = v.get_object();
        if (const json::value* channelData = record.if_contains("channelData")) return answerOnSocket(socket, *channelData);
        if (record.contains("description")) newPeerFor(socket);
        if (m_peer) m_peer->handleSignaling(record);
    }

    void newPeerFor(QWebSocket* socket) {
        ++m_offers;
        m_peer = std::make_unique<ServerPeer>(m_options);
        QObject::connect(m_peer.get(), &ServerPeer::signalingOut, socket,
                         [socket](const QString& out) { socket->sendTextMessage(out); });
        ServerPeer* peer = m_peer.get();
        QObject::connect(peer, &ServerPeer::messageReceived, peer, [this, peer](const QString& label, const Message& m) {
            if (label != m_options.mainChannelName) return;
            m_rtcCommands.push_back(m.cmd);
            m_rtcRequests.push_back(m);
            if (!m_answerRtc) return;
            Message answer = m;
            answer.cmd = m.cmd + "Response";
            peer->sendMessage(answer);
        });
    }

    void answerOnSocket(QWebSocket* socket, const json::value& channelData) {
        const json::object* envelope = channelData.if_object();
        if (!envelope) return;
        const json::value* id = envelope->if_contains("id");
        const json::value* cmd = envelope->if_contains("cmd");
        if (!id || !cmd || !id->is_string() || !cmd->is_string()) return;
        m_wsCommands.emplace_back(cmd->get_string().c_str());
        json::value data;
        if (const json::value* d = envelope->if_contains("data"); d && d->is_string()) {
            boost::system::error_code ec;
            data = json::parse(d->get_string().c_str(), ec);
        }
        json::object answer{{"id", *id}, {"cmd", std::string(cmd->get_string().c_str()) + "Response"}, {"data", data}};
        if (const json::value* b = envelope->if_contains("base64"); b && b->is_string()) answer["base64"] = *b;
        socket->sendTextMessage(
            QString::fromStdString(json::serialize(json::object{{"channelData", json::serialize(answer)}})));
    }

    ServerPeer::Options m_options;
    QWebSocketServer m_server;
    std::vector<QWebSocket*> m_clients;
    std::unique_ptr<ServerPeer> m_peer;
    int m_offers = 0;
    bool m_answerRtc = true;
    std::vector<std::string> m_wsCommands;
    std::vector<std::string> m_rtcCommands;
    std::vector<Message> m_rtcRequests;
};

}  // namespace veltra::test
