#pragma once
// A signaling WebSocket server on 127.0.0.1 for session tests: plays the local server or
// the relay. It sends the first message of the chosen kind, can flip serverConnected
// later, and answers channelData requests at once, with an error, with bytes, never, or
// when the test says so.
//
// Header-only and without Q_OBJECT, so any test can include it.
#include "core/Json.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace veltra::test {

class WsTestServer {
public:
    enum class FirstMessage {
        ServerConnected,  // {"serverConnected":"true"}
        ServerAbsent,     // {"serverConnected":"false"}
        Garbage,          // text that is not JSON
        NoFlag,           // a JSON record without serverConnected
        Nothing,          // accept and stay silent
        Close,            // close the socket before any message
        Custom,           // the text given to setFirstText()
    };
    enum class Answering {
        Echo,    // {cmd}Response with the request's data
        Error,   // {cmd}Response with error "Denied" and showMessage
        Bytes,   // {cmd}Response with base64 "hello"
        Never,   // keep requests unanswered
        Manual,  // keep requests for answer()
    };
    struct Request {
        QWebSocket* socket = nullptr;
        std::string id;
        std::string cmd;
        std::string type;
        json::value data;  // the payload, parsed from its JSON text
        json::object envelope;
    };

    WsTestServer() : m_server(QStringLiteral("test"), QWebSocketServer::NonSecureMode) {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QWebSocketServer::newConnection, &m_server, [this] { accept(); });
    }
    ~WsTestServer() { stop(); }
    WsTestServer(const WsTestServer&) = delete;
    WsTestServer& operator=(const WsTestServer&) = delete;

    // A loopback port where nothing listens (connections to it are refused).
    static quint16 unusedPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // "ws://127.0.0.1:{port}" (no trailing slash, as a candidate address).
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(port()); }

    void setFirstMessage(FirstMessage kind) { m_first = kind; }
    void setFirstText(const QString& text) {
        m_first = FirstMessage::Custom;
        m_firstText = text;
    }
    void setAnswering(Answering answering) { m_answering = answering; }

    int connectionCount() const { return m_connections; }
    int openClients() const {
        return static_cast<int>(std::count_if(m_clients.begin(), m_clients.end(), [](QWebSocket* s) {
            return s->state() == QAbstractSocket::ConnectedState;
        }));
    }
    // Request paths of every connection ("/PROJECT").
    const QStringList& paths() const { return m_paths; }
    const std::vector<Request>& requests() const { return m_requests; }
    // Close code and reason of every client that went away.
    const std::vector<std::pair<int, QString>>& closes() const { return m_closes; }
    // Signaling records other than channelData (descriptions, candidates).
    const std::vector<json::object>& signaling() const { return m_signaling; }

    void sendRaw(const QString& text) {
        for (QWebSocket* s : m_clients)
            if (s->state() == QAbstractSocket::ConnectedState) s->sendTextMessage(text);
    }
    void send(const json::object& record) { sendRaw(QString::fromStdString(json::serialize(record))); }
    void setServerConnected(bool connected) { send(json::object{{"serverConnected", connected ? "true" : "false"}}); }

    // Sends message (a record {id, cmd, data, error, showMessage, base64}) as channelData.
    static void sendMessage(QWebSocket* socket, const json::object& message) {
        socket->sendTextMessage(
            QString::fromStdString(json::serialize(json::object{{"channelData", json::serialize(message)}})));
    }
    void broadcastMessage(const json::object& message) {
        for (QWebSocket* s : m_clients)
            if (s->state() == QAbstractSocket::ConnectedState) sendMessage(s, message);
    }
    void answer(const Request& request, json::object message) {
        message["id"] = request.id;
        if (!message.contains("cmd")) message["cmd"] = request.cmd + "Response";
        sendMessage(request.socket, message);
    }
    void answerData(const Request& request, json::value data) { answer(request, json::object{{"data", std::move(data)}}); }

    void closeClients() {
        for (QWebSocket* s : m_clients) s->close();
    }
    void stop() {
        closeClients();
        m_server.close();
    }

private:
    void accept() {
        while (QWebSocket* socket = m_server.nextPendingConnection()) {
            ++m_connections;
            socket->setParent(&m_server);
            m_clients.push_back(socket);
            m_paths << socket->requestUrl().path();
            QObject::connect(socket, &QWebSocket::disconnected, &m_server, [this, socket] {
                m_closes.emplace_back(socket->closeCode(), socket->closeReason());
                std::erase(m_clients, socket);
                socket->deleteLater();
            });
            QObject::connect(socket, &QWebSocket::textMessageReceived, &m_server,
                             [this, socket](const QString& text) { onText(socket, text); });
            switch (m_first) {
            case FirstMessage::ServerConnected: socket->sendTextMessage(R"({"serverConnected":"true"})"); break;
            case FirstMessage::ServerAbsent: socket->sendTextMessage(R"({"serverConnected":"false"})"); break;
            case FirstMessage::Garbage: socket->sendTextMessage(QStringLiteral("<html>not json")); break;
            case FirstMessage::NoFlag: socket->sendTextMessage(R"({"hello":"world"})"); break;
            case FirstMessage::Nothing: break;
            case FirstMessage::Close: socket->close(); break;
            case FirstMessage::Custom: socket->sendTextMessage(m_firstText); break;
            }
        }
    }

    void onText(QWebSocket* socket, const QString& text) {
        boost::system::error_code ec;
        json::value v = json::parse(text.toStdString(), ec);
        if (ec || !v.is_object()) return;
        json::object& record = v.as_object();
        const json::value* channelData = record.if_contains("channelData");
        if (!channelData || !channelData->is_object()) {
            m_signaling.push_back(record);
            return;
        }
        const json::object& envelope = channelData->get_object();
        Request request;
        request.socket = socket;
        request.envelope = envelope;
        if (const auto* id = envelope.if_contains("id"); id && id->is_string()) request.id = id->get_string().c_str();
        if (const auto* cmd = envelope.if_contains("cmd"); cmd && cmd->is_string()) request.cmd = cmd->get_string().c_str();
        if (const auto* type = envelope.if_contains("type"); type && type->is_string())
            request.type = type->get_string().c_str();
        if (const auto* data = envelope.if_contains("data")) {
            if (data->is_string()) {
                boost::system::error_code dataEc;
                request.data = json::parse(data->get_string().c_str(), dataEc);
            } else {
                request.data = *data;
            }
        }
        m_requests.push_back(request);
        switch (m_answering) {
        case Answering::Echo: answerData(request, request.data); break;
        case Answering::Error: answer(request, json::object{{"error", "Denied"}, {"showMessage", true}}); break;
        case Answering::Bytes:
            answer(request, json::object{{"data", json::object{}}, {"base64", "data:application/octet-stream;base64,aGVsbG8="}});
            break;
        case Answering::Never:
        case Answering::Manual: break;
        }
    }

    QWebSocketServer m_server;
    FirstMessage m_first = FirstMessage::ServerConnected;
    QString m_firstText;
    std::vector<std::pair<int, QString>> m_closes;
    Answering m_answering = Answering::Echo;
    std::vector<QWebSocket*> m_clients;
    QStringList m_paths;
    int m_connections = 0;
    std::vector<Request> m_requests;
    std::vector<json::object> m_signaling;
};

}  // namespace veltra::test
