/*
 * Reads and writes per-widget choices in the user's storage record. Each setter copies the whole
 * object stored under its key (or starts an empty one), edits the copy and writes the complete
 * object back with one writeStorage call. Labels live under kWidgetLabels as either a plain string
 * or an object keyed by locale. Backgrounds live under kBackgrounds, keyed by widgetBackgroundId.
 * The start page is a single string under kDefaultGrid. Entries of the wrong JSON kind read as
 * absent instead of failing.
 */
#include "widgets/framework/WidgetPreferences.h"

#include "model/tree/UserInterface.h"

#include <QColor>

namespace veltra {
namespace {

using namespace storage_keys;

// Null when the key is missing or holds something other than an object, so every caller treats a
// malformed record as an empty one.
const json::object* record(const UserInterface& ui, std::string_view key) {
    const json::value* v = ui.userStorage().if_contains(key);
    return v && v->is_object() ? &v->get_object() : nullptr;
}

// Returns an empty string for null, missing or non-string values, so callers cannot tell an absent
// text from an empty one.
std::string text(const json::value* v) { return v && v->is_string() ? std::string(asView(v->get_string())) : std::string(); }

// Keeps what comes before the first '-' or '_': "de-CH" and "de_AT" both give "de". A locale
// without a separator comes back whole, because npos keeps the full substring.
std::string languageOf(std::string_view locale) { return std::string(locale.substr(0, locale.find_first_of("-_"))); }

}  // namespace

// A plain-string entry wins for any language. After that comes the exact locale key, then the
// first key of the same language. For example, widget language "en-GB" with only "en-US" stored
// returns the "en-US" text. Empty texts are skipped at each step.
std::string ownWidgetLabel(const UserInterface& ui, std::string_view nodeId) {
    const json::object* labels = record(ui, kWidgetLabels);
    const json::value* own = labels ? labels->if_contains(nodeId) : nullptr;
    if (!own) return {};
    if (own->is_string()) return text(own);
    if (!own->is_object()) return {};
    const json::object& perLocale = own->get_object();
    const std::string& locale = ui.widgetLanguage();
    if (std::string exact = text(perLocale.if_contains(locale)); !exact.empty()) return exact;
    for (const auto& [key, value] : perLocale)
        if (languageOf(key) == languageOf(locale) && !text(&value).empty()) return text(&value);
    return {};
}

void setOwnWidgetLabel(UserInterface& ui, const std::string& nodeId, const std::string& label) {
    const json::object* current = record(ui, kWidgetLabels);
    json::object labels = current ? *current : json::object{};
    const std::string& locale = ui.widgetLanguage();
    if (locale.empty()) {
        // No widget language yet: the label counts for every language.
        if (label.empty())
            labels.erase(nodeId);
        else
            labels[nodeId] = label;
    } else {
        // An existing plain-string label is not copied into perLocale, so setting a label in a
        // language drops the all-language text.
        json::object perLocale;
        if (const json::value* own = labels.if_contains(nodeId); own && own->is_object()) perLocale = own->get_object();
        // Other spellings of the same language would win over nothing: one entry per language.
        for (auto it = perLocale.begin(); it != perLocale.end();)
            it = languageOf(it->key()) == languageOf(locale) ? perLocale.erase(it) : std::next(it);
        if (!label.empty()) perLocale[locale] = label;
        // A record left with no locale entries removes the node completely, so ownWidgetLabel
        // returns empty for it again.
        if (perLocale.empty())
            labels.erase(nodeId);
        else
            labels[nodeId] = std::move(perLocale);
    }
    ui.writeStorage(std::string(kWidgetLabels), std::move(labels));
}

std::string widgetBackgroundId(std::string_view nodeId) { return "widget-" + std::string(nodeId); }

// Only strings that QColor accepts as colour names are returned; anything else stored reads as no
// colour.
std::string widgetBackgroundColor(const UserInterface& ui, std::string_view nodeId) {
    const json::object* backgrounds = record(ui, kBackgrounds);
    const json::value* entry = backgrounds ? backgrounds->if_contains(widgetBackgroundId(nodeId)) : nullptr;
    if (!entry || !entry->is_object()) return {};
    const std::string color = text(entry->get_object().if_contains("color"));
    return QColor::isValidColorName(QString::fromStdString(color)) ? color : std::string();
}

void setWidgetBackgroundColor(UserInterface& ui, const std::string& nodeId, const std::string& color) {
    const json::object* current = record(ui, kBackgrounds);
    json::object backgrounds = current ? *current : json::object{};
    const std::string id = widgetBackgroundId(nodeId);
    json::object entry;
    // Starts from the existing entry so its other members, such as "checksum" and "showPreview",
    // survive a colour change.
    if (const json::value* e = backgrounds.if_contains(id); e && e->is_object()) entry = e->get_object();
    // parsed.name() normalises the colour, so "red" is stored as "#ff0000". An empty or unparsable
    // colour is stored as JSON null instead.
    const QColor parsed(QString::fromStdString(color));
    if (parsed.isValid())
        entry["color"] = parsed.name().toStdString();
    else
        entry["color"] = nullptr;
    // An entry without picture, colour or preview is empty and goes.
    const bool hasPicture = !text(entry.if_contains("checksum")).empty();
    const json::value* preview = entry.if_contains("showPreview");
    if (!parsed.isValid() && !hasPicture && !(preview && preview->is_bool() && preview->get_bool()))
        backgrounds.erase(id);
    else
        backgrounds[id] = std::move(entry);
    ui.writeStorage(std::string(kBackgrounds), std::move(backgrounds));
}

bool isUserDefaultGrid(const UserInterface& ui, std::string_view nodeId) {
    // An empty id never matches, so the empty string that a cleared choice leaves behind is never
    // reported as a start page.
    return !nodeId.empty() && text(ui.userStorage().if_contains(kDefaultGrid)) == nodeId;
}

void toggleUserDefaultGrid(UserInterface& ui, const std::string& nodeId) {
    // Clearing writes an empty string under kDefaultGrid rather than removing the key.
    ui.writeStorage(std::string(kDefaultGrid), json::value(isUserDefaultGrid(ui, nodeId) ? std::string() : nodeId));
}

}  // namespace veltra
