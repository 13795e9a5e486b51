/*
 * Builds and tears down one account's loaded content. The constructor wires the data services, the
 * asset reads and the asset list to the session, and the destructor cuts those links before the
 * members are destroyed. loadDocument hands each document to the interface tree, keeps its
 * checksum and text for snapshot, and merges the document's assets into the list. It restores the
 * saved assets file only before the first non-demo document. snapshot stays nullopt until a
 * document arrives with text, and assetsSnapshot stays nullopt until any document is loaded.
 */
#include "services/login/AccountContent.h"

#include "services/data/AssetReadService.h"
#include "services/lifecycle/UserSession.h"
#include "services/preferences/UserStorageBridge.h"

namespace veltra {

AccountContent::AccountContent(UserSession& session)
    : m_data(std::make_unique<DataServices>(session)),
      m_assetReads(std::make_unique<AssetReadService>(session)),
      m_assets(std::make_unique<UserAssets>()) {
    m_ui.setServices(&m_data->components());
    m_ui.setDemo(session.isDemo());
    m_assets->setFetch(m_assetReads->fetchFunction());
    // The bridge is built last because it needs both the user storage inside m_data and the tree
    // m_ui.
    m_storageBridge = std::make_unique<UserStorageBridge>(m_data->userStorage(), m_ui);
}

AccountContent::~AccountContent() {
    // Resetting the bridge first stops it from using the tree and the user storage before the
    // behaviours and services are detached below.
    m_storageBridge.reset();
    // Behaviours may outlive this (shared with views, or deleted later with a replaced
    // tree): none may reach the services or the session once they are gone.
    for (Behaviour* behaviour : m_ui.getWidgetBehaviors()) behaviour->setContext({});
    m_ui.setServices(nullptr);
    // Stops pending downloads and retries, whose fetch function came from m_assetReads in the
    // constructor.
    m_assets->clearFetchAssets();
}

void AccountContent::setAssetsEnvironment(EventBus* bus, UserAssets::DefaultAssetCheck isDefault,
                                          SavedAssetsReader savedAssets) {
    m_assets->setEventBus(bus);
    m_assets->setDefaultAssetCheck(std::move(isDefault));
    m_savedAssets = std::move(savedAssets);
}

void AccountContent::loadDocument(std::shared_ptr<const json::value> document, DocumentSource source,
                                  const std::string& uiMd5, std::shared_ptr<const std::string> serverText) {
    m_ui.loadDocument(document, source, uiMd5);
    m_uiMd5 = uiMd5;
    m_serverText = std::move(serverText);

    m_assets->setDemo(source == DocumentSource::Demo);
    // The saved file is read once, before the first document, and never for a demo. A second load
    // skips it. Because m_assetsLoaded is set even for a demo, a demo first load means the saved
    // assets are never restored afterwards.
    if (!m_assetsLoaded && m_savedAssets && source != DocumentSource::Demo) {
        const json::object saved = m_savedAssets();
        if (const json::value* assets = saved.if_contains("assets"); assets && assets->is_object())
            m_assets->restore(*assets);
    }
    m_assetsLoaded = true;
    // The empty record lets addFromDocument run when the document is null, is not a record, or has
    // no object "assets".
    static const json::object kNoAssets;
    const json::object* record = document ? document->if_object() : nullptr;
    const json::value* assets = record ? record->if_contains("assets") : nullptr;
    m_assets->addFromDocument(assets && assets->is_object() ? assets->get_object() : kNoAssets);
    // Downloads run behind the login; each failure is reported by the list itself.
    m_assets->fetchAllAssets();
}

std::optional<InterfaceSnapshot> AccountContent::snapshot() const {
    if (!m_serverText) return std::nullopt;
    return InterfaceSnapshot{m_uiMd5, m_serverText, std::nullopt};
}

std::optional<json::object> AccountContent::assetsSnapshot() const {
    if (!m_assetsLoaded) return std::nullopt;
    // The sideload part is always written with an empty config.
    return json::object{{"assets", m_assets->toJSON()}, {"sideload", json::object{{"config", json::object{}}}}};
}

void AccountContent::stopAssetDownloads() { m_assets->clearFetchAssets(); }

}  // namespace veltra
