/*
 * Builds the installation's components from their definitions and routes writes to them.
 * createComponent picks a class by kind, and the constructor makes one component per definition,
 * with the store as its host, indexed by id. Outside writes and scenario writes both pass through
 * write, which applies config before value and stops nested scenario writes at kMaxWriteDepth.
 * Changes that components announce reach the listener installed by setChangeListener.
 */
#include "sim/components/ComponentStore.h"

#include "core/log/Log.h"
#include "sim/components/ClimateComponents.h"
#include "sim/components/MotionComponents.h"
#include "sim/components/ScenarioComponents.h"
#include "sim/components/SecurityComponents.h"
#include "sim/components/SensorComponents.h"
#include "sim/components/SwitchingComponents.h"

namespace veltra::sim {

// Kinds are matched in order, and several kinds share a class. Any unlisted kind gets a
// PlainComponent, which keeps values as written.
std::unique_ptr<SimComponent> createComponent(ComponentDefinition def, ComponentHost& host) {
    const std::string kind = def.kind;
    if (kind == "switch" || kind == "pulse" || kind == "trigger" || kind == "lock" || kind == "contact")
        return std::make_unique<BooleanComponent>(std::move(def), host);
    if (kind == "dimmer") return std::make_unique<DimmerComponent>(std::move(def), host);
    if (kind == "rgbLight" || kind == "whiteLight") return std::make_unique<LightComponent>(std::move(def), host);
    if (kind == "rakoRoom") return std::make_unique<RakoRoomComponent>(std::move(def), host);
    if (kind == "shutter") return std::make_unique<ShutterComponent>(std::move(def), host);
    if (kind == "slider" || kind == "setPoint" || kind == "changeableValue")
        return std::make_unique<NumberComponent>(std::move(def), host);
    if (kind == "sensor") return std::make_unique<SensorComponent>(std::move(def), host);
    if (kind == "thermostat") return std::make_unique<ThermostatComponent>(std::move(def), host);
    if (kind == "irHvac") return std::make_unique<IrHvacComponent>(std::move(def), host);
    if (kind == "irrigation") return std::make_unique<IrrigationComponent>(std::move(def), host);
    if (kind == "scenario") return std::make_unique<ScenarioComponent>(std::move(def), host);
    if (kind == "userScenario") return std::make_unique<UserScenarioComponent>(std::move(def), host);
    if (kind == "alarmIntrusion") return std::make_unique<AlarmIntrusionComponent>(std::move(def), host);
    if (kind == "alarmSensor") return std::make_unique<AlarmSensorComponent>(std::move(def), host);
    if (kind == "pinPad") return std::make_unique<PinPadComponent>(std::move(def), host);
    return std::make_unique<PlainComponent>(std::move(def), host);
}

ComponentStore::ComponentStore(const std::vector<ComponentDefinition>& definitions, std::uint64_t seed)
    : m_random(seed) {
    m_components.reserve(definitions.size());
    for (const ComponentDefinition& def : definitions) {
        m_components.push_back(createComponent(def, *this));
        // emplace keeps the first entry for a repeated id: a later component with the same id is
        // still owned and started, but find never returns it.
        m_byId.emplace(m_components.back()->id(), m_components.back().get());
    }
}

void ComponentStore::startAll() {
    for (auto& c : m_components) c->start();
}

SimComponent* ComponentStore::find(std::string_view id) const {
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

std::string ComponentStore::write(std::string_view id, const json::object& state) {
    SimComponent* c = find(id);
    if (!c) return "Unknown component " + std::string(id);
    // A scenario action re-enters write through writeComponent, so m_depth counts nested writes in
    // progress. The ninth nested write sees 8 and is refused, and writeComponent only logs that.
    if (m_depth >= kMaxWriteDepth) {
        Log::warn("sim:component:write:depth", json::object{{"component", id}});
        return "Scenarios nest too deep";
    }
    ++m_depth;
    std::string error;
    if (const json::value* config = state.if_contains("config")) error = c->writeConfig(*config);
    // The value is applied only if the config was accepted. A state with neither member succeeds
    // and changes nothing.
    if (const json::value* value = state.if_contains("value"); value && error.empty()) error = c->writeValue(*value);
    --m_depth;
    return error;
}

void ComponentStore::componentChanged(SimComponent& component, const json::object& members) {
    // Changes announced before a listener is set are dropped.
    if (m_listener) m_listener(component, members);
}

void ComponentStore::writeComponent(const std::string& id, const json::object& state) {
    // The writing component gets nothing back, and a refusal only reaches the log.
    if (std::string error = write(id, state); !error.empty())
        Log::warn("sim:component:write:refused", json::object{{"component", id}, {"error", error}});
}

}  // namespace veltra::sim
