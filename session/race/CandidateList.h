#pragma once
// The addresses a connection attempt races: a typed server address alone, or the local
// origin, the relay and the local discovery names, in that order.
#include <QString>
#include <QStringList>

namespace veltra {

struct CandidateInput {
    // The server address the user typed for the account; when set it is the only candidate.
    QString staticAddress;
    // Host the views were loaded from; empty for the packaged desktop views.
    QString frontendHost;
    bool isMobile = false;
    bool cloudNetwork = true;  // the theme allows the relay
    bool mdnsNetwork = true;   // the theme allows local discovery
};

// The deployment's discovery constants (wsCloudAddress, localServerBaseAddress,
// localServerScanRange, localServerBasePort).
struct DiscoverySettings {
    QString cloudAddress;
    QString baseAddress;
    int scanRange = 15;
    QString basePort = QStringLiteral("5947");

    static DiscoverySettings fromConfig();
};

// The candidate URLs, logged as user:session:addresses. The desktop host always
// accepts a typed address.
QStringList buildCandidateList(const CandidateInput& input,
                               const DiscoverySettings& settings = DiscoverySettings::fromConfig());

// A typed address as a URL: "ws://" in front when it has no scheme, basePort when it
// has no port ("host" → "ws://host:5947"). Empty when it is no usable URL.
QString typedAddressUrl(const QString& typed, const QString& basePort);

}  // namespace veltra
