#pragma once
// The ICE servers of a connection candidate's peer connection: the relay's TURN servers
// first, then the candidate's own server as TURN and as STUN, reached by its host name
// and, for a ".local" host, by each address the server reported for itself.
#include "core/Json.h"

#include <QString>
#include <QStringList>

namespace veltra {

class ConnectionNode;

struct IceConfigurationInput {
    json::value remoteUrls;          // the relay's TURN URLs (a list, or one text)
    json::object remoteCredentials;  // {username, credential}
    json::object localCredentials;   // {username, credential}
    QString host;                    // host of the candidate URL
    QStringList serverAddresses;     // the server's own addresses (serverInfo ipMap values)
    // The platform refuses ICE server URLs whose host ends in ".local".
    bool refusesLocalHosts = false;
};

// The list of ICE server entries {urls, username, credential}, in order.
json::array buildIceServers(const IceConfigurationInput& input);

// "x.local" and "x.local." in any case.
bool isLocalHostName(const QString& host);
// Loopback (127.x, ::1) and link-local (169.254.x, fe80:) addresses are never offered.
bool isLoopbackOrLinkLocal(const QString& address);

// The input for a node: the relay and local credentials from CONFIG, the node's host and
// the server's addresses, and the platform's verdict on ".local" URLs.
IceConfigurationInput iceConfigurationInput(const ConnectionNode& node);

}  // namespace veltra
