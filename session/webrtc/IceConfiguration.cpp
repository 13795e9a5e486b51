#include "session/webrtc/IceConfiguration.h"

#include "core/Config.h"
#include "session/transport/ConnectionNode.h"
#include "session/webrtc/GstRuntime.h"

namespace veltra {

namespace {

json::string credential(const json::object& record, std::string_view key) {
    const json::value* v = record.if_contains(key);
    return v && v->is_string() ? v->get_string() : json::string();
}

QString stripBrackets(const QString& address) {
    if (address.startsWith(QLatin1Char('[')) && address.endsWith(QLatin1Char(']'))) return address.mid(1, address.size() - 2);
    return address;
}

// IPv6 addresses go in square brackets inside a URL.
QString urlHost(const QString& host) {
    const QString bare = stripBrackets(host);
    return bare.contains(QLatin1Char(':')) ? QLatin1Char('[') + bare + QLatin1Char(']') : bare;
}

}  // namespace

bool isLocalHostName(const QString& host) {
    QString h = host;
    if (h.endsWith(QLatin1Char('.'))) h.chop(1);
    return h.endsWith(QLatin1String(".local"), Qt::CaseInsensitive);
}

bool isLoopbackOrLinkLocal(const QString& address) {
    const QString a = stripBrackets(address).trimmed();
    return a.startsWith(QLatin1String("127.")) || a.startsWith(QLatin1String("169.254.")) ||
           a.startsWith(QLatin1String("fe80:"), Qt::CaseInsensitive) || a == QLatin1String("::1");
}

json::array buildIceServers(const IceConfigurationInput& input) {
    json::array servers;
    servers.push_back(json::object{{"urls", input.remoteUrls},
                                   {"username", credential(input.remoteCredentials, "username")},
                                   {"credential", credential(input.remoteCredentials, "credential")}});

    const bool localHost = isLocalHostName(input.host);
    QStringList addresses;
    if (localHost) {
        for (const QString& raw : input.serverAddresses) {
            const QString address = stripBrackets(raw.trimmed());
            if (address.isEmpty() || isLoopbackOrLinkLocal(address) || addresses.contains(address)) continue;
            addresses << address;
        }
    }
    if (localHost && addresses.isEmpty() && input.refusesLocalHosts) return servers;

    for (const char* scheme : {"turn", "stun"}) {
        const QString prefix = QLatin1String(scheme) + QLatin1Char(':');
        json::array urls;
        urls.emplace_back(QString(prefix + urlHost(input.host)).toStdString());
        for (const QString& address : addresses) urls.emplace_back(QString(prefix + urlHost(address)).toStdString());
        servers.push_back(json::object{{"urls", std::move(urls)},
                                       {"username", credential(input.localCredentials, "username")},
                                       {"credential", credential(input.localCredentials, "credential")}});
    }
    return servers;
}

IceConfigurationInput iceConfigurationInput(const ConnectionNode& node) {
    IceConfigurationInput input;
    input.remoteUrls = CONFIG.at("remoteServerBaseAddresses");
    input.remoteCredentials = CONFIG.record("remoteServerIceConfig");
    input.localCredentials = CONFIG.record("localServerIceConfig");
    input.host = node.url().host();
    input.serverAddresses = node.localTurnAddresses();
    // Only a ".local" host without addresses needs the platform's verdict; asking
    // builds a throw-away webrtcbin, so do it only then.
    if (isLocalHostName(input.host)) input.refusesLocalHosts = platformRefusesLocalIceUrls();
    return input;
}

}  // namespace veltra
