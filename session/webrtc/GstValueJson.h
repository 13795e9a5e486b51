#pragma once
// GStreamer structures (webrtcbin's statistics) as JSON.
#include "core/Json.h"

typedef struct _GstStructure GstStructure;  // NOLINT: GStreamer's own name

namespace veltra {

// One member per field: numbers, booleans and texts as such, enumerations by their
// nick, nested structures as records, anything else in GStreamer's text form.
json::object gstStructureToJson(const GstStructure* structure);

}  // namespace veltra
