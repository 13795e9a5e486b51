/*
 * Converts script values to the core's JSON and back, recursing through arrays and objects. A
 * script number becomes a 64-bit integer when it is whole and exactly representable, and a double
 * otherwise. On the way back, every number becomes a double.
 */
#include "host/JsonScriptValue.h"

#include <QJSEngine>
#include <QJSValueIterator>

#include <cmath>

namespace veltra {

namespace {

json::value numberFromScript(double d) {
    // Script numbers have one type; keep whole numbers whole.
    constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53
    // For example, 3.0 becomes 3 and 2.5 stays 2.5. 1e20 stays a double because it is above 2^53.
    // NaN fails the trunc test and infinity fails the range test, so both stay doubles.
    if (std::trunc(d) == d && std::abs(d) <= kLargestExactInteger) return static_cast<std::int64_t>(d);
    return d;
}

json::string stringFromScript(const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    return json::string(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

QString qString(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

json::value jsonFromScriptValue(const QJSValue& value) {
    if (value.isBool()) return value.toBool();
    if (value.isNumber()) return numberFromScript(value.toNumber());
    if (value.isString()) return stringFromScript(value.toString());
    // Arrays are checked before objects, since a script array is also an object; elements are read
    // by index up to its "length".
    if (value.isArray()) {
        json::array out;
        const quint32 length = value.property(QStringLiteral("length")).toUInt();
        out.reserve(length);
        for (quint32 i = 0; i < length; ++i) out.push_back(jsonFromScriptValue(value.property(i)));
        return out;
    }
    // Functions, wrapped QObjects and variants fall through to null here, as does undefined.
    if (value.isObject() && !value.isCallable() && !value.isQObject() && !value.isVariant()) {
        json::object out;
        for (QJSValueIterator it(value); it.hasNext();) {
            it.next();
            // Members are added in the iterator's order, so the JSON object follows the script
            // object's order.
            out[stringFromScript(it.name())] = jsonFromScriptValue(it.value());
        }
        return out;
    }
    return nullptr;
}

QJSValue scriptValueFromJson(QJSEngine& engine, const json::value& value) {
    switch (value.kind()) {
    case json::kind::null: return QJSValue(QJSValue::NullValue);
    case json::kind::bool_: return QJSValue(value.get_bool());
    // Script numbers are doubles, so 64-bit integers are converted to double here.
    case json::kind::int64: return QJSValue(double(value.get_int64()));
    case json::kind::uint64: return QJSValue(double(value.get_uint64()));
    case json::kind::double_: return QJSValue(value.get_double());
    case json::kind::string: return QJSValue(qString(value.get_string()));
    case json::kind::array: {
        const json::array& items = value.get_array();
        QJSValue out = engine.newArray(quint32(items.size()));
        for (std::size_t i = 0; i < items.size(); ++i) out.setProperty(quint32(i), scriptValueFromJson(engine, items[i]));
        return out;
    }
    case json::kind::object: {
        QJSValue out = engine.newObject();
        for (const auto& member : value.get_object())
            out.setProperty(qString(member.key()), scriptValueFromJson(engine, member.value()));
        return out;
    }
    }
    // Reached only for a kind that the switch does not list.
    return QJSValue(QJSValue::NullValue);
}

}  // namespace veltra
