#pragma once
// Errors of the user's asset downloads.
#include "core/Errors.h"

namespace veltra {

// The server answered with nothing, or the bytes gave no usable data URL ("Invalid base64!").
VELTRA_DECLARE_ERROR(EmptyAssetError, BasicError);
// A record that needs another one which the list does not have ("Missing sprite for icon!").
VELTRA_DECLARE_ERROR(MissingAssetError, BasicError);
// Content that cannot be decoded ("Invalid sprite canvas!").
VELTRA_DECLARE_ERROR(InvalidAssetError, BasicError);
// The download itself was cancelled (the list was cleared): never reported as a failure.
VELTRA_DECLARE_ERROR(AssetFetchCanceled, CancelError);
// One caller stopped waiting; the shared download goes on for the others.
VELTRA_DECLARE_ERROR(AssetLoadCanceled, CancelError);

}  // namespace veltra
