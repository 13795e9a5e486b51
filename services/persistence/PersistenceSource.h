#pragma once
// What the application hands the local store when a debounced write runs: each record
// is built at that moment. The boot model and the accounts implement it.
#include "core/Json.h"

#include <memory>
#include <optional>
#include <string>

namespace veltra {

struct InterfaceSnapshot {
    std::string uiMd5;
    // The interface export ({config, widgetNodes}) exactly as the server sent it. Shared
    // and never changed once handed over: the worker reads it while the program runs on.
    std::shared_ptr<const std::string> serverText;
    // A document to serialise instead (a demo account's re-serialised form).
    std::optional<json::value> document;
};

class PersistenceSource {
public:
    virtual ~PersistenceSource() = default;
    // app.json: the model's toJSON (a Settings member is dropped before writing).
    virtual json::object modelRecord() const = 0;
    // appSettings.json: {config}.
    virtual json::object settingsRecord() const = 0;
    // userList.list's list: entries {id, config}.
    virtual json::array userList() const = 0;
    virtual std::optional<std::string> activeUserId() const = 0;
    // Per-user records; nullopt when the account is unknown or has nothing loaded (then
    // nothing is written, so a saved file is never replaced by an empty one).
    virtual std::optional<json::object> userNode(const std::string& id) const = 0;
    virtual std::optional<InterfaceSnapshot> userInterface(const std::string& id) const = 0;
    virtual std::optional<json::object> userAssets(const std::string& id) const = 0;
};

}  // namespace veltra
