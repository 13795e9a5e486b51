/*
 * Answers the persistence layer by reading the model's live state at each call: the model and
 * settings records, the account list, the active account id, and each account's node, interface
 * and assets records. Every per-account query returns nullopt when the account or its loaded
 * content is absent, so nothing is produced for it.
 */
#include "services/boot/ModelPersistenceSource.h"

#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/boot/Model.h"
#include "services/login/AccountContent.h"

namespace veltra {

json::object ModelPersistenceSource::modelRecord() const { return m_model.toJSON(); }

json::object ModelPersistenceSource::settingsRecord() const { return m_model.settingsRecord(); }

json::array ModelPersistenceSource::userList() const {
    json::array list;
    // Each entry pairs the account id with that account's full config record, in the order
    // Users::list gives.
    for (const User* user : m_model.users().list())
        list.push_back(json::object{{"id", user->id().toStdString()}, {"config", user->toJSON()}});
    return list;
}

std::optional<std::string> ModelPersistenceSource::activeUserId() const {
    const auto& id = m_model.users().activeUserId();
    if (!id) return std::nullopt;
    return id->toStdString();
}

std::optional<json::object> ModelPersistenceSource::userNode(const std::string& id) const {
    // The per-user services (storage, schedules, assets) keep their records here once
    // they exist; until then the file names the account, which restore merges over.
    if (!m_model.users().getUserNode(QString::fromStdString(id))) return std::nullopt;
    return json::object{{"id", id}};
}

std::optional<InterfaceSnapshot> ModelPersistenceSource::userInterface(const std::string& id) const {
    AccountContent* content = m_model.accountContent(QString::fromStdString(id));
    if (!content) return std::nullopt;
    return content->snapshot();
}

std::optional<json::object> ModelPersistenceSource::userAssets(const std::string& id) const {
    AccountContent* content = m_model.accountContent(QString::fromStdString(id));
    if (!content) return std::nullopt;
    auto record = content->assetsSnapshot();
    // The assets record is tagged with the account id so the saved entry names its owner; a
    // missing record stays nullopt.
    if (record) (*record)["id"] = id;
    return record;
}

}  // namespace veltra
