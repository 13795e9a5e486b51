#pragma once
// The loading steps of a login for one account: the interface document downloaded with
// userInterface into the account's live tree, the widget behaviours subscribed and read
// with one componentReadAll, and the additional data of the data services.
#include "services/lifecycle/LoginLoader.h"
#include "services/persistence/InterfaceCache.h"

#include <memory>

namespace veltra {

class AccountContent;
class EventBus;
class LocalStorage;
class SecretRecords;

class AccountLoginLoader final : public LoginLoader {
public:
    // bus: where the download is announced (nullptr: nowhere).
    AccountLoginLoader(std::shared_ptr<AccountContent> content, EventBus* bus);

    // Downloads the document (userInterface {username, ui}) and builds the tree.
    PCancelable<void> loadInterface(const LoginLoadContext& context) override;
    PCancelable<void> loadBehaviors(const LoginLoadContext& context) override;
    PCancelable<void> loadAdditionalData(const LoginLoadContext& context) override;
    // Builds the tree of a demo document and its behaviours; the values stay those of
    // the nodes' status.data (nothing is read from a server).
    PCancelable<void> loadDemo(const LoginLoadContext& context, json::value document) override;

    // Builds the tree from the saved copy (the cached interface step).
    static PCancelable<void> buildFromCache(AccountContent& content, const LoginLoadContext& context,
                                            const CachedInterface& cached);

private:
    std::shared_ptr<AccountContent> m_content;
    EventBus* m_bus;
};

// The production loader of an account: the saved interface when its checksum matches,
// else the download; publishes user:interface:remote:load after a download so that the
// saved copy follows.
std::shared_ptr<LoginLoader> makeAccountLoginLoader(std::shared_ptr<AccountContent> content, EventBus* bus,
                                                    LocalStorage& storage, SecretRecords& secrets);

}  // namespace veltra
