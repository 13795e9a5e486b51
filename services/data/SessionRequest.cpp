/*
 * Shared helpers for session commands. sessionRequest logs the request, fails at once without an
 * active node, sends the command, and turns an error reply into a VoskCommandError. sessionCall
 * reduces the reply to its data, and truthy reads boolean answers.
 */
#include "services/data/SessionRequest.h"

#include "core/log/Log.h"
#include "services/data/SessionContext.h"
#include "session/SessionErrors.h"
#include "session/transport/ConnectionNode.h"

namespace veltra {

PCancelable<Reply> sessionRequest(SessionContext& context, std::string_view tag, std::string_view cmd,
                                  Payload payload, const json::value* logPayload, bool ignoreResponse) {
    Log::debug(tag, logPayload ? *logPayload : payload.json);
    ConnectionNode* node = context.activeNode();
    if (!node)
        return PCancelable<Reply>::rejected(
            MissingConnectionError("Missing connection", json::object{{"cmd", cmd}}));
    // The tag and command are copied into owned strings because the string_views may not outlive
    // the asynchronous reply.
    const std::string responseTag = std::string(tag) + ":response";
    const std::string name(cmd);
    return node->sendCommand(cmd, payload, ignoreResponse).then([responseTag, name](const Reply& reply) -> Reply {
        // Throwing inside then makes the returned PCancelable fail, so callers' catchError
        // handlers see the error.
        if (reply.isError()) {
            const std::string text = reply.message.errorText();
            Log::warn("session:command:error", json::object{{"cmd", name}, {"error", text}});
            throw VoskCommandError(text, json::object{{"cmd", name}, {"showMessage", reply.message.showMessage}});
        }
        // The log value is built lazily; binary answers are logged only as their byte count.
        Log::debug(responseTag, [&] {
            return reply.isBytes ? json::value(json::object{{"bytes", reply.bytes().size()}}) : reply.data();
        });
        return reply;
    });
}

PCancelable<json::value> sessionCall(SessionContext& context, std::string_view tag, std::string_view cmd,
                                     Payload payload, const json::value* logPayload) {
    return sessionRequest(context, tag, cmd, std::move(payload), logPayload).then([](const Reply& r) {
        // A reply without an answer, for example one sent with ignoreResponse, yields null.
        return r.hasAnswer() ? r.data() : json::value(nullptr);
    });
}

// Examples: false, 0, "", "false" and null are false. "0", "no", and any object or array, even an
// empty one, are true.
bool truthy(const json::value& v) {
    if (v.is_bool()) return v.get_bool();
    if (v.is_number()) return v.to_number<double>() != 0;
    if (v.is_string()) return !v.get_string().empty() && v.get_string() != "false";
    if (v.is_null()) return false;
    return true;
}

}  // namespace veltra
