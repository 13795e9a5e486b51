#pragma once
// Failures of a peer connection's own calls (descriptions, candidates, statistics).
#include "core/Errors.h"

namespace veltra {

VELTRA_DECLARE_ERROR(PeerConnectionError, BasicError);

}  // namespace veltra
