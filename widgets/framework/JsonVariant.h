#pragma once
// The QML boundary: JSON values to and from QVariant (maps, lists, strings, numbers,
// booleans; null becomes an invalid QVariant and back).
#include "core/Json.h"

#include <QVariant>

namespace veltra {

QVariant jsonToVariant(const json::value& value);
json::value variantToJson(const QVariant& value);

}  // namespace veltra
