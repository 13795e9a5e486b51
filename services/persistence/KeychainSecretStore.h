#pragma once
// Secrets in the operating system's secret store (QtKeychain: Secret Service or KWallet
// on Linux, the Credential Manager on Windows). Nothing ever falls back to a clear-text
// file: QtKeychain's insecure fallback stays off.
//
// Every call is mirrored in memory, so a secret written during the run can be read back
// even when the secret service is missing or stops answering; a keychain call that does
// not answer within the time limit counts as a missing service, and from then on the
// store is memory only for the rest of the run.
#include "services/persistence/SecretStore.h"

#include <QString>

#include <memory>

namespace veltra {

class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("veltra"), std::int64_t timeoutMs = 3000);
    ~KeychainSecretStore() override;

    PCancelable<std::optional<std::string>> read(const std::string& key) override;
    PCancelable<void> write(const std::string& key, const std::string& secret) override;
    PCancelable<void> remove(const std::string& key) override;
    bool persists() const override;

    // Whether the secret service answered (false once a call found no backend).
    PCancelable<bool> probe();

    struct State;

private:
    std::shared_ptr<State> d;
};

}  // namespace veltra
