/*
 * Turns requests into the JSON text of a signaling message's channelData member, and reads server
 * messages back out of that member, converting bytes to and from base64 data URLs on the way.
 * encode chooses one of three shapes from the payload. decode parses the text into a Message and
 * sends a base64 member either into a componentEvent's blob or into the answer. Both use
 * decodeDataUrl and toDataUrl for the byte form.
 */
#include "session/protocol/WsEnvelope.h"

#include "core/log/Log.h"
#include "session/protocol/Commands.h"
#include "session/protocol/WireJson.h"

namespace veltra::WsEnvelope {

namespace {
// toDataUrl writes this prefix, but decodeDataUrl never checks it; it only skips to the first
// comma.
constexpr std::string_view kDataUrlPrefix = "data:application/octet-stream;base64,";
}

std::string encode(const std::string& id, const std::string& cmd, const Payload& payload) {
    json::object channelData;
    if (payload.isBytes()) {
        channelData["type"] = "mixed";
        channelData["id"] = id;
        channelData["cmd"] = cmd;
        // In this shape the payload's JSON is not sent at all; data is always an empty object.
        channelData["base64"] = toDataUrl(*payload.bytes);
        channelData["data"] = json::object{};
    } else if (payload.hasByteMembers()) {
        json::object record;
        // A payload whose json is not an object starts from an empty record. The byte members'
        // names are then erased, so data carries only the JSON fields.
        if (const json::object* fields = payload.json.if_object()) record = *fields;
        for (const auto& [name, bytes] : payload.byteMembers) record.erase(name);
        const QByteArray& first = payload.byteMembers.front().second;
        channelData["type"] = "mixed";
        channelData["id"] = id;
        channelData["cmd"] = cmd;
        // An empty first byte member travels as null rather than as a data URL with nothing after
        // the comma.
        channelData["base64"] = first.isEmpty() ? json::value(nullptr) : json::value(toDataUrl(first));
        channelData["data"] = std::move(record);
    } else {
        channelData["type"] = "json";
        channelData["id"] = id;
        channelData["cmd"] = cmd;
        // Only here is data the payload serialized to text, so the envelope nests a string; the
        // mixed shapes nest an object.
        channelData["data"] = json::serialize(payload.json);
    }
    json::object envelope;
    envelope["channelData"] = std::move(channelData);
    // channelData is an object inside the envelope, so the whole message is serialized once, not
    // twice.
    return json::serialize(envelope);
}

std::optional<Message> decode(std::string_view channelDataText, std::string* reason) {
    bool ok = false;
    json::value parsed = wire::parse(channelDataText, &ok);
    json::object* o = parsed.if_object();
    if (!o) {
        // ok tells a parse failure apart from valid JSON of another kind; for example "[1]" gives
        // "not a JSON object".
        if (reason) *reason = ok ? "not a JSON object" : "not JSON";
        return std::nullopt;
    }

    Message message;
    // Returns a mutable pointer into the parsed object so that data and error can be moved out
    // rather than copied; parsed lives until the function returns.
    const auto find = [o](std::string_view key) -> json::value* {
        auto it = o->find(key);
        return it == o->end() ? nullptr : &it->value();
    };
    message.id = wire::idText(find("id"));
    // A cmd that is missing or not a string leaves message.cmd at its default.
    if (const json::value* c = find("cmd"); c && c->is_string()) message.cmd = asView(c->get_string());
    if (json::value* d = find("data")) message.data = std::move(*d);
    if (json::value* e = find("error")) message.error = std::move(*e);
    message.showMessage = wire::isTruthy(find("showMessage"));

    const json::value* base64 = find("base64");
    // Because isTruthy is used, a base64 member that is "", false, 0 or null is skipped silently,
    // without the invalid-base64 warning.
    if (base64 && wire::isTruthy(base64)) {
        const json::object* record = message.data.if_object();
        // A componentEvent whose data is not an object matches neither flag, so its bytes become
        // the answer like those of any other command.
        const bool componentBlob = message.cmd == cmd::componentEvent && record && !record->contains("blob");
        // A componentEvent whose record already has a blob keeps it as sent.
        const bool componentKeepsBlob = message.cmd == cmd::componentEvent && record && !componentBlob;
        bool decoded = false;
        QByteArray bytes;
        // A base64 member that is truthy but not a string leaves decoded false, so it is logged as
        // invalid too.
        if (const json::string* text = base64->if_string()) bytes = decodeDataUrl(asView(*text), &decoded);
        if (!decoded) {
            Log::warn("ws:message:channel:event:base64:invalid",
                      [&] { return json::object{{"id", message.id}, {"cmd", message.cmd}}; });
        } else if (componentBlob) {
            message.bytes = std::move(bytes);
        } else if (!componentKeepsBlob) {
            message.bytes = std::move(bytes);
            message.answerIsBytes = true;
        }
    }
    return message;
}

QByteArray decodeDataUrl(std::string_view text, bool* ok) {
    // Text without any comma is decoded whole, so bare base64 is accepted as well as a data URL.
    const std::size_t comma = text.find(',');
    if (comma != std::string_view::npos) text.remove_prefix(comma + 1);
    // One character past a whole group carries fewer than 8 bits: no byte, not base64.
    std::size_t digits = text.size();
    while (digits > 0 && text[digits - 1] == '=') --digits;
    // Example: five digits left after the trailing '=' are stripped gives 5 % 4 == 1 and fails
    // here. Two or three leftover digits pass on to Qt's decoder.
    if (digits % 4 == 1) {
        if (ok) *ok = false;
        return {};
    }
    // fromRawData wraps the caller's text without copying it; the wrapper is used only within this
    // call.
    const QByteArray encoded = QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
    // AbortOnBase64DecodingErrors makes characters outside the alphabet fail the decode instead of
    // being skipped, and ok reports that result.
    const auto result = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (ok) *ok = static_cast<bool>(result);
    return result ? result.decoded : QByteArray();
}

std::string toDataUrl(const QByteArray& bytes) {
    const QByteArray encoded = bytes.toBase64();
    std::string out;
    // Reserves the exact final length, so the prefix and the digits are appended without
    // reallocating.
    out.reserve(kDataUrlPrefix.size() + static_cast<std::size_t>(encoded.size()));
    out += kDataUrlPrefix;
    out.append(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return out;
}

}  // namespace veltra::WsEnvelope
