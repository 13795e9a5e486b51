#pragma once
// What one account has loaded from its server: the live interface tree and the data
// services on its session, plus the interface document as received (for the saved copy).
#include "model/tree/UserInterface.h"
#include "services/data/DataServices.h"
#include "services/persistence/PersistenceSource.h"

#include <memory>
#include <optional>
#include <string>

namespace veltra {

class UserSession;

class AccountContent {
public:
    explicit AccountContent(UserSession& session);
    ~AccountContent();
    AccountContent(const AccountContent&) = delete;
    AccountContent& operator=(const AccountContent&) = delete;

    UserInterface& ui() { return m_ui; }
    DataServices& data() { return *m_data; }

    // Replaces the tree with a document (from the server or the saved copy) announced
    // under uiMd5. serverText is the document's JSON text, kept for the saved copy.
    void loadDocument(std::shared_ptr<const json::value> document, DocumentSource source, const std::string& uiMd5,
                      std::shared_ptr<const std::string> serverText);
    // The interface as the saved copy needs it; nullopt before the first document.
    std::optional<InterfaceSnapshot> snapshot() const;

private:
    std::unique_ptr<DataServices> m_data;
    UserInterface m_ui;
    std::string m_uiMd5;
    std::shared_ptr<const std::string> m_serverText;
};

}  // namespace veltra
