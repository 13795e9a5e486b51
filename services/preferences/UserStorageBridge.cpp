/*
 * Wires one account's interface to its UserStorage in both directions. The constructor gives the
 * interface a save callback and listens to the storage's change signals. Storage changes are
 * written into the interface's storage record one member at a time, and interface saves reach the
 * storage through save. The kNames table maps record members to storage names, while the
 * backgrounds member is handled apart from it. m_writing stops a storage change raised during save
 * from being copied straight back.
 */
#include "services/preferences/UserStorageBridge.h"

#include "model/tree/UserInterface.h"
#include "services/data/UserStorage.h"

#include <utility>

namespace veltra {
namespace {

// Member of the interface's storage record -> name in the server storage.
constexpr std::pair<std::string_view, std::string_view> kNames[] = {
    {"widgetLabels", "widgetLabels"},
    {"userFavorites", "userFavorites"},
    {"widgetDefaultGridId", "widgetDefaultGrid"},
    {"sharedHsvPalette", "userHsvPalette"},
    {"sharedTemperaturePalette", "userTemperaturePalette"},
};
// Kept out of kNames: backgrounds go through the storage's background calls, not its named values.
constexpr std::string_view kBackgrounds = "backgrounds";

// Linear lookup in kNames: "sharedHsvPalette" gives "userHsvPalette", while an unknown member
// gives empty, which save then ignores.
std::string_view serverName(std::string_view member) {
    for (const auto& [m, name] : kNames)
        if (m == member) return name;
    return {};
}

// The reverse lookup; an empty result makes applyEntry ignore that storage name.
std::string_view memberName(std::string_view name) {
    for (const auto& [member, n] : kNames)
        if (n == name) return member;
    return {};
}

}  // namespace

// Seeding skips userFavorites, whose record member changes only through applyEntry, together with
// readFavoriteWidgetList.
UserStorageBridge::UserStorageBridge(UserStorage& storage, UserInterface& ui, QObject* parent)
    : QObject(parent), m_storage(storage), m_ui(ui) {
    m_ui.setSaveStorage([this](const std::string& key, const json::value& value) { save(key, value); });
    connect(&m_storage, &UserStorage::entryChanged, this, &UserStorageBridge::applyEntry);
    connect(&m_storage, &UserStorage::backgroundsChanged, this, &UserStorageBridge::applyBackgrounds);
    // What the storage holds already (restored from the saved account) is in force now.
    for (const auto& [member, name] : kNames)
        if (member != "userFavorites") setRecordMember(std::string(member), m_storage.value(name));
    // Backgrounds are seeded separately, since they are not in kNames.
    applyBackgrounds();
}

// Clears the callback so the interface cannot call save on a destroyed bridge.
UserStorageBridge::~UserStorageBridge() { m_ui.setSaveStorage({}); }

void UserStorageBridge::setRecordMember(const std::string& key, json::value value) {
    // Copies the whole record, changes one member and sets it back, so the other members stay as
    // they are.
    json::object record = m_ui.userStorage();
    record[key] = std::move(value);
    m_ui.setUserStorage(std::move(record));
}

void UserStorageBridge::applyEntry(const QString& name) {
    // Ignores changes raised while save is running.
    if (m_writing) return;
    const std::string_view member = memberName(name.toStdString());
    if (member.empty()) return;
    setRecordMember(std::string(member), m_storage.value(name.toStdString()));
    if (member == "userFavorites") m_ui.readFavoriteWidgetList();
}

void UserStorageBridge::applyBackgrounds() {
    json::object backgrounds;
    for (const auto& [id, b] : m_storage.backgrounds()) {
        // Only colour, preview flag and checksum reach the record; the picture bytes stay in the
        // storage.
        json::object entry{{"color", b.color}, {"showPreview", b.showPreview}};
        if (!b.checksum.empty()) entry["checksum"] = b.checksum;
        backgrounds[id] = std::move(entry);
    }
    setRecordMember(std::string(kBackgrounds), std::move(backgrounds));
}

void UserStorageBridge::save(const std::string& key, const json::value& value) {
    m_writing = true;
    if (key == kBackgrounds) {
        // Only colours change here; pictures go through the storage's own calls.
        const json::object* wanted = value.if_object();
        // Iterates a copy, so setBackgroundColor calls may change the storage's map without
        // disturbing this loop.
        for (const auto& [id, b] : std::map(m_storage.backgrounds())) {
            const json::value* entry = wanted ? wanted->if_contains(id) : nullptr;
            const json::value* color = entry && entry->is_object() ? entry->get_object().if_contains("color") : nullptr;
            // A background missing from the saved value, or saved without a colour, has its colour
            // cleared to null, but only when it has one.
            if (!color && !b.color.is_null()) m_storage.setBackgroundColor(id, nullptr);
        }
        if (wanted)
            for (const auto& [id, entry] : *wanted) {
                const json::value* color = entry.is_object() ? entry.get_object().if_contains("color") : nullptr;
                const json::value next = color ? *color : json::value(nullptr);
                auto current = m_storage.backgrounds().find(std::string(id));
                // Writes only real changes: an unknown id with a null colour, or a known id with
                // the same colour, is skipped.
                if (current == m_storage.backgrounds().end() ? !next.is_null() : current->second.color != next)
                    m_storage.setBackgroundColor(std::string(id), next);
            }
    } else if (const std::string_view name = serverName(key); !name.empty()) {
        json::value stored = value;
        // The interface keeps its favourites as JSON text; the storage keeps the list.
        if (value.is_string() && name != "widgetDefaultGrid") stored = parseJsonOrNull(asView(value.get_string()));
        m_storage.write(std::string(name), std::move(stored));
    }
    m_writing = false;
}

}  // namespace veltra
