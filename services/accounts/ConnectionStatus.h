#pragma once
// The connection status of an account, computed from its state and its session's.
#include <QString>

namespace veltra {

enum class ConnectionStatus { reconnecting, disconnected, connected, connecting, unauthorized };

QString connectionStatusName(ConnectionStatus status);

struct ConnectionStatusInput {
    bool isDemo = false;
    bool isReady = false;
    bool hasToken = false;
    bool hasConnectionAttempt = false;
    bool hasActiveConnection = false;
    bool wasConnected = false;  // connected at least once in this login
};

ConnectionStatus computeConnectionStatus(const ConnectionStatusInput& in);

}  // namespace veltra
