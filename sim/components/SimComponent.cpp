/*
 * Base behaviour shared by components, plus number and JSON helpers. Every change goes through
 * setValue, mergeValue or setConfig into announce, which stamps the time, drops the cached state
 * text and tells the host. stateText writes the same record as stateRecord straight to text and
 * keeps it until the next announce.
 */
#include "sim/components/SimComponent.h"

#include "core/DeepMerge.h"
#include "core/IsoTime.h"
#include "session/protocol/WireJson.h"
#include "sim/json/JsonTextWriter.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace veltra::sim {

SimComponent::SimComponent(ComponentDefinition definition, ComponentHost& host)
    : m_def(std::move(definition)), m_host(host), m_value(m_def.value), m_config(m_def.config),
      m_changedAt(clock().nowMs()) {}

json::object SimComponent::stateRecord() const {
    json::object o{{"component", id()}, {"type", "state"}, {"timestamp", isoTime(m_changedAt)}, {"value", m_value}};
    if (!m_config.is_null()) o["config"] = m_config;
    return o;
}

// A one-entry cache per thread lets changes in the same millisecond share one formatted time. The
// next call with another time on this thread overwrites the text, so callers use it at once.
const std::string& cachedIsoTime(std::int64_t ms) {
    thread_local std::int64_t lastMs = -1;
    thread_local std::string lastText;
    if (ms != lastMs) {
        lastText = isoTime(ms);
        lastMs = ms;
    }
    return lastText;
}

const std::string& SimComponent::stateText() const {
    if (m_stateText.empty()) {
        // The text of stateRecord(), written without copying the value and config.
        std::string buffer;
        JsonTextWriter w(buffer);
        w.raw(R"({"component":)").quoted(id()).raw(R"(,"type":"state","timestamp":)").quoted(cachedIsoTime(m_changedAt));
        w.raw(R"(,"value":)").value(m_value);
        if (!m_config.is_null()) w.raw(R"(,"config":)").value(m_config);
        w.raw("}");
        // Only the characters the writer reports as written are kept.
        buffer.resize(w.length());
        m_stateText = std::move(buffer);
    }
    return m_stateText;
}

std::string SimComponent::writeValue(const json::value& incoming) {
    // An object written onto an object merges member by member, and anything else replaces the
    // value. Subclasses override this to check or reshape writes.
    if (incoming.is_object() && m_value.is_object())
        mergeValue(incoming.get_object());
    else
        setValue(incoming);
    return {};
}

std::string SimComponent::writeConfig(const json::value& incoming) {
    // A configuration write carries the members it changes; the rest stays.
    setConfig(incoming.is_object() && m_config.is_object() ? json::value(deepMerge(m_config.get_object(),
                                                                                   incoming.get_object()))
                                                           : incoming);
    return {};
}

SimComponent::CommandOutcome SimComponent::runCommand(std::string_view cmd, const json::value&) {
    return {nullptr, "Command not supported by " + kind() + ": " + std::string(cmd)};
}

// Re-announces the current value unchanged.
void SimComponent::burstStep() { announce(json::object{{"value", m_value}}); }

void SimComponent::setValue(json::value v) {
    m_value = std::move(v);
    announce(json::object{{"value", m_value}});
}

void SimComponent::mergeValue(const json::object& members) {
    m_value = mergedValue(m_value, members);
    announce(json::object{{"value", m_value}});
}

void SimComponent::setConfig(json::value c) {
    m_config = std::move(c);
    announce(json::object{{"config", m_config}});
}

void SimComponent::announce(const json::object& members) {
    // Order matters: the new timestamp and the cleared text are in place before the host's
    // listener can read stateText.
    m_changedAt = clock().nowMs();
    m_stateText.clear();
    m_host.componentChanged(*this, members);
}

double SimComponent::simNumber(std::string_view key, double fallback) const {
    const json::value* v = m_def.sim.if_contains(key);
    if (!v) return fallback;
    return toNumber(*v).value_or(fallback);
}

double SimComponent::uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random());
}

const json::value& SimComponent::member(std::string_view key) const {
    // A static null lets callers hold the returned reference when the member is absent or the
    // value is not an object.
    static const json::value null;
    if (const json::object* o = m_value.if_object())
        if (const json::value* v = o->if_contains(key)) return *v;
    return null;
}

std::optional<double> toNumber(const json::value& v) {
    if (v.is_number()) return v.to_number<double>();
    // Text must be a whole finite number: "12.5" gives 12.5, while "12.5x" and "inf" give nothing.
    // strtod needs a terminated string, hence the copy.
    if (const json::string* s = v.if_string()) {
        const std::string text(asView(*s));
        if (text.empty()) return std::nullopt;
        char* end = nullptr;
        const double d = std::strtod(text.c_str(), &end);
        if (end && *end == '\0' && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

json::value roundedNumber(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double r = std::round(v * scale) / scale;
    // Whole results become integers: with one decimal, 21.96 rounds to 22.0 and is sent as 22,
    // while 21.94 stays 21.9.
    if (decimals <= 0 || r == std::floor(r)) return json::value(static_cast<std::int64_t>(std::llround(r)));
    return json::value(r);
}

json::value mergedValue(const json::value& v, const json::object& members) {
    if (const json::object* o = v.if_object()) return deepMerge(*o, members);
    // A value that is not an object is replaced by the members.
    return members;
}

json::value commandParams(const json::value& params) {
    if (const json::string* s = params.if_string()) {
        bool ok = false;
        json::value parsed = wire::parse(asView(*s), &ok);
        // Parameters sent as JSON text are parsed, and text that does not parse gives null.
        return ok ? parsed : json::value(nullptr);
    }
    return params;
}

}  // namespace veltra::sim
