/*
 * Maps an account's state flags to one connection status and gives each status its name.
 */
#include "services/accounts/ConnectionStatus.h"

namespace veltra {

QString connectionStatusName(ConnectionStatus status) {
    switch (status) {
    case ConnectionStatus::reconnecting: return QStringLiteral("reconnecting");
    case ConnectionStatus::disconnected: return QStringLiteral("disconnected");
    case ConnectionStatus::connected: return QStringLiteral("connected");
    case ConnectionStatus::connecting: return QStringLiteral("connecting");
    case ConnectionStatus::unauthorized: return QStringLiteral("unauthorized");
    }
    return {};
}

ConnectionStatus computeConnectionStatus(const ConnectionStatusInput& in) {
    // Demo accounts ignore connection attempts: ready means connected, and otherwise a token means
    // connecting.
    if (in.isDemo) {
        if (in.isReady) return ConnectionStatus::connected;
        return in.hasToken ? ConnectionStatus::connecting : ConnectionStatus::disconnected;
    }
    if (!in.hasConnectionAttempt) return in.hasToken ? ConnectionStatus::reconnecting : ConnectionStatus::disconnected;
    if (in.isReady && in.hasActiveConnection) return ConnectionStatus::connected;
    // Checked after connected, so a ready account with an active connection reports connected even
    // without a token.
    if (!in.hasToken) return ConnectionStatus::unauthorized;
    // An active first connection is connecting. With an earlier connection in this login, or with
    // no active connection, the status is reconnecting.
    return in.hasActiveConnection && !in.wasConnected ? ConnectionStatus::connecting : ConnectionStatus::reconnecting;
}

}  // namespace veltra
