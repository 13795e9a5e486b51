/*
 * Implements the switching components' writes and timed behaviour: each writeValue turns a client
 * record into stored state through setValue or mergeValue, which announce it, and returns a
 * refusal text or "". Timers drive the rest: a boolean falls back after autoReleaseMs or flips at
 * random, a light steps through a configured colour sequence for as long as sequenceRunning names
 * it, and a lighting room recalls scene levels kept in m_levels.
 */
#include "sim/components/SwitchingComponents.h"

#include "core/BooleanConverter.h"

#include <algorithm>
#include <cmath>

namespace veltra::sim {

namespace {

double clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// Light members within their ranges; null members are dropped, as the client does.
json::object cleanLight(const json::object& light) {
    // Keys other than h, s, v, w and t are dropped too, and kept members are clamped and rounded
    // to whole numbers, so {h: 400, s: "55.6", x: 1} becomes {h: 360, s: 56}.
    static const std::map<std::string_view, std::pair<double, double>> ranges{
        {"h", {0, 360}}, {"s", {0, 100}}, {"v", {0, 100}}, {"w", {0, 100}}, {"t", {0, 10000}}};
    json::object out;
    for (const auto& [key, v] : light) {
        const auto range = ranges.find(std::string_view(key));
        if (range == ranges.end() || v.is_null()) continue;
        if (auto n = toNumber(v)) out[key] = roundedNumber(clamp(*n, range->second.first, range->second.second), 0);
    }
    return out;
}

}  // namespace

std::string BooleanComponent::writeValue(const json::value& incoming) {
    const bool on = VoskBooleanConverter::fromWire(incoming);
    setValue(on);
    const double release = simNumber("autoReleaseMs", 0);
    // Only a true write with a positive autoReleaseMs arms the fallback to false; every other
    // write calls stop, so writing false ends a pending release.
    if (on && release > 0)
        m_release.start(static_cast<std::int64_t>(release), [this] { setValue(false); });
    else
        m_release.stop();
    return {};
}

void BooleanComponent::start() {
    if (simNumber("meanIntervalMs", 0) > 0) scheduleFlip();
}

void BooleanComponent::scheduleFlip() {
    const double mean = simNumber("meanIntervalMs", 0);
    // The wait is exponentially distributed with mean meanIntervalMs but never under one second:
    // with a mean of 60000 ms, a draw of 300 becomes 1000 ms.
    const double wait = std::exponential_distribution<double>(1.0 / mean)(random());
    m_flip.start(static_cast<std::int64_t>(std::max(1000.0, wait)), [this] {
        setValue(!VoskBooleanConverter::fromWire(value()));
        scheduleFlip();
    });
}

std::string DimmerComponent::writeValue(const json::value& incoming) {
    const json::object* in = incoming.if_object();
    if (!in) return "A dimmer value is a record with switchValue and/or sliderValue";
    json::object members;
    if (const json::value* s = in->if_contains("switchValue")) members["switchValue"] = VoskBooleanConverter::fromWire(*s);
    if (const json::value* level = in->if_contains("sliderValue")) {
        const auto n = toNumber(*level);
        // A level that reads as a number is clamped to sim min..max and kept to two decimals, so
        // with the defaults "150" becomes 100; any other level is stored as null.
        members["sliderValue"] = n ? roundedNumber(clamp(*n, simNumber("min", 0), simNumber("max", 100)), 2)
                                   : json::value(nullptr);
    }
    if (members.empty()) return "A dimmer value is a record with switchValue and/or sliderValue";
    mergeValue(members);
    return {};
}

std::string LightComponent::writeValue(const json::value& incoming) {
    const json::object* in = incoming.if_object();
    if (!in) return "A light value is a record with switch, light and/or sequenceRunning";
    json::object members;
    if (const json::value* s = in->if_contains("switch")) members["switch"] = VoskBooleanConverter::fromWire(*s);
    // A light that is not a record, or a sequenceRunning that is neither null nor text, is
    // ignored; a record holding only such members is refused.
    if (const json::value* light = in->if_contains("light"); light && light->is_object())
        members["light"] = cleanLight(light->get_object());
    std::optional<std::string> play;
    if (const json::value* seq = in->if_contains("sequenceRunning")) {
        if (seq->is_null()) {
            members["sequenceRunning"] = nullptr;
            m_sequence.stop();
        } else if (seq->is_string()) {
            members["sequenceRunning"] = *seq;
            play = std::string(asView(seq->get_string()));
        }
    }
    if (members.empty()) return "A light value is a record with switch, light and/or sequenceRunning";
    mergeValue(members);
    // Playback starts after mergeValue, so sequenceRunning already holds the id that playStep
    // checks before each step.
    if (play) playStep(*play, 0);
    return {};
}

void LightComponent::playStep(std::string sequenceId, std::size_t index) {
    const json::array* list = nullptr;
    if (const json::object* c = config().if_object())
        if (const json::value* l = c->if_contains("sequenceList")) list = l->if_array();
    const json::object* sequence = nullptr;
    if (list)
        for (const json::value& s : *list)
            if (const json::object* o = s.if_object(); o && o->contains("id") && textIs(o->at("id"), sequenceId))
                sequence = o;
    const json::array* steps = nullptr;
    if (sequence)
        if (const json::value* st = sequence->if_contains("sequence")) steps = st->if_array();
    // The chain ends when the sequence is missing or empty, or when another write has changed
    // sequenceRunning; it is cleared only if still set, so an already stopped sequence is not
    // announced again.
    if (!steps || steps->empty() || !textIs(member("sequenceRunning"), sequenceId)) {
        if (!member("sequenceRunning").is_null()) mergeValue(json::object{{"sequenceRunning", nullptr}});
        return;
    }
    // Past the last step, a sequence with loop true starts again at step 0; any other ends and
    // clears sequenceRunning.
    if (index >= steps->size()) {
        const json::value* loop = sequence->if_contains("loop");
        if (!(loop && loop->is_bool() && loop->get_bool())) {
            mergeValue(json::object{{"sequenceRunning", nullptr}});
            return;
        }
        index = 0;
    }
    const json::object* step = (*steps)[index].if_object();
    if (step)
        if (const json::value* colour = step->if_contains("color"); colour && colour->is_object())
            mergeValue(json::object{{"switch", true}, {"light", cleanLight(colour->get_object())}});
    // A missing or non-numeric duration gives 1000 ms, and every step lasts at least 100 ms, so a
    // step of 20 lasts 100 ms.
    double duration = 1000;
    if (step)
        if (const json::value* d = step->if_contains("duration")) duration = toNumber(*d).value_or(1000);
    m_sequence.start(static_cast<std::int64_t>(std::max(100.0, duration)),
                     [this, id = std::move(sequenceId), index] { playStep(id, index + 1); });
}

RakoRoomComponent::RakoRoomComponent(ComponentDefinition definition, ComponentHost& host)
    : SimComponent(std::move(definition), host) {
    // sim.levels maps scene ids written as text to levels: {"2": 40} stores 40 for scene 2.
    // Entries whose key or level is no number are skipped.
    if (const json::value* levels = sim().if_contains("levels"); levels && levels->is_object())
        for (const auto& [key, v] : levels->get_object())
            if (auto id = toNumber(json::value(key)); id && toNumber(v)) m_levels[static_cast<std::int64_t>(*id)] = *toNumber(v);
}

bool RakoRoomComponent::hasScene(std::int64_t id) const {
    if (id == 0) return true;  // "Off" always exists
    if (const json::object* c = config().if_object())
        if (const json::value* scenes = c->if_contains("scenes"); scenes && scenes->is_array())
            for (const json::value& s : scenes->get_array())
                if (const json::object* o = s.if_object(); o && o->contains("id") && toNumber(o->at("id")) == double(id))
                    return true;
    return false;
}

SimComponent::CommandOutcome RakoRoomComponent::runCommand(std::string_view cmd, const json::value& params) {
    const json::object* p = params.if_object();
    // Every command, including ones passed on to the base, first needs an id that reads as a
    // number and names an existing scene.
    const auto id = p && p->contains("id") ? toNumber(p->at("id")) : std::nullopt;
    if (!id) return {nullptr, "Missing scene id"};
    const auto scene = static_cast<std::int64_t>(*id);
    if (!hasScene(scene)) return {nullptr, "Unknown scene " + std::to_string(scene)};
    if (cmd == "runScene") {
        // Scene 0 always sets level 0; any other scene uses its stored level, or 100 when none was
        // stored.
        const double level = scene == 0 ? 0 : (m_levels.count(scene) ? m_levels[scene] : 100);
        mergeValue(json::object{{"scene", scene}, {"level", roundedNumber(level, 0)}});
        return {};
    }
    if (cmd == "storeScene") {
        if (scene <= 0) return {nullptr, "Cannot store the off scene"};
        // Stores the current level, or 0 when absent, without changing or announcing the value;
        // only a later runScene uses it.
        m_levels[scene] = toNumber(member("level")).value_or(0);
        return {};
    }
    return SimComponent::runCommand(cmd, params);
}

}  // namespace veltra::sim
