#pragma once
// What a request yields: the server's answer, its error answer, or no answer at all.
//
// A WebSocket request can end without an answer (its time limit passed, the candidate
// closed, or the caller asked for no answer). It then resolves with a NoAnswer reply
// instead of waiting for ever or failing, so a caller can tell "nothing came back"
// from an answer whose data happens to be null. Data-channel requests fail instead
// (RequestTimeoutError "Timeout", MissingConnectionError), and "janus" requests fail on
// both paths.
#include "session/protocol/Message.h"
#include "session/transport/TransportPath.h"

#include <QByteArray>

namespace veltra {

struct Reply {
    enum class Kind {
        Answer,       // value in data() (or bytes() when isBytes)
        ErrorAnswer,  // the whole answer is in message; see Message::errorText()
        NoAnswer,     // the request ended without an answer
    };

    Kind kind = Kind::NoAnswer;
    // The whole answer (empty for NoAnswer).
    Message message;
    // The answer's value is its bytes (a byte answer, or a WebSocket answer with
    // `base64`) rather than its data.
    bool isBytes = false;

    bool hasAnswer() const { return kind != Kind::NoAnswer; }
    bool isError() const { return kind == Kind::ErrorAnswer; }
    const json::value& data() const { return message.data; }
    QByteArray bytes() const { return message.bytes.value_or(QByteArray()); }

    static Reply noAnswer() { return {}; }
    // Shapes an answer for a request that was sent on path: an error answer is kept
    // whole; otherwise the value is the data, or the bytes of a byte answer.
    static Reply shape(Message answer, TransportPath path);
};

}  // namespace veltra
