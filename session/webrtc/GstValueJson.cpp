#include "session/webrtc/GstValueJson.h"

#include <gst/gst.h>

namespace veltra {

namespace {

json::value toJson(const GValue* value) {
    const GType type = G_VALUE_TYPE(value);
    if (type == G_TYPE_STRING) {
        const char* s = g_value_get_string(value);
        return s ? json::value(s) : json::value(nullptr);
    }
    if (type == G_TYPE_BOOLEAN) return bool(g_value_get_boolean(value));
    if (type == G_TYPE_INT) return std::int64_t(g_value_get_int(value));
    if (type == G_TYPE_UINT) return std::uint64_t(g_value_get_uint(value));
    if (type == G_TYPE_INT64) return std::int64_t(g_value_get_int64(value));
    if (type == G_TYPE_UINT64) return std::uint64_t(g_value_get_uint64(value));
    if (type == G_TYPE_LONG) return std::int64_t(g_value_get_long(value));
    if (type == G_TYPE_ULONG) return std::uint64_t(g_value_get_ulong(value));
    if (type == G_TYPE_DOUBLE) return g_value_get_double(value);
    if (type == G_TYPE_FLOAT) return double(g_value_get_float(value));
    if (type == GST_TYPE_STRUCTURE) {
        const GstStructure* s = gst_value_get_structure(value);
        return s ? json::value(gstStructureToJson(s)) : json::value(nullptr);
    }
    if (G_TYPE_IS_ENUM(type)) {
        GEnumClass* klass = static_cast<GEnumClass*>(g_type_class_ref(type));
        const GEnumValue* e = g_enum_get_value(klass, g_value_get_enum(value));
        json::value result = e ? json::value(e->value_nick) : json::value(std::int64_t(g_value_get_enum(value)));
        g_type_class_unref(klass);
        return result;
    }
    gchar* text = gst_value_serialize(value);
    json::value result = text ? json::value(text) : json::value(nullptr);
    g_free(text);
    return result;
}

}  // namespace

json::object gstStructureToJson(const GstStructure* structure) {
    json::object out;
    if (!structure) return out;
    const int n = gst_structure_n_fields(structure);
    for (int i = 0; i < n; ++i) {
        const char* name = gst_structure_nth_field_name(structure, guint(i));
        out[name] = toJson(gst_structure_get_value(structure, name));
    }
    return out;
}

}  // namespace veltra
