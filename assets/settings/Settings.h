#pragma once
// The user's choices on this device (saved as appSettings.json): sizes, font, sounds,
// screensaver, automatic login. Changes go through setSetting, which publishes only
// real changes.
#include "assets/settings/DevicePosition.h"
#include "assets/settings/Durations.h"
#include "core/Clock.h"
#include "core/Json.h"
#include "core/PCancelable.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace veltra {

class EventBus;

// What a sounding widget plays: a user sound (data URL) or a ringtone key.
struct SoundChoice {
    std::string source;  // "ringtone:…" or a data URL
    double volume = 1;
    Duration duration;
    bool mute = false;
    bool silent = false;  // do-not-disturb
};

class Settings : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showScreenSaver READ showScreenSaver NOTIFY screenSaverChanged)

public:
    explicit Settings(EventBus* bus = nullptr, QObject* parent = nullptr);
    ~Settings() override;

    static json::object defaults();

    const json::object& config() const { return m_config; }
    // The value at a "."-separated path, or null when a level is missing.
    json::value getSetting(std::string_view path) const;
    void setSetting(std::string_view path, const json::value& value);
    void setConfig(const json::object& config);
    void resetSettings();
    json::object toJSON() const { return json::object{{"config", m_config}}; }
    // Applies a saved settings text; a corrupt one falls back to the defaults with a log line.
    void restore(std::string_view savedText);

    void init();
    // Debounced by 500 ms; show=false hides the screensaver and restarts the idle wait.
    void refreshInteractionTimer(bool show = false);
    bool showScreenSaver() const { return m_showScreenSaver; }
    bool showAdvancedSettings() const { return m_showAdvancedSettings; }
    // Watches the application's input events (click, touch, key, wheel) as interactions.
    void watchInteractions(QObject* target);

    // A user font file: .ttf, .woff or .woff2 (any case). Returns whether it was taken; an
    // empty file clears the user font.
    bool changeFont(const QString& fileName, const QByteArray& content);
    static bool isAcceptedFontName(const QString& fileName);
    // Registers the saved user font again (after a restore); false when there is none or
    // it cannot be read (then the default font stays).
    bool applySavedFont();

    SoundChoice soundFor(std::string_view renderId, std::string_view widgetKey, double defaultVolume = 0.5) const;

    void setDevicePosition(std::unique_ptr<DevicePosition> position);
    // Stores a found position rounded to one decimal; keeps the stored one on failure.
    PCancelable<json::value> locateDevice();

Q_SIGNALS:
    void screenSaverChanged();
    void settingChanged(const QString& key);
    // A user font was registered (family name as the font database knows it) or cleared ("").
    void fontFamilyChanged(const QString& family);

private:
    class InteractionFilter;
    void publish(std::string_view topic, json::value data, int level);
    void setShowScreenSaver(bool show);
    void runInteractionRefresh(bool show);

    EventBus* m_bus;
    json::object m_config;
    bool m_showScreenSaver = false;
    bool m_showAdvancedSettings = false;
    Timer m_debounce;
    Timer m_screenSaverTimer;
    std::unique_ptr<DevicePosition> m_position;
    std::unique_ptr<InteractionFilter> m_filter;
    int m_fontId = -1;
};

}  // namespace veltra
