/*
 * Reads an account's saved interface and decides whether it may stand in for the download.
 * readCachedInterface reads the interface and assets records and classifies the interface as
 * Unreadable, Missing, Outdated, Hit or SecretsMissing. It restores secrets only after a checksum
 * match. CachedInterfaceLoader builds from a Hit and falls back to the wrapped download for any
 * other status or a failed build. Cancelling its result cancels whichever step is running.
 */
#include "services/persistence/InterfaceCache.h"

#include "core/Config.h"
#include "core/log/Log.h"
#include "services/accounts/User.h"
#include "services/persistence/StoreKeys.h"

namespace veltra {

PCancelable<CachedInterface> readCachedInterface(LocalStorage& storage, SecretRecords& secrets,
                                                 const std::string& userId, const std::string& uiMd5) {
    bool interfaceFailed = false;
    bool assetsFailed = false;
    const std::string key = StoreKeys::userInterface(userId);
    json::object file = storage.readRecord(key, "user:login:restore:interface:error", &interfaceFailed);
    json::object assets = storage.readRecord(StoreKeys::userAssets(userId), "user:login:restore:assets:error", &assetsFailed);

    CachedInterface out;
    // The assets record is returned with every status, even when the interface could not be read.
    out.assets = std::move(assets);
    if (interfaceFailed) {
        out.status = CachedInterface::Status::Unreadable;
        return PCancelable<CachedInterface>::resolved(out);
    }
    const auto* md5 = file.if_contains("uiMd5");
    const auto* ui = file.if_contains("ui");
    if (!ui || !ui->is_object()) {
        out.status = CachedInterface::Status::Missing;
        return PCancelable<CachedInterface>::resolved(out);
    }
    out.fileMd5 = md5 && md5->is_string() ? std::string(asView(md5->get_string())) : std::string();
    // An empty announced checksum always counts as outdated. For example, a file with "abc"
    // against an announced "abd" is Outdated, and so is a file without uiMd5 against an empty
    // announcement.
    if (uiMd5.empty() || out.fileMd5 != uiMd5) {
        Log::warn("user:login:restore:interface:outdated", json::object{{"cached", out.fileMd5}, {"remote", uiMd5}});
        out.status = CachedInterface::Status::Outdated;
        return PCancelable<CachedInterface>::resolved(out);
    }
    // After the secret parts are restored, any missing secret downgrades the result to
    // SecretsMissing, which the loader treats as a miss.
    return secrets.restore(key, std::move(*ui)).then([out](const RestoredRecord& r) mutable {
        out.ui = r.record;
        out.status = r.missingSecrets.empty() ? CachedInterface::Status::Hit : CachedInterface::Status::SecretsMissing;
        return out;
    });
}

CachedInterfaceLoader::CachedInterfaceLoader(std::shared_ptr<LoginLoader> download, LocalStorage& storage,
                                             SecretRecords& secrets, BuildFromCache build, AccountKey key)
    : m_download(std::move(download)), m_storage(storage), m_secrets(secrets), m_build(std::move(build)),
      m_key(std::move(key)) {
    // The default key is the user id and the announced uiMd5, or an empty pair without a user,
    // which sends loadInterface straight to the download.
    if (!m_key) {
        m_key = [](const LoginLoadContext& c) -> std::pair<std::string, std::string> {
            if (!c.user) return {};
            const auto* md5 = c.user->config().if_contains("uiMd5");
            return {c.user->id().toStdString(),
                    md5 && md5->is_string() ? std::string(asView(md5->get_string())) : std::string()};
        };
    }
}

PCancelable<void> CachedInterfaceLoader::loadInterface(const LoginLoadContext& context) {
    const auto [id, md5] = m_key(context);
    // The cache is skipped when the interface changed, when restoring is disabled in the config,
    // or when there is no user id.
    if (context.interfaceChanged || !CONFIG.boolean("restoreLastUserData") || id.empty()) {
        if (context.progress) context.progress(25, 70, QStringLiteral("Downloading user"));
        return m_download->loadInterface(context);
    }
    if (context.progress) context.progress(25, 70, QStringLiteral("Loading user"));
    auto download = m_download;
    auto build = m_build;
    return readCachedInterface(m_storage, m_secrets, id, md5).then([download, build, context](const CachedInterface& cached) {
        // Any status other than Hit downloads, and the download's promise becomes the result.
        if (cached.status != CachedInterface::Status::Hit) return download->loadInterface(context);
        if (context.progress) context.progress(25, 70, QStringLiteral("Loading interface"));
        PCancelable<void> out;
        const PCancelable<void> building = build(context, cached);
        // out forwards a cancel to the build, and once the fallback starts, to the download as
        // well.
        out.onCancel([building] { building.cancel(); });
        building.onSettled([out, download, context](const PCancelable<void>& built) {
            if (!built.isRejected()) {
                out.resolve();
                return;
            }
            // A failed build is logged and then replaced by the download; out settles with the
            // download's outcome.
            Log::warn("user:login:interface:fallback", errorToJSON(built.error()));
            const PCancelable<void> fetching = download->loadInterface(context);
            out.onCancel([fetching] { fetching.cancel(); });
            fetching.onSettled([out](const PCancelable<void>& f) {
                if (f.isRejected())
                    out.reject(f.error());
                else
                    out.resolve();
            });
        });
        return out;
    });
}

}  // namespace veltra
