#pragma once
// Where secrets live instead of the local store: session tokens, kept alarm and panel
// passwords, and passwords inside interface documents. Values are JSON texts.
#include "core/PCancelable.h"

#include <map>
#include <optional>
#include <string>

namespace veltra {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual PCancelable<std::optional<std::string>> read(const std::string& key) = 0;
    virtual PCancelable<void> write(const std::string& key, const std::string& secret) = 0;
    virtual PCancelable<void> remove(const std::string& key) = 0;
    // Whether secrets outlive the run (false: memory only).
    virtual bool persists() const = 0;
};

// For machines without a secret service, and for tests: secrets stay in memory and are
// gone with the process, never written anywhere.
class MemorySecretStore final : public SecretStore {
public:
    PCancelable<std::optional<std::string>> read(const std::string& key) override {
        auto it = m_secrets.find(key);
        return PCancelable<std::optional<std::string>>::resolved(
            it == m_secrets.end() ? std::nullopt : std::optional<std::string>(it->second));
    }
    PCancelable<void> write(const std::string& key, const std::string& secret) override {
        m_secrets[key] = secret;
        return PCancelable<void>::resolved();
    }
    PCancelable<void> remove(const std::string& key) override {
        m_secrets.erase(key);
        return PCancelable<void>::resolved();
    }
    bool persists() const override { return false; }
    std::size_t size() const { return m_secrets.size(); }

private:
    std::map<std::string, std::string> m_secrets;
};

}  // namespace veltra
