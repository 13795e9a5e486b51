#pragma once
// Errors raised while reading an interface document.
#include "core/Errors.h"

namespace veltra {

VELTRA_DECLARE_ERROR(UserInterfaceError, BasicError);
// Carries `found` and `required` versions in its data.
VELTRA_DECLARE_ERROR(InvalidUserInterfaceVersionError, UserInterfaceError);
VELTRA_DECLARE_ERROR(UserInterfaceEmptyError, UserInterfaceError);
VELTRA_DECLARE_ERROR(MissingUserInterfaceError, UserInterfaceError);
VELTRA_DECLARE_ERROR(InvalidArgumentError, BasicError);

}  // namespace veltra
