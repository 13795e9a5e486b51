/*
 * Plays scenarios by writing other components through the host, so every action passes through the
 * store's write and its nesting limit. A server scenario applies its sim actions at once and reads
 * true for runMs. A user scenario walks its config step list, writing links immediately and using
 * m_step to resume after a pause, then loops or calls finish.
 */
#include "sim/components/ScenarioComponents.h"

#include "core/BooleanConverter.h"
#include "session/protocol/WireJson.h"

namespace veltra::sim {

std::string ScenarioComponent::writeValue(const json::value& incoming) {
    // A false write stops the reset timer, but actions already applied stay as they are.
    if (!VoskBooleanConverter::fromWire(incoming)) {
        m_running.stop();
        setValue(false);
        return {};
    }
    setValue(true);
    if (const json::value* actions = sim().if_contains("actions"); actions && actions->is_array())
        for (const json::value& a : actions->get_array()) {
            const json::object* o = a.if_object();
            // An action with neither value nor config becomes an empty write that changes nothing.
            if (!o || !o->contains("component") || !o->at("component").is_string()) continue;
            json::object state;
            if (o->contains("value")) state["value"] = o->at("value");
            if (o->contains("config")) state["config"] = o->at("config");
            host().writeComponent(std::string(asView(o->at("component").get_string())), state);
        }
    // The scenario reads true for sim runMs (1000 ms by default), then false.
    m_running.start(static_cast<std::int64_t>(simNumber("runMs", 1000)), [this] { setValue(false); });
    return {};
}

std::string UserScenarioComponent::writeValue(const json::value& incoming) {
    const json::object* in = incoming.if_object();
    const json::value* running = in ? in->if_contains("scenarioRunning") : nullptr;
    if (!running) return "A user scenario value is a record with scenarioRunning";
    if (!VoskBooleanConverter::fromWire(*running)) {
        finish();
        return {};
    }
    mergeValue(json::object{{"scenarioRunning", true}});
    playFrom(0);
    return {};
}

void UserScenarioComponent::playFrom(std::size_t index) {
    const json::object* c = config().if_object();
    const json::value* list = c ? c->if_contains("list") : nullptr;
    const json::array* steps = list ? list->if_array() : nullptr;
    // The config is read again on each call, so a list changed during a pause applies to the steps
    // after it.
    if (!steps || steps->empty()) {
        finish();
        return;
    }
    // Links run at once; a pause waits before the steps after it.
    for (; index < steps->size(); ++index) {
        const json::object* step = (*steps)[index].if_object();
        if (!step) continue;
        if (const json::value* active = step->if_contains("active"); active && !VoskBooleanConverter::fromWire(*active))
            continue;
        const json::value* type = step->if_contains("type");
        if (type && textIs(*type, "Timer")) {
            double duration = 0;
            if (const json::value* d = step->if_contains("duration")) duration = toNumber(*d).value_or(0);
            // Example: a Timer of 2000 at index 3 resumes at index 4 two seconds later. A duration
            // of zero or less is passed over.
            if (duration > 0) {
                m_step.start(static_cast<std::int64_t>(duration), [this, next = index + 1] { playFrom(next); });
                return;
            }
            continue;
        }
        const json::value* component = step->if_contains("componentId");
        const json::value* data = step->if_contains("data");
        if (!component || !component->is_string() || !data) continue;
        // data may be the state itself or JSON text. Text that does not parse to an object is
        // skipped, and only the value and config members are written.
        json::value state = data->is_string() ? wire::parse(asView(data->get_string())) : *data;
        if (!state.is_object()) continue;
        json::object write;
        for (const char* key : {"value", "config"})
            if (state.get_object().contains(key)) write[key] = state.get_object().at(key);
        if (!write.empty()) host().writeComponent(std::string(asView(component->get_string())), write);
    }
    // c is non-null here, since steps came from it.
    const json::value* loop = c->if_contains("loop");
    if (loop && VoskBooleanConverter::fromWire(*loop))
        m_step.start(1000, [this] { playFrom(0); });  // a breath between rounds
    else
        finish();
}

void UserScenarioComponent::finish() {
    // Stopping the timer keeps a stop made during a pause from resuming the list later.
    m_step.stop();
    mergeValue(json::object{{"scenarioRunning", false}});
}

}  // namespace veltra::sim
