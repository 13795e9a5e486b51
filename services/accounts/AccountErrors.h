#pragma once
// Errors of accounts and their login, as the loading overlay tells them apart.
#include "core/Errors.h"
#include "model/ui/UiErrors.h"  // UserInterfaceError and its kinds

namespace veltra {

VELTRA_DECLARE_ERROR(LoginError, BasicError);
VELTRA_DECLARE_ERROR(PendingAuthorizationError, LoginError);
VELTRA_DECLARE_ERROR(InactiveUserError, LoginError);
VELTRA_DECLARE_ERROR(UserError, BasicError);
VELTRA_DECLARE_ERROR(UserPasswordError, BasicError);
VELTRA_DECLARE_ERROR(InvalidQrFileError, BasicError);
// Connection failures the overlay names.
VELTRA_DECLARE_ERROR(ServerMissingError, BasicError);
VELTRA_DECLARE_ERROR(ServerDisconnectedError, BasicError);
VELTRA_DECLARE_ERROR(SessionConnectError, BasicError);
VELTRA_DECLARE_ERROR(WebrtcRetryLimitError, BasicError);
VELTRA_DECLARE_ERROR(WebrtcRetryTimeoutError, BasicError);

}  // namespace veltra
