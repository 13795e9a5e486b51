#pragma once
// A WebSocket endpoint of the simulated server at "ws://{host}:{port}/{project id}".
//
// Local mode plays the server itself on the local network: every connection is told
// {"serverConnected":"true"} and is a session at once. Relay mode plays the vendor's
// relay: the first message says whether the simulated server is connected to the
// relay, later messages report changes, and requests reach the server only while it is
// connected. Both carry channelData (requests and answers), description and candidate.
//
// A connection to another path is closed at once. Anything malformed is logged and
// dropped, or answered with an error when it names a request.
#include "core/Json.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QWebSocket;
class QWebSocketServer;

namespace veltra::sim {

class SimServer;
class SimSession;

class SignalingEndpoint : public QObject {
    Q_OBJECT
public:
    enum class Mode { Local, Relay };

    static constexpr quint64 kMaxMessageBytes = 32 * 1024 * 1024;
    static constexpr int kMaxClients = 256;

    SignalingEndpoint(Mode mode, SimServer& server, QObject* parent = nullptr);
    ~SignalingEndpoint() override;

    // Port 0 picks a free port.
    bool listen(const QHostAddress& address, quint16 port, QString* error = nullptr);
    // Stops listening and closes every connection (their sessions end).
    void close();
    bool isListening() const;
    Mode mode() const { return m_mode; }
    QHostAddress address() const { return m_address; }
    quint16 port() const { return m_port; }
    // "ws://{host}:{port}/{project}"
    QString url() const;
    // "ws://{host}:{port}" (a client's candidate address; it appends the project)
    QString baseUrl() const;

    // Relay mode: whether the simulated server is connected to the relay. Dropping it
    // ends the sessions of every relay connection; connecting again starts new ones.
    void setServerConnected(bool connected);
    bool serverConnected() const { return m_serverConnected; }

    int clientCount() const { return static_cast<int>(m_clients.size()); }

Q_SIGNALS:
    void clientConnected();
    void clientDisconnected();

private:
    struct Client;
    void onNewConnection();
    void onText(Client* client, const QString& text);
    void onClosed(Client* client);
    void startSession(Client* client);
    void endSession(Client* client);
    void handleChannelData(Client* client, const json::value& channelData);
    std::string serverConnectedText() const;

    Mode m_mode;
    SimServer& m_server;
    QWebSocketServer* m_socketServer = nullptr;
    QHostAddress m_address;
    quint16 m_port = 0;
    bool m_serverConnected = true;
    std::vector<std::unique_ptr<Client>> m_clients;
};

}  // namespace veltra::sim
