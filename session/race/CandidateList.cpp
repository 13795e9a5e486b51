/*
 * Builds the list of WebSocket URLs that a connection attempt tries. It draws on the address the
 * user typed, the host the views came from, and the discovery settings read from config. A usable
 * typed address makes the list that one URL. Otherwise the loopback origin, the relay address and
 * the numbered discovery names are added in that order, each only when its condition holds. The
 * result is logged before it is returned.
 */
#include "session/race/CandidateList.h"

#include "core/Config.h"
#include "core/log/Log.h"

#include <QUrl>

namespace veltra {

namespace {

// Hosts are compared exactly as given, so both the bracketed and the bare IPv6 loopback form are
// listed.
bool isLoopbackOrigin(const QString& host) {
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") ||
           host == QLatin1String("[::1]") || host == QLatin1String("::1");
}

}  // namespace

// Every field is overwritten from config; the member defaults in the struct apply only to settings
// built some other way.
DiscoverySettings DiscoverySettings::fromConfig() {
    DiscoverySettings settings;
    settings.cloudAddress = QString::fromStdString(CONFIG.string("wsCloudAddress"));
    settings.baseAddress = QString::fromStdString(CONFIG.string("localServerBaseAddress"));
    settings.scanRange = static_cast<int>(CONFIG.integer("localServerScanRange"));
    settings.basePort = QString::fromStdString(CONFIG.string("localServerBasePort"));
    return settings;
}

QString typedAddressUrl(const QString& typed, const QString& basePort) {
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty()) return {};
    QUrl url(trimmed.contains(QLatin1String("://")) ? trimmed : QLatin1String("ws://") + trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    if (url.port() == -1) url.setPort(basePort.toInt());
    return url.toString(QUrl::FullyEncoded);
}

QStringList buildCandidateList(const CandidateInput& input, const DiscoverySettings& settings) {
    QStringList urls;
    const QString typed = typedAddressUrl(input.staticAddress, settings.basePort);
    if (!typed.isEmpty()) {
        urls << typed;
    } else {
        // A non-blank address that fails to parse is only logged; the list is then built as if
        // nothing had been typed.
        if (!input.staticAddress.trimmed().isEmpty())
            Log::warn("user:session:address:invalid", json::object{{"address", input.staticAddress.toStdString()}});
        // Mobile builds skip the origin candidate even when the views were loaded from a loopback
        // host.
        if (isLoopbackOrigin(input.frontendHost) && !input.isMobile) {
            QUrl origin;
            origin.setScheme(QStringLiteral("ws"));
            // setHost takes an IPv6 host without brackets, so "[::1]" is stored as "::1", and QUrl
            // adds the brackets back when it serializes. The port is always basePort, never the
            // origin's own port.
            origin.setHost(input.frontendHost.startsWith(QLatin1Char('[')) ? input.frontendHost.mid(1).chopped(1)
                                                                          : input.frontendHost);
            origin.setPort(settings.basePort.toInt());
            urls << origin.toString(QUrl::FullyEncoded);
        }
        if (input.cloudNetwork && !settings.cloudAddress.isEmpty()) urls << settings.cloudAddress;
        if (input.mdnsNetwork && !settings.baseAddress.isEmpty()) {
            for (int i = 1; i <= settings.scanRange; ++i) {
                const QString name = i == 1 ? settings.baseAddress : settings.baseAddress + QLatin1Char('-') + QString::number(i);
                urls << QStringLiteral("ws://%1.local:%2").arg(name, settings.basePort);
            }
        }
    }
    // The list is logged even when it is empty, for example when every network is switched off and
    // nothing was typed.
    Log::info("user:session:addresses", [&] {
        json::array list;
        for (const QString& url : urls) list.emplace_back(url.toStdString());
        return json::value(std::move(list));
    });
    return urls;
}

}  // namespace veltra
