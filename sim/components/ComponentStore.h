#pragma once
// Every component of the simulated installation, by id. The store is the components'
// host: it hands their changes to the server (which pushes them to clients), carries
// writes from one component to another (scenarios) and owns the seeded random source.
#include "sim/components/SimComponent.h"

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace veltra::sim {

// The component for a definition's kind (an unknown kind stores its value as written).
std::unique_ptr<SimComponent> createComponent(ComponentDefinition definition, ComponentHost& host);

class ComponentStore final : public ComponentHost {
public:
    using ChangeListener = std::function<void(SimComponent& component, const json::object& members)>;

    // Scenarios that start each other stop at this depth.
    static constexpr int kMaxWriteDepth = 8;

    ComponentStore(const std::vector<ComponentDefinition>& definitions, std::uint64_t seed);

    void setChangeListener(ChangeListener listener) { m_listener = std::move(listener); }
    // Starts the behaviour over time of every component.
    void startAll();

    SimComponent* find(std::string_view id) const;
    std::size_t size() const { return m_components.size(); }
    const std::vector<std::unique_ptr<SimComponent>>& all() const { return m_components; }

    // Applies {value} and/or {config} to a component; "" on success, else why not.
    std::string write(std::string_view id, const json::object& state);

    void componentChanged(SimComponent& component, const json::object& members) override;
    void writeComponent(const std::string& id, const json::object& state) override;
    std::mt19937_64& random() override { return m_random; }

private:
    std::vector<std::unique_ptr<SimComponent>> m_components;
    std::unordered_map<std::string_view, SimComponent*> m_byId;
    ChangeListener m_listener;
    std::mt19937_64 m_random;
    int m_depth = 0;
};

}  // namespace veltra::sim
