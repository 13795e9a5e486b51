#pragma once
// The account's lists kept in the server storage (favourites, labels, palettes, grid
// backgrounds...): read at login, re-read after every set event that names them, and
// written whole. Set events are debounced per entry, so an event for one list never
// swallows the re-read of another.
#include "core/Clock.h"
#include "core/Json.h"
#include "core/PCancelable.h"
#include "services/data/StorageService.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace veltra {

class UserStorage : public QObject {
    Q_OBJECT
public:
    enum class Kind { List, Record, Text };
    struct Entry {
        std::string name;
        StorageFamily family;
        Kind kind;
    };
    struct Background {
        std::string gridId;
        std::string checksum;  // SHA-256 (hex) of the picture's bytes; empty: no picture
        json::value color;
        bool showPreview = false;
        QByteArray bytes;
        QString dataUrl;
    };

    static constexpr std::string_view kBackgroundMap = "userBackgroundMap";

    explicit UserStorage(StorageService& storage, QObject* parent = nullptr);
    ~UserStorage() override;

    static const std::vector<Entry>& entries();
    static const Entry* entry(std::string_view name);

    // The stored value: a list or record (empty when absent), or a text.
    const json::value& value(std::string_view name) const;
    // Reads one entry (the background map: readBackgrounds) and keeps it.
    PCancelable<json::value> read(const std::string& name);
    // Reads every entry; failures are logged ("user:storage:read:{name}:failed") and
    // passed on once all have ended.
    PCancelable<void> readAll();
    // Writes the whole value ("user:storage:write:{name}:failed" on failure). Empty
    // values of the footer buttons are removed before writing.
    PCancelable<json::value> write(const std::string& name, json::value value);

    // Follows the set events of both families (debounced per entry by
    // debounceStorageEventTimeout).
    void followEvents();

    // Backgrounds. gridExists tells whether a grid id names a grid of the interface.
    void setGridExists(std::function<bool(const std::string&)> gridExists) { m_gridExists = std::move(gridExists); }
    PCancelable<void> readBackgrounds(const std::string& loadingGridId = {});
    PCancelable<void> setBackgroundPicture(const std::string& gridId, const QByteArray& bytes,
                                           const QString& mimeType = QStringLiteral("image/jpeg"));
    PCancelable<void> removeBackgroundPicture(const std::string& gridId);
    // Only the colour (null: none): the list is read first so other devices' entries stay.
    PCancelable<void> setBackgroundColor(const std::string& id, json::value color);
    const std::map<std::string, Background>& backgrounds() const { return m_backgrounds; }
    static std::string sha256Hex(const QByteArray& bytes);

    // The mirror as the account's saved file keeps it (storage.config), and its restore
    // (defined with the local store, services/persistence/UserStorageMirror.cpp).
    json::object mirror() const;
    void restoreMirror(const json::object& config);

Q_SIGNALS:
    void entryChanged(const QString& name);
    void backgroundsChanged();

private:
    void onStorageEvent(const StorageEvent& event);
    json::value parse(const Entry& e, const std::optional<std::string>& text) const;
    json::array backgroundMap() const;
    PCancelable<void> writeBackgroundMap();

    StorageService& m_storage;
    std::map<std::string, json::value, std::less<>> m_values;
    std::map<std::string, std::unique_ptr<Timer>> m_debounce;
    std::map<std::string, Background> m_backgrounds;
    std::function<bool(const std::string&)> m_gridExists;
    std::shared_ptr<UserStorage*> m_self;
};

}  // namespace veltra
