#include "services/login/AccountContent.h"

#include "services/lifecycle/UserSession.h"

namespace veltra {

AccountContent::AccountContent(UserSession& session) : m_data(std::make_unique<DataServices>(session)) {
    m_ui.setServices(&m_data->components());
    m_ui.setDemo(session.isDemo());
}

AccountContent::~AccountContent() {
    // Behaviours may outlive this (shared with views, or deleted later with a replaced
    // tree): none may reach the services or the session once they are gone.
    for (Behaviour* behaviour : m_ui.getWidgetBehaviors()) behaviour->setContext({});
    m_ui.setServices(nullptr);
}

void AccountContent::loadDocument(std::shared_ptr<const json::value> document, DocumentSource source,
                                  const std::string& uiMd5, std::shared_ptr<const std::string> serverText) {
    m_ui.loadDocument(std::move(document), source, uiMd5);
    m_uiMd5 = uiMd5;
    m_serverText = std::move(serverText);
}

std::optional<InterfaceSnapshot> AccountContent::snapshot() const {
    if (!m_serverText) return std::nullopt;
    return InterfaceSnapshot{m_uiMd5, m_serverText, std::nullopt};
}

}  // namespace veltra
