#pragma once
// The scripting port of the simulator: a TCP listener on loopback that takes one JSON
// request per line ({"op": ...}) and answers one JSON line each. Lines longer than
// kMaxLineBytes, and anything that is not a JSON record, are answered with an error.
#include "core/Json.h"

#include <QObject>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace veltra::sim {

class ControlPort : public QObject {
    Q_OBJECT
public:
    using Executor = std::function<json::object(const json::object& request)>;
    static constexpr qint64 kMaxLineBytes = 1024 * 1024;

    explicit ControlPort(Executor executor, QObject* parent = nullptr);
    ~ControlPort() override;

    // Always on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port, QString* error = nullptr);
    quint16 port() const;

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);

    Executor m_executor;
    QTcpServer* m_server;
};

}  // namespace veltra::sim
