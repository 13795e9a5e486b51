// The account's server storage mirror in its saved form (the user node file's
// storage.config), so a restarted program shows favourites, labels, styles and
// backgrounds before the server answers.
#include "core/Config.h"
#include "core/log/Log.h"
#include "services/data/UserStorage.h"

namespace veltra {

namespace {

// Saved member → server storage name.
const std::vector<std::pair<const char*, const char*>>& mirroredNames() {
    // Read by both mirror and restoreMirror, so this one table fixes each saved member's server
    // name in both directions; some names differ, e.g. widgetStyles is saved from gridStyles.
    // Built once, on first use.
    static const std::vector<std::pair<const char*, const char*>> names{
        {"widgetStyles", "gridStyles"},
        {"widgetLabels", "widgetLabels"},
        {"widgetButtonBinds", "widgetButtonBinds"},
        {"widgetDoNotDisturbTimes", "widgetDoNotDisturbTimes"},
        {"widgetFooterButtons", "widgetFooterButtons"},
        {"widgetDefaultGridId", "widgetDefaultGrid"},
        {"widgetSonosTimeMode", "widgetSonosTimeMode"},
        {"gridScenariosPositions", "userGridScenarioPositions"},
        {"gridScenariosColumns", "userGridScenarioColumns"},
    };
    return names;
}

std::int64_t backgroundByteLimit() {
    // Converts the configured megabytes to bytes before the cast: 2 gives 2 × 1024 × 1024 =
    // 2097152.
    return std::int64_t(CONFIG.number("maxWidgetBackgroundSizeMB") * 1024 * 1024);
}

}  // namespace

json::object UserStorage::mirror() const {
    json::object config;
    json::object backgrounds;
    for (const auto& [id, b] : m_backgrounds) {
        json::object entry{{"color", b.color}, {"showPreview", b.showPreview}};
        // A picture over the size limit is not kept locally: the next login fetches it.
        if (!b.checksum.empty() && !b.bytes.isEmpty() && b.bytes.size() <= backgroundByteLimit()) {
            entry["checksum"] = b.checksum;
            entry["data"] = b.dataUrl.toStdString();
        }
        backgrounds[id] = std::move(entry);
    }
    config["backgrounds"] = std::move(backgrounds);
    // Each mirrored value is saved under its member name, whatever its current content.
    for (const auto& [member, name] : mirroredNames()) config[member] = value(name);
    // These members are given fixed values on every save, whatever the storage holds now.
    config["backgroundGridId"] = "backgroundRoot";
    config["backgroundLoading"] = nullptr;
    config["backgroundDeleting"] = nullptr;
    config["editingPhysicalButtons"] = false;
    return config;
}

void UserStorage::restoreMirror(const json::object& config) {
    for (const auto& [member, name] : mirroredNames()) {
        const Entry* e = entry(name);
        const json::value* v = config.if_contains(member);
        if (!e || !v) continue;
        // A saved value is used only when the storage knows the name and its JSON type fits the
        // entry's kind; an entry of any other kind never takes a saved value.
        const bool fits = (e->kind == Kind::List && v->is_array()) || (e->kind == Kind::Record && v->is_object()) ||
                          (e->kind == Kind::Text && v->is_string());
        if (fits) m_values[name] = *v;
    }
    const json::value* saved = config.if_contains("backgrounds");
    // Without a saved backgrounds object the current backgrounds stay and no signal is sent.
    if (!saved || !saved->is_object()) return;
    // Otherwise every current background is replaced, including ones the saved text lacks.
    m_backgrounds.clear();
    for (const auto& [id, item] : saved->get_object()) {
        if (!item.is_object()) continue;
        const json::object& o = item.get_object();
        Background b;
        b.gridId = std::string(id);
        b.color = o.contains("color") ? o.at("color") : json::value(nullptr);
        b.showPreview = o.contains("showPreview") && o.at("showPreview").is_bool() && o.at("showPreview").get_bool();
        const json::value* data = o.if_contains("data");
        const json::value* sum = o.if_contains("checksum");
        if (data && data->is_string() && sum && sum->is_string()) {
            const QString url = QString::fromUtf8(data->get_string().data(), qsizetype(data->get_string().size()));
            // The picture is the text after the first comma of the data URL, decoded from Base64;
            // with no comma there are no bytes, so the picture is dropped.
            const qsizetype comma = url.indexOf(QLatin1Char(','));
            const QByteArray bytes = comma < 0 ? QByteArray() : QByteArray::fromBase64(url.mid(comma + 1).toLatin1());
            // A picture that does not match its checksum is dropped and fetched again.
            if (!bytes.isEmpty() && sha256Hex(bytes) == asView(sum->get_string())) {
                b.bytes = bytes;
                b.dataUrl = url;
                // The checksum kept is the one recomputed from the bytes.
                b.checksum = sha256Hex(bytes);
            } else {
                Log::warn("user:storage:backgrounds:restore:invalid", json::object{{"id", std::string(id)}});
            }
        }
        // A background keeps its colour and preview flag even when its picture was dropped.
        m_backgrounds[b.gridId] = std::move(b);
    }
    // Emitted once, after all backgrounds are replaced.
    Q_EMIT backgroundsChanged();
}

}  // namespace veltra
