#pragma once
// Errors of component records: a widget command that the server refused or that
// ended without its response.
#include "core/Errors.h"

namespace veltra {

// A command response (or the command's write) answered with an error; the message is
// the server's error text.
VELTRA_DECLARE_ERROR(VoskCommandResponseError, BasicError);
// A command call that still waited for its response when the connection went away.
VELTRA_DECLARE_ERROR(CommandResponseError, BasicError);

}  // namespace veltra
