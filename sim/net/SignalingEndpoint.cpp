/*
 * Runs a WebSocket server whose accepted sockets become Client objects owned by m_clients. Each
 * Client is also the SignalingLink its session sends through. New connections are filtered by path
 * and count and told the server-connected state. They get a session at once in local mode, or in
 * relay mode while the server is connected. Text frames are dispatched by member, either to the
 * server (channelData) or to the session (description, candidate). startSession and endSession
 * keep client->session in step with the server's sessions.
 */
#include "sim/net/SignalingEndpoint.h"

#include "core/log/Log.h"
#include "session/protocol/WireJson.h"
#include "sim/net/ServerEnvelope.h"
#include "sim/net/SignalingLink.h"
#include "sim/server/SimServer.h"

#include <QPointer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>

namespace veltra::sim {

struct SignalingEndpoint::Client final : SignalingLink {
    // QPointer turns null once the socket is deleted, which sendText and backlog check before
    // touching it.
    QPointer<QWebSocket> socket;
    // Not owned here; set only by startSession and cleared by endSession before the server closes
    // it.
    SimSession* session = nullptr;

    bool sendText(std::string_view text) override {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) return false;
        socket->sendTextMessage(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        return true;
    }
    qint64 backlog() const override { return socket ? socket->bytesToWrite() : 0; }
};

SignalingEndpoint::SignalingEndpoint(Mode mode, SimServer& server, QObject* parent)
    : QObject(parent), m_mode(mode), m_server(server) {}

SignalingEndpoint::~SignalingEndpoint() { close(); }

bool SignalingEndpoint::listen(const QHostAddress& address, quint16 port, QString* error) {
    // Closing first ends every session and drops any previous server, so listen may be called
    // again on the same endpoint.
    close();
    m_socketServer = new QWebSocketServer(QStringLiteral("veltra-sim"), QWebSocketServer::NonSecureMode, this);
    m_socketServer->setMaxPendingConnections(64);
    if (!m_socketServer->listen(address, port)) {
        if (error) *error = m_socketServer->errorString();
        delete m_socketServer;
        m_socketServer = nullptr;
        return false;
    }
    m_address = address;
    m_port = m_socketServer->serverPort();
    connect(m_socketServer, &QWebSocketServer::newConnection, this, &SignalingEndpoint::onNewConnection);
    Log::info("sim:endpoint:listen", json::object{{"mode", m_mode == Mode::Local ? "local" : "relay"},
                                                  {"url", url().toStdString()}});
    return true;
}

void SignalingEndpoint::close() {
    // m_clients is emptied before the loop, so an onClosed that runs meanwhile finds no entry and
    // returns. Each socket is also disconnected from this before it is closed.
    auto clients = std::move(m_clients);
    m_clients.clear();
    for (auto& client : clients) {
        endSession(client.get());
        if (client->socket) {
            client->socket->disconnect(this);
            client->socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("server going down"));
            client->socket->deleteLater();
        }
    }
    if (m_socketServer) {
        m_socketServer->close();
        m_socketServer->deleteLater();
        m_socketServer = nullptr;
    }
}

bool SignalingEndpoint::isListening() const { return m_socketServer && m_socketServer->isListening(); }

QString SignalingEndpoint::baseUrl() const {
    const QString host = m_address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(m_address.toString())
                             : m_address.toString();
    return QStringLiteral("ws://%1:%2").arg(host).arg(m_port);
}

QString SignalingEndpoint::url() const {
    return baseUrl() + QLatin1Char('/') + QString::fromStdString(m_server.project());
}

std::string SignalingEndpoint::serverConnectedText() const {
    // The flag is the string "true" or "false", not a JSON boolean, which matches what local mode
    // sends.
    return json::serialize(json::object{{"serverConnected", m_serverConnected ? "true" : "false"}});
}

void SignalingEndpoint::setServerConnected(bool connected) {
    // Only relay mode tracks the flag, and repeating the current value does nothing, so clients
    // are told only of a real change.
    if (m_mode != Mode::Relay || connected == m_serverConnected) return;
    m_serverConnected = connected;
    Log::info("sim:relay:server", json::object{{"connected", connected}, {"clients", m_clients.size()}});
    for (auto& client : m_clients) {
        // On a drop, the session ends before the client hears the new state; on a reconnect, the
        // client hears it before its new session starts.
        if (!connected) endSession(client.get());
        client->sendText(serverConnectedText());
        if (connected) startSession(client.get());
    }
}

