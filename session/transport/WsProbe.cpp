/*
 * Probes a WebSocket endpoint. A shared Probe holds the socket, the time limit and the start time.
 * Every handler captures the Probe together with a single finish lambda. Whichever comes first
 * (connected, error, disconnected, the limit or a cancel) runs finish, which stops the limit,
 * detaches and closes the socket, and resolves the result.
 */
#include "session/transport/WsProbe.h"

#include "core/Clock.h"
#include "core/log/Log.h"

#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

#include <memory>

namespace veltra {

namespace {

struct Probe {
    QWebSocket* socket = nullptr;
    Timer limit;
    std::int64_t startedAt = 0;
};

}  // namespace

PCancelable<bool> probeWebSocket(const QUrl& url, const QString& subprotocol, std::int64_t limitMs) {
    PCancelable<bool> result;
    result.setCancelValue(false);
    auto probe = std::make_shared<Probe>();
    probe->socket = new QWebSocket;
    // The start time lets the open log report how many milliseconds the handshake took.
    probe->startedAt = clock().monotonicMs();
    const std::string address = url.toString().toStdString();

    // Ends the probe once: the socket is closed and deleted, the limit stopped.
    auto finish = [probe, result](bool answered) {
        probe->limit.stop();
        // std::exchange leaves the socket slot null, so a later finish call touches no socket.
        if (QWebSocket* socket = std::exchange(probe->socket, nullptr)) {
            // Detaching first keeps close() from emitting disconnected back into finish.
            QObject::disconnect(socket, nullptr, nullptr, nullptr);
            socket->close(QWebSocketProtocol::CloseCodeNormal);
            socket->deleteLater();
        }
        result.resolve(answered);
    };
    result.onCancel([finish] { finish(false); });

    QObject::connect(probe->socket, &QWebSocket::connected, probe->socket, [probe, finish, address] {
        Log::debug("ws:try:open", json::object{{"url", address}, {"time", clock().monotonicMs() - probe->startedAt}});
        finish(true);
    });
    QObject::connect(probe->socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), probe->socket,
                     [probe, finish, address](QAbstractSocket::SocketError) {
                         Log::debug("ws:try:error",
                                    json::object{{"url", address}, {"error", probe->socket->errorString().toStdString()}});
                         finish(false);
                     });
    // A close without an error (the server refused the handshake) is an answer "no" too.
    QObject::connect(probe->socket, &QWebSocket::disconnected, probe->socket, [finish, address] {
        Log::debug("ws:try:error", json::object{{"url", address}, {"error", "closed"}});
        finish(false);
    });
    probe->limit.start(limitMs, [finish, address, limitMs] {
        Log::debug("ws:try:timeout", json::object{{"url", address}, {"limit", limitMs}});
        finish(false);
    });

    QWebSocketHandshakeOptions options;
    // An empty subprotocol means no subprotocol is offered.
    if (!subprotocol.isEmpty()) options.setSubprotocols({subprotocol});
    probe->socket->open(url, options);
    return result;
}

}  // namespace veltra
