/*
 * Maps each channel state to its lowercase name for logs and statistics; any value outside the
 * enum also reads as "closed".
 */
#include "session/transport/DataChannel.h"

namespace veltra {

QString DataChannel::stateName(State s) {
    switch (s) {
    case State::Connecting: return QStringLiteral("connecting");
    case State::Open: return QStringLiteral("open");
    case State::Closing: return QStringLiteral("closing");
    case State::Closed: return QStringLiteral("closed");
    }
    return QStringLiteral("closed");
}

}  // namespace veltra
