/*
 * Decodes a client's channelData record into a Message. Encodes a server Message as JSON text
 * nested as a string inside an outer channelData record. encodeInto writes the inner record first,
 * because its text becomes the outer record's quoted value. encode uses fresh buffers and copies
 * the result out. encodeReused keeps thread-local buffers, and the view it returns points into
 * them.
 */
#include "sim/net/ServerEnvelope.h"

#include "session/protocol/WireJson.h"
#include "session/protocol/WsEnvelope.h"
#include "sim/json/JsonTextWriter.h"

namespace veltra::sim::ServerEnvelope {

std::optional<Message> decodeRequest(const json::value& channelData, std::string* reason, Message* partial) {
    const auto refuse = [&](std::string why) -> std::optional<Message> {
        if (reason) *reason = std::move(why);
        return std::nullopt;
    };
    const json::object* o = channelData.if_object();
    if (!o) return refuse("channelData is not a record");

    Message message;
    message.id = wire::idText(o->if_contains("id"));
    if (const json::value* c = o->if_contains("cmd"); c && c->is_string()) message.cmd = asView(c->get_string());
    // id and cmd are copied before any refusal below, so even a rejected request can be answered
    // under its own id and cmd.
    if (partial) {
        partial->id = message.id;
        partial->cmd = message.cmd;
    }
    if (message.cmd.empty()) return refuse("no cmd");

    const json::value* type = o->if_contains("type");
    // A missing or non-string type counts as "json".
    const std::string_view kind = type && type->is_string() ? asView(type->get_string()) : std::string_view("json");
    const json::value* data = o->if_contains("data");
    if (kind == "json") {
        if (!data || data->is_null()) {
            message.data = json::object{};
        } else if (const json::string* text = data->if_string()) {
            bool ok = false;
            message.data = wire::parse(asView(*text), &ok);
            if (!ok) return refuse("data is not JSON text");
        } else {
            message.data = *data;  // tolerated: the payload itself instead of its text
        }
    } else if (kind == "mixed") {
        if (data && data->is_string()) {
            bool ok = false;
            message.data = wire::parse(asView(data->get_string()), &ok);
            if (!ok) return refuse("data is not JSON text");
        } else {
            message.data = data ? *data : json::value(json::object{});
        }
        // After this line a mixed request's data is always a record; a parsed or given value of
        // another kind is replaced by an empty record.
        if (!message.data.is_object()) message.data = json::object{};
        const json::value* base64 = o->if_contains("base64");
        if (base64 && base64->is_string()) {
            bool ok = false;
            QByteArray bytes = WsEnvelope::decodeDataUrl(asView(base64->get_string()), &ok);
            if (!ok) return refuse("base64 does not decode");
            message.bytes = std::move(bytes);
        } else {
            // An engaged but empty byte array, so a mixed request always carries bytes, even
            // without base64.
            message.bytes = QByteArray();
        }
    } else {
        return refuse("unknown type " + std::string(kind));
    }
    return message;
}

namespace {

std::string_view encodeInto(const Message& message, std::string& innerBuffer, std::string& outerBuffer) {
    // The inner record {id, cmd, data, error, showMessage, base64}, written member by
    // member so the data (possibly megabytes) is never copied.
    JsonTextWriter inner(innerBuffer);
    inner.raw("{");
    if (message.hasId()) inner.raw(R"("id":)").quoted(message.id).raw(",");
    inner.raw(R"("cmd":)").quoted(message.cmd).raw(R"(,"data":)").value(message.data);
    if (!message.error.is_null()) {
        inner.raw(R"(,"error":)").value(message.error);
        // showMessage is written only alongside an error.
        inner.raw(message.showMessage ? R"(,"showMessage":true)" : R"(,"showMessage":false)");
    }
    if (message.bytes) inner.raw(R"(,"base64":)").quoted(WsEnvelope::toDataUrl(*message.bytes));
    inner.raw("}");

    // The inner text is escaped straight into the envelope.
    JsonTextWriter outer(outerBuffer);
    // quoted escapes the whole inner text, e.g. {"cmd":"x"} becomes the string "{\"cmd\":\"x\"}".
    outer.raw(R"({"channelData":)").quoted(inner.view()).raw("}");
    return outer.view();
}

}  // namespace

std::string encode(const Message& message) {
    std::string inner;
    std::string outer;
    return std::string(encodeInto(message, inner, outer));
}

std::string_view encodeReused(const Message& message) {
    // Each thread has its own buffer pair, so calls on different threads do not overwrite each
    // other's views; the buffers only grow.
    thread_local std::string inner;
    thread_local std::string outer;
    return encodeInto(message, inner, outer);
}

}  // namespace veltra::sim::ServerEnvelope
