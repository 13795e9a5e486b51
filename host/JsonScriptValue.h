#pragma once
// Conversion between the core's JSON and script values, at the QML boundary only. Member
// order is kept both ways.
#include "core/Json.h"

#include <QJSValue>

class QJSEngine;

namespace veltra {

// undefined, functions and other non-JSON values become null.
json::value jsonFromScriptValue(const QJSValue& value);
QJSValue scriptValueFromJson(QJSEngine& engine, const json::value& value);

}  // namespace veltra
