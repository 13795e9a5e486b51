#pragma once
// Filling one node from its document record: the node defaults, the widget type's
// defaults and the style members given as JSON text.
#include "core/Json.h"
#include "model/ui/Record.h"
#include "model/ui/WidgetTypes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace veltra {

namespace NodeDefaults {
const json::object& status();
const json::object& widgetConfig();
const json::object& detailConfig();
const json::object& config();
const json::object& size();
const json::object& gridConfig();
}  // namespace NodeDefaults

struct NodeRecords {
    std::string id;
    std::string type;      // "Widget" unless the record says otherwise
    json::value parentId;  // string or null
    json::value origin;    // string or null
    // Immutable; equal records are shared when an interner is given.
    SharedRecord status;
    SharedRecord widgetConfig;
    SharedRecord detailConfig;
    SharedRecord config;
    SharedRecord size;
    SharedRecord gridConfig;
    SharedRecord data;  // client-only view state, shared by every node of the widget type
    std::optional<std::int64_t> authoredColumns;
    const WidgetTypeInfo* widgetType = nullptr;  // nullptr: render id outside the registry
};

// Applies the defaults in the order the document format fixes: id (a new ULID when
// absent), kind, parent, origin, then status, widgetConfig, detailConfig, size and
// gridConfig over their defaults; config with the type defaults only when the record
// has a config member; then the view state. A style member whose text is not JSON is
// logged and leaves its whole record at the defaults. With an interner, records equal to
// one already made (the same layout, the defaults) are shared instead of copied.
// id, when given, replaces the record's own (a document record is keyed by its id).
NodeRecords fillNodeRecords(const json::object& record, RecordInterner* interner = nullptr, std::string_view id = {});

// A column setting: "auto" stays "auto", a number or numeric text becomes a number,
// anything else is null.
json::value readColumnSetting(const json::value& v);

}  // namespace veltra
