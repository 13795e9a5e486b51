#pragma once
// The common form of a session operation: a debug line "session:{area}:{action}" with the
// payload; MissingConnectionError at once without an active node; the request on the
// active node; an error answer logged as "session:command:error" and failed with
// VoskCommandError (its data: cmd, showMessage); otherwise the same tag followed by
// ":response" and the answer.
#include "core/Json.h"
#include "core/PCancelable.h"
#include "session/protocol/Message.h"
#include "session/transport/Reply.h"

#include <string>
#include <string_view>

namespace veltra {

class SessionContext;

// logPayload replaces the payload in the debug line (requests that carry secrets).
PCancelable<Reply> sessionRequest(SessionContext& context, std::string_view tag, std::string_view cmd,
                                  Payload payload = {}, const json::value* logPayload = nullptr,
                                  bool ignoreResponse = false);

// The answer's data (null when the request ended without an answer).
PCancelable<json::value> sessionCall(SessionContext& context, std::string_view tag, std::string_view cmd,
                                     Payload payload = {}, const json::value* logPayload = nullptr);

// Whether a JSON answer counts as true (boolean answers of the catalogue).
bool truthy(const json::value& v);

}  // namespace veltra
