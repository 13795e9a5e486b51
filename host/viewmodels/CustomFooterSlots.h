#pragma once
// The account's customised footer: five positions, each filled from the user's choice
// (the shared widgetFooterButtons record) unless that is empty or "default", else from
// the server's footer layout (customFooterIds). A value is a node id, a navigation root's
// word ("ambients", "functions", "favorites", "schedule", "activities", "app-settings"),
// or "hidden".
#include "core/Json.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace veltra {

// startWidgetId, startCenterWidgetId, centerWidgetId, endCenterWidgetId, endWidgetId.
const QStringList& footerPositions();
bool isFooterPosition(const QString& position);

struct FooterSlot {
    QString position;
    // What the slot shows; empty: nothing chosen anywhere.
    QString value;
};

// The custom footer replaces the navigation footer once the server's layout names a
// position or the user chose for one.
bool customFooterInForce(const json::value& customFooterIds, const json::value& footerButtons);

// Every position in order with its value (the user's choice over the server's).
std::vector<FooterSlot> footerSlots(const json::value& customFooterIds, const json::value& footerButtons);

// The record to store after choosing `value` for `position`: the stored members with this
// one replaced (members of other positions kept as they are).
json::object footerButtonsWithChoice(const json::value& footerButtons, const QString& position, const QString& value);

}  // namespace veltra
