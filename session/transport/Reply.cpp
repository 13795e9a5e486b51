#include "session/transport/Reply.h"

namespace veltra {

Reply Reply::shape(Message answer, TransportPath path) {
    Reply reply;
    reply.kind = answer.isError() ? Kind::ErrorAnswer : Kind::Answer;
    if (reply.kind == Kind::Answer && answer.bytes) {
        // On the WebSocket, an answer's `base64` is the answer itself. On a data channel,
        // bytes beside a record are that record's `blob` member, so the record stays the value.
        reply.isBytes = path == TransportPath::Ws ? answer.answerIsBytes : !answer.data.is_object();
    }
    reply.message = std::move(answer);
    return reply;
}

}  // namespace veltra
