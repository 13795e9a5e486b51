#pragma once
// What one account has loaded from its server: the live interface tree, the data
// services on its session, the account's assets, plus the interface document as received
// (for the saved copy).
#include "assets/user/UserAssets.h"
#include "model/tree/UserInterface.h"
#include "services/data/DataServices.h"
#include "services/persistence/PersistenceSource.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veltra {

class AssetReadService;
class UserStorageBridge;
class EventBus;
class UserSession;

class AccountContent {
public:
    // The account's saved assets file ({id, assets, sideload}); empty when there is none.
    using SavedAssetsReader = std::function<json::object()>;

    explicit AccountContent(UserSession& session);
    ~AccountContent();
    AccountContent(const AccountContent&) = delete;
    AccountContent& operator=(const AccountContent&) = delete;

    UserInterface& ui() { return m_ui; }
    DataServices& data() { return *m_data; }
    UserAssets& assets() { return *m_assets; }
    const UserAssets& assets() const { return *m_assets; }

    // Where the assets go: the model's bus, the check for the application's own asset
    // keys (never downloaded), and the saved assets file read before the first document.
    void setAssetsEnvironment(EventBus* bus, UserAssets::DefaultAssetCheck isDefault, SavedAssetsReader savedAssets);

    // Replaces the tree with a document (from the server or the saved copy) announced
    // under uiMd5. serverText is the document's JSON text, kept for the saved copy.
    void loadDocument(std::shared_ptr<const json::value> document, DocumentSource source, const std::string& uiMd5,
                      std::shared_ptr<const std::string> serverText);
    // The interface as the saved copy needs it; nullopt before the first document.
    std::optional<InterfaceSnapshot> snapshot() const;
    // The assets file's record; nullopt before the first document.
    std::optional<json::object> assetsSnapshot() const;
    // Logout: every download and retry stops.
    void stopAssetDownloads();

private:
    std::unique_ptr<DataServices> m_data;
    UserInterface m_ui;
    std::unique_ptr<AssetReadService> m_assetReads;
    std::unique_ptr<UserAssets> m_assets;
    std::unique_ptr<UserStorageBridge> m_storageBridge;
    SavedAssetsReader m_savedAssets;
    bool m_assetsLoaded = false;
    std::string m_uiMd5;
    std::shared_ptr<const std::string> m_serverText;
};

}  // namespace veltra
