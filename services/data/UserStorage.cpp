/*
 * Keeps a local copy of each named storage entry, parsed to its kind, and moves it to and from
 * StorageService. read fetches the text, parse turns it into a list, record or text, m_values
 * keeps the result and entryChanged announces it; write updates m_values and signals before
 * sending. Set events from both families are matched against the account's own address and
 * debounced per entry before a re-read. The background map has its own path: readBackgrounds
 * rebuilds m_backgrounds from the stored list and fetches picture bytes by checksum, and the
 * picture and colour setters change the local entry first, then write the whole map. Callbacks
 * that hold the weak_ptr to m_self do nothing once the object, and with it m_self, is gone.
 */
#include "services/data/UserStorage.h"

#include "core/Config.h"
#include "core/log/Log.h"

#include <QCryptographicHash>

namespace veltra {

namespace {

// Static empties, so emptyOf and value can hand out references that stay valid for any caller.
const json::value kEmptyList = json::array{};
const json::value kEmptyRecord = json::object{};
const json::value kEmptyText = "";

const json::value& emptyOf(UserStorage::Kind kind) {
    switch (kind) {
    case UserStorage::Kind::List: return kEmptyList;
    case UserStorage::Kind::Record: return kEmptyRecord;
    case UserStorage::Kind::Text: return kEmptyText;
    }
    // Reached only for a Kind value outside the three enumerators.
    return kEmptyText;
}

// Picture bytes live under a key named by their checksum, so grids showing the same picture share
// one stored key: "userBackground-" followed by the 64 hex digits from sha256Hex.
std::string backgroundKey(const std::string& checksum) { return "userBackground-" + checksum; }

}  // namespace

const std::vector<UserStorage::Entry>& UserStorage::entries() {
    using K = Kind;
    using F = StorageFamily;
    // Built once on first call. Each name is also the storage key, the family picks the command
    // family, and the kind decides how parse reads the text.
    static const std::vector<Entry> list{
        {"userBackgroundMap", F::Shared, K::List},      {"userFavorites", F::Shared, K::List},
        {"gridStyles", F::Shared, K::Record},           {"widgetLabels", F::Shared, K::Record},
        {"widgetButtonBinds", F::Shared, K::Record},    {"widgetDoNotDisturbTimes", F::Shared, K::Record},
        {"widgetFooterButtons", F::Shared, K::Record},  {"userHsvPalette", F::Plain, K::List},
        {"userTemperaturePalette", F::Plain, K::List},  {"userSipContacts", F::Plain, K::List},
        {"widgetDefaultGrid", F::Plain, K::Text},       {"widgetSonosTimeMode", F::Plain, K::Text},
        {"userGridScenarioPositions", F::Plain, K::Record}, {"userGridScenarioColumns", F::Plain, K::Record},
    };
    return list;
}

// Linear search; nullptr for an unknown name. The pointer refers into the static list, so it stays
// valid.
const UserStorage::Entry* UserStorage::entry(std::string_view name) {
    for (const Entry& e : entries())
        if (e.name == name) return &e;
    return nullptr;
}

UserStorage::UserStorage(StorageService& storage, QObject* parent)
    : QObject(parent), m_storage(storage), m_self(std::make_shared<UserStorage*>(this)) {}

UserStorage::~UserStorage() = default;

const json::value& UserStorage::value(std::string_view name) const {
    // m_values uses std::less<>, so a string_view key is looked up without building a string.
    if (auto it = m_values.find(name); it != m_values.end()) return it->second;
    const Entry* e = entry(name);
    // An entry not read yet gives the empty value of its kind; an unknown name gives the empty
    // text.
    return e ? emptyOf(e->kind) : kEmptyText;
}

json::value UserStorage::parse(const Entry& e, const std::optional<std::string>& text) const {
    // Absent and empty text both become the kind's empty value, so a missing list reads as [] and
    // a missing record as {}.
    if (!text || text->empty()) return emptyOf(e.kind);
    if (e.kind == Kind::Text) return json::value(*text);
    bool ok = false;
    json::value v = parseJsonOrNull(*text, &ok);
    // Valid JSON of the wrong shape is refused too: "[1,2]" stored under a Record entry is logged
    // and read as {}.
    const bool fits = ok && ((e.kind == Kind::List && v.is_array()) || (e.kind == Kind::Record && v.is_object()));
    if (!fits) {
        Log::warn("user:storage:read:" + e.name + ":failed", json::object{{"reason", "not JSON of its kind"}});
        return emptyOf(e.kind);
    }
    return v;
}

PCancelable<json::value> UserStorage::read(const std::string& name) {
    const Entry* e = entry(name);
    if (!e) return PCancelable<json::value>::rejected(BasicError("Unknown storage entry", json::object{{"name", name}}));
    // The background map is parsed and expanded into m_backgrounds by readBackgrounds; the result
    // is then taken from m_values.
    if (name == kBackgroundMap) return readBackgrounds().then([this] { return value(kBackgroundMap); });
    std::weak_ptr<UserStorage*> weak = m_self;
    const Entry entryCopy = *e;
    return m_storage.getString(m_storage.address(name), e->family)
        .then([weak, entryCopy](const std::optional<std::string>& text) -> json::value {
            auto self = weak.lock();
            // Object destroyed before the answer: the caller gets null and no state or signal is
            // touched.
            if (!self || !*self) return nullptr;
            UserStorage* s = *self;
            json::value v = s->parse(entryCopy, text);
            // Stored before the signal, so a slot calling value() already sees the new value.
            s->m_values[entryCopy.name] = v;
            Q_EMIT s->entryChanged(QString::fromStdString(entryCopy.name));
            return v;
        })
        .catchError([name](std::exception_ptr error) -> json::value {
            Log::warn("user:storage:read:" + name + ":failed", errorToJSON(error));
            // Rethrown after logging, so the caller still sees the failure.
            std::rethrow_exception(error);
        });
}

PCancelable<void> UserStorage::readAll() {
    std::vector<PCancelable<json::value>> reads;
    // Every read starts at once; the background map entry goes through readBackgrounds like any
    // single read.
    for (const Entry& e : entries()) reads.push_back(read(e.name));
    return all(reads).then([](const auto&) {});
}

PCancelable<json::value> UserStorage::write(const std::string& name, json::value v) {
    const Entry* e = entry(name);
    if (!e) return PCancelable<json::value>::rejected(BasicError("Unknown storage entry", json::object{{"name", name}}));
    if (name == "widgetFooterButtons" && v.is_object()) {
        json::object cleaned;
        for (const auto& [slot, id] : v.get_object())
            if (!id.is_null() && !(id.is_string() && id.get_string().empty())) cleaned[slot] = id;
        v = std::move(cleaned);
    }
    // The local value and the signal come before the server answers; m_values keeps the new value
    // even if the write fails.
    m_values[name] = v;
    Q_EMIT entryChanged(QString::fromStdString(name));
    // A text value is stored raw, without JSON quotes, which matches parse keeping Text entries
    // verbatim; lists and records are serialized.
    const std::string text = v.is_string() ? std::string(asView(v.get_string())) : json::serialize(v);
    return m_storage.setString(m_storage.address(name), text, e->family).catchError([name](std::exception_ptr error) -> json::value {
        Log::warn("user:storage:write:" + name + ":failed", errorToJSON(error));
        std::rethrow_exception(error);
    });
}

void UserStorage::followEvents() {
    for (StorageFamily f : {StorageFamily::Shared, StorageFamily::Plain})
        m_storage.listenStorageEvent([this](const StorageEvent& event) { onStorageEvent(event); }, f);
}

void UserStorage::onStorageEvent(const StorageEvent& event) {
    // Only text events with an address lead to a re-read.
    if (event.bytes || !event.address) return;  // byte events and events without an address
    const StorageAddress own = m_storage.address(event.address->key);
    // The event's address is compared with the account's own address for that key in all three
    // parts, so the same key under another project or user, or a key that names no entry, is
    // ignored.
    if (!(own == *event.address) || !entry(event.address->key)) return;
    const std::string name = event.address->key;
    // One timer per entry name, started again on each event for that entry, so events for one
    // entry never touch the pending re-read of another.
    auto& timer = m_debounce[name];
    if (!timer) timer = std::make_unique<Timer>();
    timer->start(CONFIG.integer("debounceStorageEventTimeout"), [this, name] { read(name); });
}

std::string UserStorage::sha256Hex(const QByteArray& bytes) {
    // Lowercase hex, 64 characters, the form used both in the map and in the picture key.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

json::array UserStorage::backgroundMap() const {
    json::array out;
    // Written in id order; bytes and dataUrl stay local, and the checksum is left out when the
    // grid has no picture.
    for (const auto& [id, b] : m_backgrounds) {
        json::object o{{"id", id}, {"color", b.color}, {"showPreview", b.showPreview}};
        if (!b.checksum.empty()) o["checksum"] = b.checksum;
        out.push_back(std::move(o));
    }
    return out;
}

PCancelable<void> UserStorage::writeBackgroundMap() {
    return write(std::string(kBackgroundMap), backgroundMap()).then([](const json::value&) {});
}

PCancelable<void> UserStorage::readBackgrounds(const std::string& loadingGridId) {
    std::weak_ptr<UserStorage*> weak = m_self;
    const Entry& e = *entry(kBackgroundMap);
    return m_storage.getString(m_storage.address(e.name), e.family)
        .then([weak, e, loadingGridId](const std::optional<std::string>& text) -> PCancelable<void> {
            auto self = weak.lock();
            if (!self || !*self) return PCancelable<void>::resolved();
            UserStorage* s = *self;
            const json::value map = s->parse(e, text);
            s->m_values[e.name] = map;
            std::map<std::string, Background> next;
            std::vector<PCancelable<void>> fetches;
            // The entry being edited (see setBackgroundColor) is carried over with its picture
            // even when the stored map lacks it; the default empty id normally matches nothing.
            if (auto it = s->m_backgrounds.find(loadingGridId); it != s->m_backgrounds.end()) next.insert(*it);
            for (const auto& item : map.get_array()) {
                if (!item.is_object()) continue;
                const json::object& o = item.get_object();
                const auto* idValue = o.if_contains("id");
                if (!idValue || !idValue->is_string()) continue;
                const std::string id(asView(idValue->get_string()));
                // When a grid check is set, ids of grids the interface does not have are dropped.
                if (s->m_gridExists && !s->m_gridExists(id)) continue;
                Background b;
                // Starts from the cached entry, so bytes and dataUrl survive a re-read whose
                // checksum is unchanged.
                if (auto it = s->m_backgrounds.find(id); it != s->m_backgrounds.end()) b = it->second;
                b.gridId = id;
                b.color = o.contains("color") ? o.at("color") : json::value(nullptr);
                // Only a JSON true turns the preview on; a missing or non-boolean field means off.
                b.showPreview = o.contains("showPreview") && o.at("showPreview").is_bool() && o.at("showPreview").get_bool();
                const auto* sum = o.if_contains("checksum");
                const std::string checksum = sum && sum->is_string() ? std::string(asView(sum->get_string())) : "";
                // No checksum in the stored item means no picture: the cached picture fields are
                // cleared.
                if (checksum.empty()) {
                    b.checksum.clear();
                    b.bytes.clear();
                    b.dataUrl.clear();
                } else if (checksum != b.checksum) {
                    // A new checksum fetches the bytes; until they arrive the entry keeps its old
                    // checksum and bytes.
                    fetches.push_back(s->m_storage.getBinary(s->m_storage.address(backgroundKey(checksum)), StorageFamily::Shared)
                                          .then([weak, id](const std::optional<QByteArray>& bytes) {
                                              auto me = weak.lock();
                                              if (!me || !*me) return;
                                              auto& bg = (*me)->m_backgrounds;
                                              auto it = bg.find(id);
                                              // The id is looked up in m_backgrounds when the
                                              // answer comes, so an entry dropped meanwhile is
                                              // skipped.
                                              if (it == bg.end()) return;
                                              if (!bytes) {
                                                  Log::warn("user:storage:backgrounds:parse:missing", json::object{{"id", id}});
                                                  // Bytes that cannot be found remove the whole entry,
                                                  // colour included, from the local map.
                                                  bg.erase(it);
                                                  return;
                                              }
                                              it->second.bytes = *bytes;
                                              // The checksum is recomputed from the received bytes
                                              // rather than copied from the map; the data URL is
                                              // always labelled image/jpeg here.
                                              it->second.checksum = sha256Hex(*bytes);
                                              it->second.dataUrl = QStringLiteral("data:image/jpeg;base64,") +
                                                                   QString::fromLatin1(bytes->toBase64());
                                          }));
                }
                next[id] = std::move(b);
            }
            // Replaces the whole map: entries not in the stored list, apart from the carried-over
            // one, are dropped.
            s->m_backgrounds = std::move(next);
            Q_EMIT s->entryChanged(QString::fromStdString(e.name));
            // backgroundsChanged waits until every picture fetch has ended, failed ones included.
            return allSettled(fetches).then([weak] {
                if (auto me = weak.lock(); me && *me) Q_EMIT(*me)->backgroundsChanged();
            });
        });
}

PCancelable<void> UserStorage::setBackgroundPicture(const std::string& gridId, const QByteArray& bytes,
                                                    const QString& mimeType) {
    // The picture key comes from the bytes, so uploading the same picture twice reuses one key.
    const std::string checksum = sha256Hex(bytes);
    Background& b = m_backgrounds[gridId];
    b.gridId = gridId;
    b.checksum = checksum;
    b.bytes = bytes;
    b.dataUrl = QStringLiteral("data:%1;base64,").arg(mimeType) + QString::fromLatin1(bytes.toBase64());
    Q_EMIT backgroundsChanged();
    std::weak_ptr<UserStorage*> weak = m_self;
    // The bytes first, so a reader of the new map always finds its picture.
    return m_storage.setBinary(m_storage.address(backgroundKey(checksum)), bytes, StorageFamily::Shared)
        .then([weak](const json::value&) -> PCancelable<void> {
            auto self = weak.lock();
            if (!self || !*self) return PCancelable<void>::resolved();
            // Only runs after a successful upload; a failed upload leaves the map unwritten while
            // the local entry keeps the picture.
            return (*self)->writeBackgroundMap();
        });
}

PCancelable<void> UserStorage::removeBackgroundPicture(const std::string& gridId) {
    auto it = m_backgrounds.find(gridId);
    // No entry, or an entry without a picture: nothing to remove, nothing is written.
    if (it == m_backgrounds.end() || it->second.checksum.empty()) return PCancelable<void>::resolved();
    const std::string checksum = it->second.checksum;
    // Another entry may show the same picture: its bytes stay on the server then.
    bool shared = false;
    for (const auto& [id, other] : m_backgrounds)
        if (id != gridId && other.checksum == checksum) shared = true;
    it->second.checksum.clear();
    it->second.bytes.clear();
    it->second.dataUrl.clear();
    Q_EMIT backgroundsChanged();
    std::weak_ptr<UserStorage*> weak = m_self;
    // Shared bytes stay; only the map, now without this grid's checksum, is rewritten.
    if (shared) return writeBackgroundMap();
    // The entry itself stays with its colour and preview flag; the bytes' key is deleted first,
    // then the map written.
    return m_storage.deleteKey(m_storage.address(backgroundKey(checksum)), StorageFamily::Shared)
        .then([weak](bool) -> PCancelable<void> {
            auto self = weak.lock();
            if (!self || !*self) return PCancelable<void>::resolved();
            return (*self)->writeBackgroundMap();
        });
}

PCancelable<void> UserStorage::setBackgroundColor(const std::string& id, json::value color) {
    const auto apply = [this, id, color] {
        Background& b = m_backgrounds[id];
        b.gridId = id;
        b.color = color;
        // An entry with neither picture, colour nor preview is empty.
        if (b.checksum.empty() && b.color.is_null() && !b.showPreview) m_backgrounds.erase(id);
        Q_EMIT backgroundsChanged();
    };
    // Applied now so the interface shows the colour at once.
    apply();
    std::weak_ptr<UserStorage*> weak = m_self;
    return readBackgrounds(id).then([weak, apply]() -> PCancelable<void> {
        auto self = weak.lock();
        if (!self || !*self) return PCancelable<void>::resolved();
        // Applied again because readBackgrounds replaced m_backgrounds with the stored list; the
        // map written then holds other devices' entries plus this colour.
        apply();
        return (*self)->writeBackgroundMap();
    });
}

}  // namespace veltra
