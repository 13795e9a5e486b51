#pragma once
// The wire form of lists of node links (scenario steps, schedule event components,
// form lists) and the record form the client keeps them in.
#include "core/Json.h"

namespace veltra::NodeLinkList {

// Wire entries -> records: `componentId` and the parsed `data` text move into
// behavior.component. A `data` text that is not a JSON object fails the whole list
// (UserInterfaceError). A value that is not a list converts to an empty list.
json::array fromWire(const json::value& list);
// Records -> wire entries: `behavior` is dropped; componentId and the data (as JSON
// text, left out when absent) come from behavior.component.
json::array toWire(const json::value& list);

}  // namespace veltra::NodeLinkList
