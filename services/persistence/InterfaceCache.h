#pragma once
// The saved interface of an account, reused at login when the checksum the server
// announces equals the one the file was saved with.
#include "core/Json.h"
#include "core/PCancelable.h"
#include "services/lifecycle/LoginLoader.h"
#include "services/persistence/LocalStorage.h"
#include "services/persistence/SecretRecords.h"

#include <functional>
#include <memory>
#include <string>

namespace veltra {

struct CachedInterface {
    enum class Status { Hit, Missing, Outdated, Unreadable, SecretsMissing };
    Status status = Status::Missing;
    std::string fileMd5;
    json::value ui;        // {config, widgetNodes}, secrets put back
    json::object assets;   // the assets file ({id, assets, sideload}); empty when none
};

// Reads the interface and assets files together. Reports
// user:login:restore:interface:outdated / :error and user:login:restore:assets:error.
// A document whose secrets are not available (no secret service across runs) is
// SecretsMissing: good for display, but the login takes the server's copy.
PCancelable<CachedInterface> readCachedInterface(LocalStorage& storage, SecretRecords& secrets,
                                                 const std::string& userId, const std::string& uiMd5);

// The interface step of a login that reuses the saved document when it can and falls
// back to the download of the wrapped loader otherwise.
class CachedInterfaceLoader final : public LoginLoader {
public:
    // Builds the tree and assets from a cached document (the interface model's part).
    using BuildFromCache = std::function<PCancelable<void>(const LoginLoadContext&, const CachedInterface&)>;
    // The account's id and uiMd5 (by default read from context.user).
    using AccountKey = std::function<std::pair<std::string, std::string>(const LoginLoadContext&)>;

    CachedInterfaceLoader(std::shared_ptr<LoginLoader> download, LocalStorage& storage, SecretRecords& secrets,
                          BuildFromCache build, AccountKey key = {});

    PCancelable<void> loadInterface(const LoginLoadContext& context) override;
    PCancelable<void> loadBehaviors(const LoginLoadContext& context) override { return m_download->loadBehaviors(context); }
    PCancelable<void> loadAdditionalData(const LoginLoadContext& context) override {
        return m_download->loadAdditionalData(context);
    }
    // A demo document is never saved: it goes straight to the wrapped loader.
    PCancelable<void> loadDemo(const LoginLoadContext& context, json::value document) override {
        return m_download->loadDemo(context, std::move(document));
    }

private:
    std::shared_ptr<LoginLoader> m_download;
    LocalStorage& m_storage;
    SecretRecords& m_secrets;
    BuildFromCache m_build;
    AccountKey m_key;
};

}  // namespace veltra
