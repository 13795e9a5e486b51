#pragma once
// Errors of the session's data services.
#include "core/Errors.h"
#include "session/SessionErrors.h"

namespace veltra {

// An asset the server does not have ("Missing asset").
VELTRA_DECLARE_ERROR(AssetError, BasicError);
// A widget timer record without its widget or component ("Missing widgetId or componentId!").
VELTRA_DECLARE_ERROR(WidgetTimerArgumentError, BasicError);

}  // namespace veltra