void SignalingEndpoint::onNewConnection() {
    while (QWebSocket* socket = m_socketServer->nextPendingConnection()) {
        socket->setParent(this);
        // Accepts only "/{project}" and "/{project}/"; e.g. for project p1, "/p1/" passes and
        // "/p1/x" is closed as a policy violation.
        const QString path = socket->requestUrl().path(QUrl::FullyDecoded);
        const QString expected = QLatin1Char('/') + QString::fromStdString(m_server.project());
        if (path != expected && path != expected + QLatin1Char('/')) {
            Log::warn("sim:endpoint:project:unknown", json::object{{"path", path.left(200).toStdString()}});
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Unknown project"));
            socket->deleteLater();
            continue;
        }
        // Checked after the path, so a wrong path is refused as unknown even when the endpoint is
        // full.
        if (clientCount() >= kMaxClients) {
            Log::warn("sim:endpoint:full", json::object{{"clients", clientCount()}});
            socket->close(QWebSocketProtocol::CloseCodeTooMuchData, QStringLiteral("Too many connections"));
            socket->deleteLater();
            continue;
        }
        socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
        auto client = std::make_unique<Client>();
        client->socket = socket;
        // The lambdas capture the raw pointer. The unique_ptr stays in m_clients until onClosed or
        // close removes it, and both first disconnect the socket from this.
        Client* raw = client.get();
        m_clients.push_back(std::move(client));
        connect(socket, &QWebSocket::textMessageReceived, this, [this, raw](const QString& text) { onText(raw, text); });
        connect(socket, &QWebSocket::binaryMessageReceived, this, [raw](const QByteArray& bytes) {
            Log::warn("sim:signaling:binary:dropped",
                      json::object{{"bytes", bytes.size()}, {"session", raw->session ? raw->session->id() : 0}});
        });
        connect(socket, &QWebSocket::disconnected, this, [this, raw] { onClosed(raw); });
        raw->sendText(m_mode == Mode::Local ? json::serialize(json::object{{"serverConnected", "true"}})
                                            : serverConnectedText());
        // A relay client that connects while the server is absent has no session until
        // setServerConnected(true), or until its first text frame after the server reconnects.
        if (m_mode == Mode::Local || m_serverConnected) startSession(raw);
        Q_EMIT clientConnected();
    }
}

void SignalingEndpoint::startSession(Client* client) {
    if (client->session) return;
    client->session = m_server.openSession(m_mode == Mode::Local ? SimSession::Origin::Local : SimSession::Origin::Relay,
                                           client);
}

void SignalingEndpoint::endSession(Client* client) {
    if (!client->session) return;
    SimSession* session = client->session;
    // Cleared before closeSession, so a second endSession for the same client does nothing.
    client->session = nullptr;
    m_server.closeSession(session);
}

void SignalingEndpoint::onClosed(Client* client) {
    const auto it = std::find_if(m_clients.begin(), m_clients.end(), [client](const auto& c) { return c.get() == client; });
    if (it == m_clients.end()) return;
    endSession(client);
    if (client->socket) {
        client->socket->disconnect(this);
        client->socket->deleteLater();
    }
    // Erasing destroys the Client; the socket itself is deleted later from the event loop.
    m_clients.erase(it);
    Q_EMIT clientDisconnected();
}

void SignalingEndpoint::onText(Client* client, const QString& text) {
    const std::string utf8 = text.toStdString();
    bool ok = false;
    const json::value parsed = wire::parse(utf8, &ok);
    const json::object* o = parsed.if_object();
    if (!o) {
        Log::warn("sim:signaling:invalid", json::object{{"text", wire::excerpt(utf8)}});
        return;
    }
    // Frames that arrive while the relay lacks the server are dropped unanswered, channelData
    // requests included.
    if (m_mode == Mode::Relay && !m_serverConnected) {
        // The relay has nobody to hand it to.
        Log::debug("sim:relay:server:absent", json::object{{"text", wire::excerpt(utf8, 80)}});
        return;
    }
    // Ensures a session before any member is handled, because every branch below dereferences
    // client->session.
    if (!client->session) startSession(client);
    for (const auto& [key, value] : *o) {
        if (key == "channelData") {
            handleChannelData(client, value);
        } else if (key == "description" || key == "candidate") {
            json::value record = value;
            if (const json::string* s = value.if_string()) {
                // A string is parsed as JSON text, and an empty string becomes null; e.g. a
                // candidate "" marks the end of candidates. A non-string value passes through as
                // it is.
                record = s->empty() ? json::value(nullptr) : wire::parse(asView(*s), &ok);
                if (!s->empty() && !ok) {
                    Log::warn("sim:signaling:invalid", json::object{{"member", key}});
                    continue;
                }
            }
            if (key == "description")
                client->session->handleDescription(record);
            else
                client->session->handleCandidate(record);
        } else {
            Log::debug("sim:signaling:unknown", json::object{{"member", key}});
        }
        // Checked after every member, so later members are never handed to a session that no
        // longer exists.
        if (!client->session) break;  // the request ended the session
    }
}

void SignalingEndpoint::handleChannelData(Client* client, const json::value& channelData) {
    std::string reason;
    Message partial;
    std::optional<Message> request = ServerEnvelope::decodeRequest(channelData, &reason, &partial);
    if (!request) {
        // A request that does not decode is still answered, using the id and cmd recovered in
        // partial.
        m_server.refuseMalformed(*client->session, partial, reason, TransportPath::Ws);
        return;
    }
    m_server.handleMessage(*client->session, *request, TransportPath::Ws);
}

}  // namespace veltra::sim
