#include "session/webrtc/IceServerUris.h"

#include <QUrl>

namespace veltra {

namespace {

QString text(const json::object& entry, std::string_view key) {
    const json::value* v = entry.if_contains(key);
    return v && v->is_string() ? QString::fromUtf8(v->get_string().data(), qsizetype(v->get_string().size())) : QString();
}

QString encoded(const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }

struct ParsedUrl {
    QString scheme;  // lower case
    QString host;    // IPv6 in brackets
    int port = -1;
    QString transport;  // lower case; empty when absent
    QString error;
};

// "scheme:host[:port][?transport=x]" (RFC 7064, RFC 7065).
ParsedUrl parse(const QString& url) {
    ParsedUrl p;
    const int colon = url.indexOf(QLatin1Char(':'));
    if (colon <= 0) {
        p.error = QStringLiteral("no scheme");
        return p;
    }
    p.scheme = url.left(colon).toLower();
    QString rest = url.mid(colon + 1);
    if (rest.startsWith(QLatin1String("//"))) rest = rest.mid(2);
    const int query = rest.indexOf(QLatin1Char('?'));
    if (query >= 0) {
        const QString q = rest.mid(query + 1);
        rest = rest.left(query);
        for (const QString& pair : q.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const int eq = pair.indexOf(QLatin1Char('='));
            const QString key = pair.left(eq).toLower();
            if (key != QLatin1String("transport") || eq < 0) {
                p.error = QStringLiteral("unknown query ") + pair;
                return p;
            }
            p.transport = pair.mid(eq + 1).toLower();
        }
    }
    QString portText;
    if (rest.startsWith(QLatin1Char('['))) {
        const int close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) {
            p.error = QStringLiteral("unclosed bracket");
            return p;
        }
        p.host = rest.left(close + 1);
        const QString after = rest.mid(close + 1);
        if (after.startsWith(QLatin1Char(':')))
            portText = after.mid(1);
        else if (!after.isEmpty())
            p.error = QStringLiteral("text after address");
    } else {
        const int portColon = rest.lastIndexOf(QLatin1Char(':'));
        if (portColon >= 0 && rest.indexOf(QLatin1Char(':')) != portColon) {
            p.host = QLatin1Char('[') + rest + QLatin1Char(']');  // a bare IPv6 address
        } else if (portColon >= 0) {
            p.host = rest.left(portColon);
            portText = rest.mid(portColon + 1);
        } else {
            p.host = rest;
        }
    }
    if (!p.error.isEmpty()) return p;
    if (p.host.isEmpty() || p.host.contains(QLatin1Char('@')) || p.host.contains(QLatin1Char('/'))) {
        p.error = QStringLiteral("invalid host");
        return p;
    }
    if (!portText.isEmpty()) {
        bool ok = false;
        p.port = portText.toInt(&ok);
        if (!ok || p.port <= 0 || p.port > 65535) p.error = QStringLiteral("invalid port");
    }
    return p;
}

}  // namespace

void addIceServerUrl(IceServerUris& uris, const QString& url, const QString& username, const QString& credential) {
    const ParsedUrl p = parse(url.trimmed());
    auto skip = [&](const QString& reason) { uris.skipped << url + QStringLiteral(": ") + reason; };
    if (!p.error.isEmpty()) return skip(p.error);

    if (p.scheme == QLatin1String("stun")) {
        if (!p.transport.isEmpty()) return skip(QStringLiteral("transport on stun"));
        if (!uris.stunServer.isEmpty()) return skip(QStringLiteral("one STUN server only"));
        uris.stunServer = QStringLiteral("stun://") + p.host + QLatin1Char(':') + QString::number(p.port > 0 ? p.port : 3478);
        return;
    }
    if (p.scheme != QLatin1String("turn") && p.scheme != QLatin1String("turns"))
        return skip(p.scheme + QStringLiteral(": unsupported"));
    // webrtcbin refuses a TURN server without user and password, and an allocation
    // with empty credentials can only fail.
    if (username.isEmpty() || credential.isEmpty()) return skip(QStringLiteral("no credentials"));
    const bool tls = p.scheme == QLatin1String("turns");
    QString transport = p.transport.isEmpty() ? QString::fromLatin1(tls ? "tcp" : "udp") : p.transport;
    if (transport != QLatin1String("udp") && transport != QLatin1String("tcp"))
        return skip(QStringLiteral("unknown transport ") + transport);
    const int port = p.port > 0 ? p.port : (tls ? 5349 : 3478);
    // Concatenated, not arg(): the encoded credentials hold '%' sequences.
    uris.turnServers << p.scheme + QStringLiteral("://") + encoded(username) + QLatin1Char(':') + encoded(credential) +
                            QLatin1Char('@') + p.host + QLatin1Char(':') + QString::number(port) +
                            QStringLiteral("?transport=") + transport;
}

IceServerUris iceServerUris(const json::array& iceServers) {
    IceServerUris uris;
    for (const json::value& v : iceServers) {
        const json::object* entry = v.if_object();
        if (!entry) continue;
        const QString username = text(*entry, "username");
        const QString credential = text(*entry, "credential");
        const json::value* urls = entry->if_contains("urls");
        if (!urls) continue;
        if (urls->is_string()) {
            addIceServerUrl(uris, QString::fromUtf8(urls->get_string().c_str()), username, credential);
        } else if (const json::array* list = urls->if_array()) {
            for (const json::value& url : *list)
                if (url.is_string()) addIceServerUrl(uris, QString::fromUtf8(url.get_string().c_str()), username, credential);
        }
    }
    return uris;
}

}  // namespace veltra
