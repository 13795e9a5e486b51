#pragma once
// ICE server entries ({urls, username, credential}, the form the session keeps) turned
// into the URIs webrtcbin takes: "stun://host:port" and
// "turn://user:pass@host:port?transport=udp".
//
// webrtcbin reads the user and password of a TURN URI percent-decoded and silently
// gathers nothing when they hold a reserved character, so both are percent-encoded.
// Without an explicit transport it allocates on UDP and on TCP (and more), so the
// transport is always given: the URL's own, else UDP, as a browser does. It holds one
// STUN server only: the first STUN URL wins.
#include "core/Json.h"

#include <QString>
#include <QStringList>

namespace veltra {

struct IceServerUris {
    QString stunServer;       // empty: none
    QStringList turnServers;  // in entry order
    // URLs left out, each with the reason ("stuns: unsupported", ...), for the log.
    QStringList skipped;
};

IceServerUris iceServerUris(const json::array& iceServers);

// One URL of an entry; appends to uris (or to uris.skipped).
void addIceServerUrl(IceServerUris& uris, const QString& url, const QString& username, const QString& credential);

}  // namespace veltra
