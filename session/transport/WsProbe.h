#pragma once
// Whether a WebSocket endpoint answers: used to choose between a local and a remote
// media gateway before committing to one.
#include "core/PCancelable.h"

#include <QString>
#include <QUrl>

#include <cstdint>

namespace veltra {

// Opens a WebSocket to url offering subprotocol. Yields true once it opens (and closes
// it at once), false on an error, and false when limitMs pass first (on clock()).
// Cancelling closes the socket and yields false. Logs ws:try:open, ws:try:error and
// ws:try:timeout.
PCancelable<bool> probeWebSocket(const QUrl& url, const QString& subprotocol, std::int64_t limitMs = 2000);

}  // namespace veltra
