#pragma once
// The boot model over memory stores that outlive it (a "restart" builds a new model on
// the same stores), beside the simulator in real time on loopback.
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/boot/Model.h"
#include "services/persistence/MemoryKeyValueStore.h"
#include "services/persistence/ModelPersistence.h"
#include "services/persistence/SecretStore.h"

#include <memory>

namespace veltra::test {

// A store that forwards to a store owned by the rig.
class SharedStore final : public KeyValueStore {
public:
    explicit SharedStore(KeyValueStore& target) : m_target(target) {}
    bool open(QString* problem) override { return m_target.open(problem); }
    bool isOpen() const override { return m_target.isOpen(); }
    StoredEntry read(std::string_view key) override { return m_target.read(key); }
    void write(std::string key, std::string text) override { m_target.write(std::move(key), std::move(text)); }
    void clear() override { m_target.clear(); }
    std::vector<std::string> keysEndingWith(std::string_view suffix) override { return m_target.keysEndingWith(suffix); }
    void flush() override { m_target.flush(); }
    QString medium() const override { return m_target.medium(); }

private:
    KeyValueStore& m_target;
};

class SharedSecrets final : public SecretStore {
public:
    explicit SharedSecrets(SecretStore& target) : m_target(target) {}
    PCancelable<std::optional<std::string>> read(const std::string& key) override { return m_target.read(key); }
    PCancelable<void> write(const std::string& key, const std::string& secret) override {
        return m_target.write(key, secret);
    }
    PCancelable<void> remove(const std::string& key) override { return m_target.remove(key); }
    // The rig keeps them across its models, as a keychain does across runs.
    bool persists() const override { return true; }

private:
    SecretStore& m_target;
};

struct BootStores {
    MemoryKeyValueStore persistent;
    MemoryKeyValueStore temporary;
    MemorySecretStore secrets;

    std::unique_ptr<Model> makeModel(const QString& qr = {}, const QString& server = {}, bool tmp = false) {
        ModelOptions options;
        options.qrCode = qr;
        options.serverAddress = server;
        options.temporarySession = tmp;
        options.persistentStore = std::make_unique<SharedStore>(persistent);
        options.temporaryStore = std::make_unique<SharedStore>(temporary);
        options.secretStore = std::make_unique<SharedSecrets>(secrets);
        options.flushOnQuit = false;
        return std::make_unique<Model>(std::move(options));
    }
};

}  // namespace veltra::test
