/*
 * Accepts loopback TCP connections. For each complete line a socket holds, it parses JSON, passes
 * a record to the executor and writes one serialized reply line back. Exceptions from the executor
 * become error replies. Sockets are parented to the port and deleted after they disconnect. A
 * socket whose unread data exceeds the line limit without a newline gets an error and is
 * disconnected.
 */
#include "sim/net/ControlPort.h"

#include "core/log/Log.h"
#include "session/protocol/WireJson.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace veltra::sim {

ControlPort::ControlPort(Executor executor, QObject* parent)
    : QObject(parent), m_executor(std::move(executor)), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &ControlPort::onConnection);
}

ControlPort::~ControlPort() = default;

bool ControlPort::listen(quint16 port, QString* error) {
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        if (error) *error = m_server->errorString();
        return false;
    }
    return true;
}

quint16 ControlPort::port() const { return m_server->serverPort(); }

void ControlPort::onConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void ControlPort::onReadable(QTcpSocket* socket) {
    while (socket->canReadLine()) {
        // The read limit leaves room for the line limit plus a line ending. trimmed strips the
        // surrounding whitespace, so blank lines are skipped.
        const QByteArray line = socket->readLine(kMaxLineBytes + 2).trimmed();
        if (line.isEmpty()) continue;
        bool ok = false;
        const json::value parsed = wire::parse(std::string_view(line.constData(), static_cast<std::size_t>(line.size())), &ok);
        json::object reply;
        if (const json::object* request = parsed.if_object()) {
            try {
                reply = m_executor(*request);
            } catch (const std::exception& e) {
                reply = json::object{{"ok", false}, {"error", e.what()}};
            }
        } else {
            reply = json::object{{"ok", false}, {"error", "a request is one JSON record per line"}};
        }
        socket->write(QByteArray::fromStdString(json::serialize(reply)) + '\n');
    }
    // Reached only after every complete line has been consumed, so what remains is a partial line;
    // more than kMaxLineBytes of it means the line can never fit.
    if (socket->bytesAvailable() > kMaxLineBytes) {
        Log::warn("sim:control:line:too-long", json::object{{"bytes", socket->bytesAvailable()}});
        socket->write(R"({"ok":false,"error":"line too long"})" "\n");
        socket->disconnectFromHost();
    }
}

}  // namespace veltra::sim
