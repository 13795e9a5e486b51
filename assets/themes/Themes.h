#pragma once
// The theme layer: a stack of built-in themes (product themes, the user's custom theme,
// the device theme named by the interface document) deep-merged into one configuration.
#include "core/Json.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltra {

class EventBus;

struct Theme {
    std::string id;
    json::object data;   // configuration: tokens, defaults, flags
    json::object value;  // per-view style overrides
};

class Themes : public QObject {
    Q_OBJECT

public:
    explicit Themes(EventBus* bus = nullptr, QObject* parent = nullptr);

    std::vector<std::string> themeStack() const;
    // Recomputed only when the stack or a theme changes; the reference stays valid until then.
    const json::object& activeConfig() const { return m_activeConfig; }
    const json::object& activeTheme() const { return m_activeTheme; }
    const std::string& activeGlobalStyle() const { return m_activeGlobalStyle; }
    std::string shade() const;
    void setShade(std::optional<std::string> shade);

    void setConfig(const json::object& config);
    json::object config() const;
    json::object toJSON() const { return json::object{{"config", config()}}; }
    // Applies a saved configuration text; a corrupt one falls back to the defaults.
    void restore(std::string_view savedText);

    void addTheme(Theme theme);
    bool hasTheme(std::string_view id) const { return m_themes.count(std::string(id)) > 0; }
    void setActiveCustomTheme(std::optional<std::string> id);
    const std::optional<std::string>& activeCustomTheme() const { return m_activeCustomTheme; }
    void setDeviceType(std::optional<std::string> deviceType);

    // Value of a ":root" token ("--orn-color-primary" or "color-primary"), or "".
    std::string getActiveThemeColor(std::string_view token) const;
    static std::string getDefaultColor() { return "192, 13, 13"; }
    // The font family token follows a user font until it is cleared.
    void setFontFamily(std::optional<std::string> family);

Q_SIGNALS:
    void changed();

private:
    void recompute();

    EventBus* m_bus;
    std::map<std::string, Theme, std::less<>> m_themes;
    std::vector<std::string> m_productThemes{"default", "veltra"};
    std::optional<std::string> m_activeCustomTheme;
    std::optional<std::string> m_shade;
    std::optional<std::string> m_deviceType;
    std::optional<std::string> m_fontFamily;
    json::object m_activeConfig;
    json::object m_activeTheme;
    std::string m_activeGlobalStyle;
};

// The built-in themes in their packaged order.
std::vector<Theme> builtInThemes();

}  // namespace veltra
