#pragma once
// Errors of the server session: connections, channels, packets and command answers.
#include "core/Errors.h"

namespace veltra {

VELTRA_DECLARE_ERROR(MissingConnectionError, BasicError);
VELTRA_DECLARE_ERROR(MissingChannelError, BasicError);
VELTRA_DECLARE_ERROR(ClosedChannelError, BasicError);
VELTRA_DECLARE_ERROR(WebrtcPacketError, BasicError);
VELTRA_DECLARE_ERROR(WebsocketConnectError, BasicError);
VELTRA_DECLARE_ERROR(WebrtcConnectError, BasicError);
VELTRA_DECLARE_ERROR(WebrtcConnectionError, BasicError);
VELTRA_DECLARE_ERROR(VoskCommandError, BasicError);
// The "Timeout" failure of a data-channel request that got no answer in time.
VELTRA_DECLARE_ERROR(RequestTimeoutError, BasicError);

}  // namespace veltra
