#pragma once
// The saved records as the model and its accounts hold them right now.
#include "services/persistence/PersistenceSource.h"

namespace veltra {

class Model;

class ModelPersistenceSource final : public PersistenceSource {
public:
    explicit ModelPersistenceSource(Model& model) : m_model(model) {}

    json::object modelRecord() const override;
    json::object settingsRecord() const override;
    json::array userList() const override;
    std::optional<std::string> activeUserId() const override;
    std::optional<json::object> userNode(const std::string& id) const override;
    std::optional<InterfaceSnapshot> userInterface(const std::string& id) const override;
    std::optional<json::object> userAssets(const std::string& id) const override;

private:
    Model& m_model;
};

}  // namespace veltra
