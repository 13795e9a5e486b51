// Feeds arbitrary text to the reader of the WebSocket envelope, as a server could send
// it in `channelData`, and to the data-URL decoder.
#include "FuzzLogging.h"
#include "session/protocol/WireJson.h"
#include "session/protocol/WsEnvelope.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace veltra;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::SilentLogging logging;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string reason;
    if (const std::optional<Message> m = WsEnvelope::decode(text, &reason)) {
        (void)m->isError();
        (void)m->errorText();
        (void)json::serialize(m->toJSON());
        if (m->answerIsBytes && !m->bytes) fail("an answer of bytes without bytes");
        // What the client would send back in this envelope must carry the same data.
        const json::value envelope = wire::parse(WsEnvelope::encode(m->id, m->cmd, m->data));
        const json::object& channelData = envelope.at("channelData").as_object();
        if (channelData.at("id") != json::value(m->id)) fail("encode changed the id");
        if (wire::parse(asView(channelData.at("data").as_string())) != m->data) fail("encode changed the data");
    } else if (reason.empty()) {
        fail("a refusal without a reason");
    }

    bool ok = false;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)WsEnvelope::decodeDataUrl(text, &ok);
    if (WsEnvelope::decodeDataUrl(WsEnvelope::toDataUrl(bytes), &ok) != bytes || !ok) fail("data URL round trip");

    logging.settle();
    return 0;
}
