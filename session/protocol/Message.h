#pragma once
// The logical message exchanged with the automation server, the same on both paths.
#include "core/Json.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltra {

struct Message {
    std::string id;     // empty: none (events)
    std::string cmd;
    json::value data;   // payload record, list, text, number... (null when absent)
    // Bytes: the whole payload of a binary message, or the `blob` member of a record
    // payload (a `mixed` message). Empty when the message carries none.
    std::optional<QByteArray> bytes;
    json::value error;  // string or list of strings; null when absent
    bool showMessage = false;
    // WebSocket path: the message carried `base64` outside the componentEvent blob rule,
    // so the answer to its request is the bytes rather than `data`.
    bool answerIsBytes = false;

    bool hasId() const { return !id.empty(); }
    // A record (not bytes) whose `error` is a non-empty string or a non-empty list.
    bool isError() const;
    // isError() or cmd == "error": what routes a message to the error listeners.
    bool routesAsError() const;
    // The list joined with ". ", or the string itself; "" when there is no error.
    std::string errorText() const;
    // JSON form for logs and for the relayed-answer rule (bytes summarised by size).
    json::object toJSON() const;
};

// What the client sends as a request's payload: a JSON value, bytes, or a record with
// byte members (sent as a `mixed` message).
struct Payload {
    json::value json = json::object{};
    std::optional<QByteArray> bytes;                                // the payload is bytes
    std::vector<std::pair<std::string, QByteArray>> byteMembers;    // in member order

    Payload() = default;
    Payload(json::value v) : json(std::move(v)) {}  // NOLINT: implicit on purpose
    Payload(json::object o) : json(std::move(o)) {}  // NOLINT: implicit on purpose
    static Payload fromBytes(QByteArray b) {
        Payload p;
        p.json = nullptr;
        p.bytes = std::move(b);
        return p;
    }
    static Payload record(json::object fields, std::vector<std::pair<std::string, QByteArray>> members) {
        Payload p;
        p.json = std::move(fields);
        p.byteMembers = std::move(members);
        return p;
    }
    bool isBytes() const { return bytes.has_value(); }
    bool hasByteMembers() const { return !byteMembers.empty(); }
};

// Request ids of one connection candidate: upper-case base 36 from "0".
class RequestIdCounter {
public:
    std::string next();
    std::uint64_t peek() const { return m_next; }

private:
    std::uint64_t m_next = 0;
};

std::string toBase36(std::uint64_t n);

}  // namespace veltra
