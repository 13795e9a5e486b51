#pragma once
// A session's WebSocket to its client: where signaling texts go (channelData messages,
// descriptions, candidates).
#include <QtGlobal>

#include <string_view>

namespace veltra::sim {

class SignalingLink {
public:
    virtual ~SignalingLink() = default;
    // Sends one text frame; false when the socket is gone.
    virtual bool sendText(std::string_view text) = 0;
    // Bytes handed to the socket and not yet written (the client is slow to read).
    virtual qint64 backlog() const = 0;
};

}  // namespace veltra::sim
