/*
 * Converts between JSON values and QVariant recursively for the QML side. jsonToVariant maps each
 * JSON kind to the matching Qt type, keeping signed and unsigned 64-bit integers apart and turning
 * arrays and objects into QVariantList and QVariantMap. variantToJson goes the other way by type
 * id, widening every integer type to int64 or uint64 and float to double. A QVariantHash becomes
 * an object, and any type not handled falls back to its string form.
 */
#include "widgets/framework/JsonVariant.h"

#include <QVariantList>
#include <QVariantMap>

namespace veltra {

QVariant jsonToVariant(const json::value& value) {
    switch (value.kind()) {
    // An invalid QVariant, which variantToJson turns back into null.
    case json::kind::null: return {};
    case json::kind::bool_: return value.get_bool();
    case json::kind::int64: return QVariant::fromValue<qint64>(value.get_int64());
    case json::kind::uint64: return QVariant::fromValue<quint64>(value.get_uint64());
    case json::kind::double_: return value.get_double();
    // The explicit length keeps any embedded zero bytes in the string.
    case json::kind::string: return QString::fromUtf8(value.get_string().data(), qsizetype(value.get_string().size()));
    case json::kind::array: {
        QVariantList list;
        list.reserve(qsizetype(value.get_array().size()));
        for (const auto& v : value.get_array()) list.push_back(jsonToVariant(v));
        return list;
    }
    case json::kind::object: {
        QVariantMap map;
        // QVariantMap orders entries by key, so the object's member order is not kept.
        for (const auto& [k, v] : value.get_object())
            map.insert(QString::fromUtf8(k.data(), qsizetype(k.size())), jsonToVariant(v));
        return map;
    }
    }
    return {};
}

json::value variantToJson(const QVariant& value) {
    // Invalid and null variants both become JSON null.
    if (!value.isValid() || value.isNull()) return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long: return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong: return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QString: return json::value(value.toString().toStdString());
    case QMetaType::QVariantList:
    // A QStringList goes through toList(), so each item becomes a JSON string.
    case QMetaType::QStringList: {
        json::array out;
        for (const QVariant& v : value.toList()) out.push_back(variantToJson(v));
        return out;
    }
    case QMetaType::QVariantMap: {
        json::object out;
        const QVariantMap map = value.toMap();
        // toStdString() encodes each key as UTF-8.
        for (auto it = map.begin(); it != map.end(); ++it) out[it.key().toStdString()] = variantToJson(it.value());
        return out;
    }
    default: break;
    }
    // QVariantHash has no case in the switch; its entries are converted the same way as a map's.
    if (value.canConvert<QVariantMap>() && value.typeId() == QMetaType::QVariantHash) {
        json::object out;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it) out[it.key().toStdString()] = variantToJson(it.value());
        return out;
    }
    // Any other type becomes its toString() text, which is empty for a type with no string
    // conversion.
    return json::value(value.toString().toStdString());
}

}  // namespace veltra
