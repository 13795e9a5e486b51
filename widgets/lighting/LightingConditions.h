#pragma once
// The notification and activity condition editors of the family's details: which fields
// each type offers, with their choices, and the extra detail actions it adds. Plain data
// that the editor view draws; records are stored and evaluated by the notification
// service.
#include "core/Json.h"

#include <string_view>

namespace veltra::lighting {

// [{key, label, choices: [{value, label}], default?}] plus, for the dimmer, a number field
// {key "value", label "than", type "number", shownWhen "operator"}. Empty for types of
// other families.
json::array notificationConditionFields(std::string_view renderId);
// A new notification's conditions: {condition: "always"}.
json::object defaultNotificationConditions();
// Whether the detail adds the history chart action (switches and white lights).
bool offersHistoryAction(std::string_view renderId);

}  // namespace veltra::lighting
