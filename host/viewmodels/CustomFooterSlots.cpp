/*
 * Resolves the five footer positions from two JSON records. For each position the user's choice in
 * footerButtons wins unless it is empty or "default"; otherwise the server layout's value is used,
 * and a "default" left over after that becomes empty. customFooterInForce checks whether either
 * record names any position, footerSlots builds the ordered list, and footerButtonsWithChoice
 * builds the updated user record to store.
 */
#include "host/viewmodels/CustomFooterSlots.h"

namespace veltra {
namespace {

// A non-object record, a missing key and a non-string value all give an empty string, so callers
// treat each of them as no choice.
QString textAt(const json::value& record, const QString& key) {
    const json::object* o = record.if_object();
    const json::value* v = o ? o->if_contains(key.toStdString()) : nullptr;
    return v && v->is_string() ? QString::fromStdString(std::string(v->get_string())) : QString();
}

}  // namespace

const QStringList& footerPositions() {
    // Built once on first use; this order is the left-to-right order in which footerSlots returns
    // the slots.
    static const QStringList positions{QStringLiteral("startWidgetId"), QStringLiteral("startCenterWidgetId"),
                                       QStringLiteral("centerWidgetId"), QStringLiteral("endCenterWidgetId"),
                                       QStringLiteral("endWidgetId")};
    return positions;
}

bool isFooterPosition(const QString& position) { return footerPositions().contains(position); }

bool customFooterInForce(const json::value& customFooterIds, const json::value& footerButtons) {
    for (const QString& position : footerPositions())
        if (!textAt(customFooterIds, position).isEmpty() || !textAt(footerButtons, position).isEmpty()) return true;
    return false;
}

std::vector<FooterSlot> footerSlots(const json::value& customFooterIds, const json::value& footerButtons) {
    std::vector<FooterSlot> slots;
    for (const QString& position : footerPositions()) {
        QString value = textAt(footerButtons, position);
        // Example: footerButtons {centerWidgetId: "default"} with customFooterIds {centerWidgetId:
        // "n1"} gives "n1" for that slot.
        if (value.isEmpty() || value == QLatin1String("default")) value = textAt(customFooterIds, position);
        // The server's layout has no default of its own to fall back to.
        if (value == QLatin1String("default")) value.clear();
        slots.push_back({position, value});
    }
    return slots;
}

json::object footerButtonsWithChoice(const json::value& footerButtons, const QString& position, const QString& value) {
    // A stored record that is not an object is replaced by an empty object, so in that case only
    // the chosen member is kept.
    json::object next = footerButtons.is_object() ? footerButtons.get_object() : json::object();
    next[position.toStdString()] = value.toStdString();
    return next;
}

}  // namespace veltra
