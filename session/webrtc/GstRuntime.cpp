#include "session/webrtc/GstRuntime.h"

#include "core/log/Log.h"

#include <gst/gst.h>

namespace veltra {

bool ensureGstWebrtc(QString* error) {
    static int state = -1;  // unknown, 0 unavailable, 1 ready
    static QString reason;
    if (state < 0) {
        GError* e = nullptr;
        if (!gst_init_check(nullptr, nullptr, &e)) {
            reason = QStringLiteral("GStreamer: ") + QString::fromUtf8(e && e->message ? e->message : "cannot initialise");
            g_clear_error(&e);
            state = 0;
        } else if (GstElementFactory* factory = gst_element_factory_find("webrtcbin")) {
            gst_object_unref(factory);
            state = 1;
        } else {
            reason = QStringLiteral("GStreamer: webrtcbin is missing");
            state = 0;
        }
        if (state == 0) Log::error("webrtc:gst:unavailable", json::object{{"error", reason.toStdString()}});
    }
    if (error && state == 0) *error = reason;
    return state == 1;
}

bool platformRefusesLocalIceUrls() {
    static const bool refuses = [] {
        if (!ensureGstWebrtc()) return true;
        GstElement* webrtc = gst_element_factory_make("webrtcbin", nullptr);
        if (!webrtc) return true;
        gst_object_ref_sink(webrtc);
        g_object_set(webrtc, "stun-server", "stun://probe.local:3478", nullptr);
        gchar* kept = nullptr;
        g_object_get(webrtc, "stun-server", &kept, nullptr);
        const bool stunKept = kept && g_strrstr(kept, "probe.local");
        g_free(kept);
        gboolean turnKept = FALSE;
        g_signal_emit_by_name(webrtc, "add-turn-server", "turn://probe:probe@probe.local:3478?transport=udp", &turnKept);
        gst_object_unref(webrtc);
        const bool result = !stunKept || !turnKept;
        Log::debug("webrtc:ice:local:probe", json::object{{"refused", result}});
        return result;
    }();
    return refuses;
}

}  // namespace veltra
