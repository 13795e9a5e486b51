/*
 * Keeps the theme registry and turns it into one active configuration. Built-in themes are loaded
 * once at construction, and addTheme can add or replace one by id. themeStack picks the ids in
 * use, in order: product themes, then the custom theme, then the device type. recompute
 * deep-merges their data and value objects, joins their global styles and injects the user font.
 * Every setter that changes the stack, shade or font ends in recompute, which emits changed().
 */
#include "assets/themes/Themes.h"

#include "core/DeepMerge.h"
#include "core/events/EventBus.h"
#include "core/log/Log.h"

#include <QFile>

#include <algorithm>

namespace veltra {

namespace {

// An empty string counts the same as a missing key or a non-string value: all give nullopt.
std::optional<std::string> optionalText(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    if (!v || !v->is_string() || v->get_string().empty()) return std::nullopt;
    return std::string(v->get_string());
}

}  // namespace

// A failed open is logged and gives an empty list. Text that is not a JSON array gives an empty
// list without a log. Entries with no id, or an empty one, are dropped.
std::vector<Theme> builtInThemes() {
    std::vector<Theme> out;
    QFile file(QStringLiteral(":/Veltra/themes/builtin-themes.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        Log::error("themes:builtin:error", "missing built-in themes");
        return out;
    }
    const QByteArray text = file.readAll();
    const auto parsed = parseJsonOrNull(std::string_view(text.constData(), std::size_t(text.size())));
    if (!parsed.is_array()) return out;
    for (const auto& t : parsed.get_array()) {
        if (!t.is_object()) continue;
        const auto& o = t.get_object();
        Theme theme;
        theme.id = optionalText(o, "id").value_or("");
        if (const auto* d = o.if_contains("data"); d && d->is_object()) theme.data = d->get_object();
        if (const auto* v = o.if_contains("value"); v && v->is_object()) theme.value = v->get_object();
        if (!theme.id.empty()) out.push_back(std::move(theme));
    }
    return out;
}

Themes::Themes(EventBus* bus, QObject* parent) : QObject(parent), m_bus(bus) {
    // emplace keeps the first entry when two built-in themes share an id.
    for (auto& t : builtInThemes()) m_themes.emplace(t.id, std::move(t));
    recompute();
    Log::trace("init:Themes");
}

std::vector<std::string> Themes::themeStack() const {
    std::vector<std::string> stack;
    auto push = [&](const std::optional<std::string>& id) {
        // Only known ids go on the stack, each at most once. A custom theme id that is also a
        // product theme keeps its earlier place.
        if (id && m_themes.count(*id) && std::find(stack.begin(), stack.end(), *id) == stack.end()) stack.push_back(*id);
    };
    for (const auto& id : m_productThemes) push(id);
    push(m_activeCustomTheme);
    push(m_deviceType);
    return stack;
}

// Later stack entries win in the deep merge, so the device theme overrides the custom theme, which
// overrides the product themes.
void Themes::recompute() {
    json::value config = json::object{};
    json::value value = json::object{};
    std::string style;
    for (const auto& id : themeStack()) {
        // find cannot miss here, because themeStack only lists ids present in m_themes.
        const Theme& t = m_themes.find(id)->second;
        mergeInto(config, json::value(t.data));
        mergeInto(value, json::value(t.value));
        if (const auto* g = t.data.if_contains("globalStyle"); g && g->is_string() && !g->get_string().empty()) {
            if (!style.empty()) style += '\n';
            style += "/** " + id + " */\n" + std::string(g->get_string());
        }
    }
    // The user font is applied after the merge, so it beats every theme's "--orn-font-family"; a
    // non-object ":root" is replaced by an empty object first.
    if (m_fontFamily) {
        auto& root = config.get_object()[":root"];
        if (!root.is_object()) root = json::object{};
        root.get_object()["--orn-font-family"] = *m_fontFamily;
    }
    // Replaced, never changed in place, so observers may compare by identity.
    m_activeConfig = std::move(config.get_object());
    m_activeTheme = std::move(value.get_object());
    m_activeGlobalStyle = std::move(style);
    // Emitted on every recompute, even when the merged result is the same as before.
    Q_EMIT changed();
}

std::string Themes::shade() const {
    // Precedence: an explicit non-empty shade, then the merged config's "appShade", then
    // "default".
    if (m_shade && !m_shade->empty()) return *m_shade;
    if (auto s = optionalText(m_activeConfig, "appShade")) return *s;
    return "default";
}

void Themes::setShade(std::optional<std::string> shade) {
    // nullopt becomes JSON null, which setConfig treats as clearing the shade.
    json::object change{{"shade", shade ? json::value(*shade) : json::value(nullptr)}};
    setConfig(change);
}

void Themes::setActiveCustomTheme(std::optional<std::string> id) {
    json::object change{{"activeCustomTheme", id && !id->empty() ? json::value(*id) : json::value(nullptr)}};
    setConfig(change);
}

// The change is published before it is applied. Only keys present in the object are touched: a
// non-string value such as null clears the field, and so does an empty string through
// optionalText.
void Themes::setConfig(const json::object& config) {
    if (m_bus) {
        PublishOptions options;
        options.logLevel = LogLvl::DEBUG;
        m_bus->publish("theme:config:update", config, options);
    } else {
        Log::debug("theme:config:update", config);
    }
    if (const auto* s = config.if_contains("shade")) m_shade = s->is_string() ? optionalText(config, "shade") : std::nullopt;
    if (const auto* c = config.if_contains("activeCustomTheme"))
        m_activeCustomTheme = c->is_string() ? optionalText(config, "activeCustomTheme") : std::nullopt;
    recompute();
}

json::object Themes::config() const {
    return json::object{{"shade", m_shade ? json::value(*m_shade) : json::value(nullptr)},
                        {"activeCustomTheme", m_activeCustomTheme ? json::value(*m_activeCustomTheme) : json::value(nullptr)}};
}

// Accepts either {"config": {...}} or the bare inner object; a "config" value that is not an
// object counts as corrupt.
void Themes::restore(std::string_view savedText) {
    bool ok = false;
    const auto parsed = parseJsonOrNull(savedText, &ok);
    const json::object* record = ok && parsed.is_object() ? &parsed.get_object() : nullptr;
    if (record && record->contains("config")) {
        const auto& c = record->at("config");
        record = c.is_object() ? &c.get_object() : nullptr;
    }
    if (!record) {
        Log::warn("themes:restore:error", json::object{{"error", "Invalid saved theme configuration"}});
        m_shade.reset();
        m_activeCustomTheme.reset();
        recompute();
        return;
    }
    // Keys missing from a valid record also reset their field to nullopt.
    m_shade = optionalText(*record, "shade");
    m_activeCustomTheme = optionalText(*record, "activeCustomTheme");
    recompute();
}

void Themes::addTheme(Theme theme) {
    std::string id = theme.id;
    // A theme with an existing id replaces it; recompute runs and emits even when the id is not on
    // the stack.
    m_themes[id] = std::move(theme);
    recompute();
}

void Themes::setDeviceType(std::optional<std::string> deviceType) {
    // An unchanged device type returns early, with no recompute and no signal.
    if (m_deviceType == deviceType) return;
    m_deviceType = std::move(deviceType);
    recompute();
}

void Themes::setFontFamily(std::optional<std::string> family) {
    // An empty family is treated as clearing the user font, so "" and nullopt compare equal below.
    if (family && family->empty()) family.reset();
    if (m_fontFamily == family) return;
    m_fontFamily = std::move(family);
    recompute();
}

std::string Themes::getActiveThemeColor(std::string_view token) const {
    const auto* root = m_activeConfig.if_contains(":root");
    if (!root || !root->is_object()) return {};
    // A bare token gets the "--orn-" prefix: "color-primary" looks up "--orn-color-primary"; a
    // missing or non-string value gives "".
    std::string name = token.starts_with("--") ? std::string(token) : "--orn-" + std::string(token);
    const auto* v = root->get_object().if_contains(name);
    return v && v->is_string() ? std::string(v->get_string()) : std::string();
}

}  // namespace veltra
