#pragma once
// Keeps an account's interface (its storage record: labels, favourites, start page,
// widget backgrounds, palettes) in step with the server's user storage: what the server
// storage reads or is told is copied into the record, and what the interface saves is
// written to the server storage. A demo account's interface saves nothing.
#include "core/Json.h"

#include <QObject>

#include <string>

namespace veltra {

class UserInterface;
class UserStorage;

class UserStorageBridge : public QObject {
    Q_OBJECT
public:
    // Both must outlive the bridge.
    UserStorageBridge(UserStorage& storage, UserInterface& ui, QObject* parent = nullptr);
    ~UserStorageBridge() override;

private:
    void applyEntry(const QString& name);
    void applyBackgrounds();
    void save(const std::string& key, const json::value& value);
    void setRecordMember(const std::string& key, json::value value);

    UserStorage& m_storage;
    UserInterface& m_ui;
    // Set while the bridge writes: the storage's own echo is not applied back.
    bool m_writing = false;
};

}  // namespace veltra
