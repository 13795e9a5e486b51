/*
 * Keeps the device settings as one JSON object seeded from defaults(), read and written by dotted
 * paths, and drives the screensaver from user input. Input caught by InteractionFilter goes
 * through refreshInteractionTimer; after the debounce, this hides the screensaver and arms
 * m_screenSaverTimer for screenSaverTime. setSetting publishes settings:set and emits
 * settingChanged per key, while setConfig, resetSettings and restore emit it with an empty key.
 * Fonts are kept as a family name plus a data URL and are registered only in a GUI application.
 */
#include "assets/settings/Settings.h"

#include "core/DeepMerge.h"
#include "core/events/EventBus.h"
#include "core/log/Log.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cmath>

namespace veltra {

namespace {

constexpr std::int64_t kInteractionDebounceMs = 500;
// 300,000 ms is five minutes of idle time before the screensaver shows.
constexpr std::int64_t kDefaultScreenSaverTimeMs = 300'000;

// Default per-type sound record, with no chosen ringtone or user sound. The duration goes through
// durationToJson, so forever is stored as "infinity".
json::object audioEntry(Duration duration) {
    return json::object{{"active", true}, {"volume", 1}, {"mute", false},
                        {"duration", durationToJson(duration)}, {"ringtone", nullptr}, {"base64", nullptr}};
}

// Built-in fallbacks per render id. soundFor uses them only when the saved record names no sound
// or holds no readable duration.
struct TypeSound {
    std::string_view renderId;
    std::string_view ringtone;
    Duration duration;
};
const TypeSound kTypeSounds[] = {
    {"DoorbellWidget", "ringtone:default", {0, false}},
    {"AlarmIntrusionWidget", "ringtone:alarm", {60'000, false}},
    {"SipContactsWidget", "ringtone:phone", Duration::forever()},
};

// Splits at every dot and keeps empty parts: "a.b" → [a, b], "a..b" → [a, "", b], "" → [""]. The
// result is never empty, so parts.back() in setSetting is always valid.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const auto dot = path.find('.', start);
        out.push_back(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return out;
}

// Non-string values, such as the null defaults of ringtone and base64, yield the fallback.
std::string textOr(const json::object& o, std::string_view key, std::string fallback = {}) {
    const auto* v = o.if_contains(key);
    return v && v->is_string() ? std::string(v->get_string()) : fallback;
}

}  // namespace

// A press, touch start, key press or wheel counts as interaction. The base filter's answer is
// returned, so the event still reaches its target.
class Settings::InteractionFilter : public QObject {
public:
    explicit InteractionFilter(Settings* s) : m_settings(s) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            m_settings->refreshInteractionTimer(false);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Settings* m_settings;
};

// The config starts as the defaults, so a known key has a value even before any restore.
Settings::Settings(EventBus* bus, QObject* parent)
    : QObject(parent), m_bus(bus), m_config(defaults()), m_position(DevicePosition::platform()) {}

Settings::~Settings() {
    // Only the application instance is un-watched here.
    if (m_filter && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(m_filter.get());
}

// In userAudioMap the alarm and SIP entries are stored as "infinity" and the doorbell as 0.
json::object Settings::defaults() {
    json::object audio;
    audio["DoorbellWidget"] = audioEntry({0, false});
    audio["AlarmIntrusionWidget"] = audioEntry(Duration::forever());
    audio["SipContactsWidget"] = audioEntry(Duration::forever());
    return json::object{
        {"userFontSize", 0},
        {"widgetFontSize", 0},
        {"textDirection", nullptr},
        {"userFontFamily", nullptr},
        {"userFontFamilyBase64", nullptr},
        {"userDoNotDisturb", false},
        {"userAudioMap", std::move(audio)},
        {"widgetAudioMap", json::object{}},
        {"sipSpeakerVolume", 1},
        {"sipDtmfList", json::array{}},
        {"hapticLevel", 0.5},
        {"immersiveMode", false},
        {"performanceMode", "high-performance"},
        {"showDemoBtn", true},
        {"showDemoOffline", false},
        {"restorePreviousUser", true},
        {"enableScreenSaver", false},
        {"screenSaverType", "empty"},
        {"screenSaverTime", kDefaultScreenSaverTimeMs},
        {"screenSaverImage", nullptr},
        {"screenSaverImageBase64", nullptr},
        {"screenSaverPosition", nullptr},
        {"sidebarPosition", "start"},
        {"showWidgetTimestamp", false},
        {"mapTransitionTime", 0.25},
        {"passwordMap", json::object{}},
        {"passwordDurationMap", json::object{}},
        {"permissionsIntroSeen", false},
        {"keepAdvancedSettings", false},
    };
}

// Walks one object level per part; a non-object value on the way leaves no level, so the next part
// returns null. For example, "userAudioMap.DoorbellWidget.volume" gives 1, while "hapticLevel.x"
// gives null because 0.5 is not an object.
json::value Settings::getSetting(std::string_view path) const {
    const json::value* at = nullptr;
    const json::object* level = &m_config;
    for (const auto& part : splitPath(path)) {
        if (!level) return nullptr;
        at = level->if_contains(part);
        if (!at) return nullptr;
        level = at->if_object();
    }
    return at ? *at : json::value(nullptr);
}

void Settings::setSetting(std::string_view path, const json::value& value) {
    // A missing path reads as null, so setting null on an absent key counts as no change and
    // creates nothing.
    const json::value old = getSetting(path);
    // Records and lists compare by their JSON text, so an equal copy is no change.
    if (json::serialize(old) == json::serialize(value)) return;
    json::object* level = &m_config;
    const auto parts = splitPath(path);
    // Every part but the last names a level. A missing or non-object level is replaced by an empty
    // object, so "hapticLevel.x" would overwrite 0.5 with an object.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        json::value& next = (*level)[parts[i]];
        if (!next.is_object()) next = json::object{};
        level = &next.get_object();
    }
    (*level)[parts.back()] = value;
    publish("settings:set", json::object{{"key", path}, {"value", value}, {"old", old}}, int(LogLvl::TRACE));
    Q_EMIT settingChanged(QString::fromUtf8(path.data(), qsizetype(path.size())));
    // Changing the idle time or the screensaver switch restarts the wait, so the new value applies
    // without waiting for input.
    if (path == "screenSaverTime" || path == "enableScreenSaver") refreshInteractionTimer(false);
}

// Merges rather than replaces: keys absent from config keep their current values. No settings:set
// is published.
void Settings::setConfig(const json::object& config) {
    m_config = deepMerge(m_config, config);
    // keepAdvancedSettings only turns the advanced view on; no method of this class turns it off.
    if (const auto* keep = m_config.if_contains("keepAdvancedSettings"); keep && keep->is_bool() && keep->get_bool())
        m_showAdvancedSettings = true;
    Q_EMIT settingChanged(QString());
}

void Settings::resetSettings() {
    m_config = defaults();
    Q_EMIT settingChanged(QString());
}

// Accepts both the toJSON form {"config": {...}} and a bare settings object. A "config" member
// that is not an object counts as invalid.
void Settings::restore(std::string_view savedText) {
    bool ok = false;
    const auto parsed = parseJsonOrNull(savedText, &ok);
    const json::object* record = ok && parsed.is_object() ? &parsed.get_object() : nullptr;
    if (record && record->contains("config")) {
        const auto& c = record->at("config");
        record = c.is_object() ? &c.get_object() : nullptr;
    }
    if (!record) {
        Log::warn("settings:restore:error", json::object{{"error", "Invalid saved settings"}, {"length", savedText.size()}});
        resetSettings();
        return;
    }
    // Starting from the defaults means keys missing from the saved text take default values rather
    // than the current ones.
    m_config = defaults();
    setConfig(*record);
}

void Settings::init() {
    Log::trace("init:Settings");
    // Starts the first idle wait, so the screensaver can show even if no input ever arrives.
    refreshInteractionTimer(false);
}

void Settings::watchInteractions(QObject* target) {
    // One filter is created on first use and shared by every watched target.
    if (!m_filter) m_filter = std::make_unique<InteractionFilter>(this);
    target->installEventFilter(m_filter.get());
}

void Settings::refreshInteractionTimer(bool show) {
    m_debounce.start(kInteractionDebounceMs, [this, show] { runInteractionRefresh(show); });
}

void Settings::runInteractionRefresh(bool show) {
    // Any pending show is cancelled first, so an older timer cannot undo this refresh.
    m_screenSaverTimer.stop();
    if (show) {
        setShowScreenSaver(true);
        return;
    }
    setShowScreenSaver(false);
    const auto time = durationFromJson(getSetting("screenSaverTime"));
    // Only screenSaverTime is read; "infinity" or an unreadable value leaves the screensaver
    // hidden with no timer. With the default 300000, it shows five minutes after this refresh
    // runs.
    if (!time || time->infinite) return;
    m_screenSaverTimer.start(time->ms, [this] {
        Log::trace("settings:timers:screensaver:show");
        setShowScreenSaver(true);
    });
}

void Settings::setShowScreenSaver(bool show) {
    if (m_showScreenSaver == show) return;
    m_showScreenSaver = show;
    Q_EMIT screenSaverChanged();
}

// Judged by extension alone, in any case: "Font.WOFF2" passes, "font.otf" does not.
bool Settings::isAcceptedFontName(const QString& fileName) {
    const QString lower = fileName.toLower();
    return lower.endsWith(QLatin1String(".ttf")) || lower.endsWith(QLatin1String(".woff")) ||
           lower.endsWith(QLatin1String(".woff2"));
}

bool Settings::changeFont(const QString& fileName, const QByteArray& content) {
    // Empty content clears the user font: both settings become null, the registered font is
    // removed in a GUI application, and listeners receive an empty family.
    if (content.isEmpty()) {
        setSetting("userFontFamily", nullptr);
        setSetting("userFontFamilyBase64", nullptr);
        Log::debug("settings:font:change:empty");
        if (m_fontId >= 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QFontDatabase::removeApplicationFont(m_fontId);
        m_fontId = -1;
        Q_EMIT fontFamilyChanged(QString());
        return true;
    }
    // A rejected name returns false before any setting changes.
    if (!isAcceptedFontName(fileName)) {
        Log::warn("settings:font:change:invalid", json::object{{"name", fileName.toStdString()}});
        return false;
    }
    // completeBaseName keeps inner dots: "My.Font.ttf" gives the family "My.Font".
    const QString family = QFileInfo(fileName).completeBaseName();
    // The name has already passed isAcceptedFontName, so the last branch can only mean .woff.
    const QString mime = fileName.toLower().endsWith(QLatin1String(".ttf")) ? QStringLiteral("font/ttf")
                         : fileName.toLower().endsWith(QLatin1String(".woff2")) ? QStringLiteral("font/woff2")
                                                                                  : QStringLiteral("font/woff");
    // The whole file is stored as a data URL, so applySavedFont can register it again from the
    // settings alone.
    const QByteArray dataUrl = "data:" + mime.toUtf8() + ";base64," + content.toBase64();
    setSetting("userFontFamily", json::string(family.toStdString()));
    setSetting("userFontFamilyBase64", json::string(std::string_view(dataUrl.constData(), std::size_t(dataUrl.size()))));
    Log::debug("settings:font:change", json::object{{"family", family.toStdString()}});
    // The font is registered as data: its name never becomes part of a style text.
    QString registered = family;
    // Without a GUI application, nothing is registered and the file's base name is emitted as the
    // family.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (m_fontId >= 0) QFontDatabase::removeApplicationFont(m_fontId);
        m_fontId = QFontDatabase::addApplicationFontFromData(content);
        const QStringList families = m_fontId >= 0 ? QFontDatabase::applicationFontFamilies(m_fontId) : QStringList();
        // An unreadable font is only logged: the settings keep the file, the method still returns
        // true, and the base name is emitted.
        if (families.isEmpty())
            Log::warn("settings:font:change:error", json::object{{"name", fileName.toStdString()}, {"error", "Unreadable font"}});
        else
            registered = families.front();
    }
    Q_EMIT fontFamilyChanged(registered);
    return true;
}

bool Settings::applySavedFont() {
    const json::value* family = m_config.if_contains("userFontFamily");
    const json::value* source = m_config.if_contains("userFontFamilyBase64");
    if (!family || !family->is_string() || !source || !source->is_string()) return false;
    const std::string_view url = asView(source->get_string());
    const std::size_t comma = url.find(";base64,");
    if (comma == std::string_view::npos) return false;
    // 8 is the length of ";base64,", so encoded starts at the first base64 character; the mime
    // type before it is ignored.
    const std::string_view encoded = url.substr(comma + 8);
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray(encoded.data(), qsizetype(encoded.size())),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Invalid base64 or an empty decode leaves the current font in place and emits nothing.
    if (!decoded || decoded.decoded.isEmpty()) {
        Log::warn("settings:font:change:error", json::object{{"name", family->get_string()}, {"error", "Invalid base64"}});
        return false;
    }
    QString registered = QString::fromUtf8(family->get_string().data(), qsizetype(family->get_string().size()));
    // Outside a GUI application, the saved family name is emitted unchanged and the call succeeds.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (m_fontId >= 0) QFontDatabase::removeApplicationFont(m_fontId);
        m_fontId = QFontDatabase::addApplicationFontFromData(decoded.decoded);
        const QStringList families = m_fontId >= 0 ? QFontDatabase::applicationFontFamilies(m_fontId) : QStringList();
        // Unlike changeFont, a font the database cannot read makes this return false without
        // emitting.
        if (families.isEmpty()) {
            Log::warn("settings:font:change:error", json::object{{"name", family->get_string()}, {"error", "Unreadable font"}});
            return false;
        }
        registered = families.front();
    }
    Q_EMIT fontFamilyChanged(registered);
    return true;
}

// Starts from the type's record in userAudioMap and overlays the widget's record from
// widgetAudioMap when that record is active. With the defaults, AlarmIntrusionWidget gives
// ringtone:alarm at volume 1, unmuted, with an infinite duration.
SoundChoice Settings::soundFor(std::string_view renderId, std::string_view widgetKey, double defaultVolume) const {
    SoundChoice choice;
    choice.volume = defaultVolume;
    json::object entry;
    if (const auto* audio = m_config.if_contains("userAudioMap"); audio && audio->is_object())
        if (const auto* e = audio->get_object().if_contains(renderId); e && e->is_object()) entry = e->get_object();
    if (const auto* widgets = m_config.if_contains("widgetAudioMap"); widgets && widgets->is_object() && !widgetKey.empty())
        if (const auto* w = widgets->get_object().if_contains(widgetKey); w && w->is_object()) {
            const auto* active = w->get_object().if_contains("active");
            if (active && active->is_bool() && active->get_bool()) {
                // The widget record overrides every member except active, which keeps the type's
                // value (true when absent). A widget therefore cannot switch on a sound its type
                // switched off.
                const json::value typeActive = entry.contains("active") ? entry["active"] : json::value(true);
                for (const auto& m : w->get_object()) entry[m.key()] = m.value();
                entry["active"] = typeActive;
            }
        }
    const TypeSound* type = nullptr;
    for (const auto& t : kTypeSounds)
        if (t.renderId == renderId) type = &t;
    const std::string base64 = textOr(entry, "base64");
    const std::string ringtone = textOr(entry, "ringtone");
    // The order is user sound, chosen ringtone, type ringtone, then ringtone:default. Empty
    // strings count as absent, so base64 "" falls through to the ringtone.
    choice.source = !base64.empty() ? base64 : !ringtone.empty() ? ringtone : type ? std::string(type->ringtone) : "ringtone:default";
    if (const auto* v = entry.if_contains("volume"); v && v->is_number()) choice.volume = v->to_number<double>();
    if (const auto* m = entry.if_contains("mute"); m && m->is_bool()) choice.mute = m->get_bool();
    const auto* d = entry.if_contains("duration");
    // The type's duration applies only when the merged record has none that reads. An unknown
    // render id keeps the zero duration.
    if (auto parsed = d ? durationFromJson(*d) : std::nullopt)
        choice.duration = *parsed;
    else if (type)
        choice.duration = type->duration;
    const auto* dnd = m_config.if_contains("userDoNotDisturb");
    // Do-not-disturb is reported as silent; volume and mute stay as saved.
    choice.silent = dnd && dnd->is_bool() && dnd->get_bool();
    return choice;
}

void Settings::setDevicePosition(std::unique_ptr<DevicePosition> position) { m_position = std::move(position); }

PCancelable<json::value> Settings::locateDevice() {
    // Requires m_position to be set; the constructor installs the platform one.
    return m_position->request()
        .then([this](const json::object& found) -> json::value {
            // Rounds to one decimal, e.g. 48.8566 → 48.9 and −0.1276 → −0.1; a missing or
            // non-number coordinate becomes 0.
            auto round1 = [](const json::value* v) { return v && v->is_number() ? std::round(v->to_number<double>() * 10) / 10 : 0.0; };
            json::object stored{{"latitude", round1(found.if_contains("latitude"))},
                                {"longitude", round1(found.if_contains("longitude"))}};
            Log::trace("settings:screensaver:position", stored);
            // Goes through setSetting, so an unchanged position publishes nothing.
            setSetting("screenSaverPosition", stored);
            return stored;
        })
        .catchError([this](std::exception_ptr e) -> json::value {
            Log::trace("settings:screensaver:position:unavailable", json::object{{"error", errorMessage(e)}});
            // Failure resolves rather than rejects, with the stored position, which is null until
            // one is found.
            return getSetting("screenSaverPosition");
        });
}

// Without an event bus, the topic goes straight to the log at the same level.
void Settings::publish(std::string_view topic, json::value data, int level) {
    if (m_bus) {
        PublishOptions options;
        options.logLevel = static_cast<LogLvl>(level);
        m_bus->publish(topic, data, options);
    } else {
        Log::publishLog(static_cast<LogLvl>(level), topic, data);
    }
}

}  // namespace veltra
