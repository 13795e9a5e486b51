/*
 * Bridges the light's wire JSON and its typed state and configuration. Received light records lose
 * their nulls before the base merge. A virtualized record remembers the group of the last light
 * record that named exactly one group. Writes send only the members they change. Sequence edits
 * copy the current list, change the copy and hand it back as the whole configuration. Per-member
 * sync checks compare the local value with the server's last one, and exports of a virtual colour
 * light keep only the light members of its current group.
 */
#include "widgets/lighting/LightBehavior.h"

#include "core/BooleanConverter.h"
#include "core/Ulid.h"

#include <cmath>

namespace veltra::lighting {

namespace {

// Returns null both for a non-object record and for a missing key, so callers can chain lookups
// without type checks.
const json::value* memberOf(const json::value& record, std::string_view key) {
    const auto* o = record.if_object();
    return o ? o->if_contains(key) : nullptr;
}

}  // namespace

LightBehavior::LightBehavior(BehaviourContext context, const json::object& initialiser, bool whiteOnly, QObject* parent)
    : TypedWidgetBehavior(context, initialiser, parent), m_whiteOnly(whiteOnly) {
    // groupOfRecord can return nothing for a mixed or empty record, which leaves m_virtualGroup
    // unset so group() falls back to the light's own group.
    if (record().virtualized())
        if (const auto* l = memberOf(value(), "light")) m_virtualGroup = groupOfRecord(withoutNulls(*l));
}

// Checks run in a fixed order: white-only first, then the remembered virtual group, then the group
// implied by the light's temperature.
LightGroup LightBehavior::group() const {
    if (m_whiteOnly) return LightGroup::White;
    if (record().virtualized() && m_virtualGroup) return *m_virtualGroup;
    return light().group();
}

void LightBehavior::applyMembers(const StateRecord& members) {
    const auto* l = members.value ? memberOf(*members.value, "light") : nullptr;
    if (!l) {
        TypedWidgetBehavior::applyMembers(members);
        return;
    }
    // The light member is replaced by its null-free form before the base merge, so a partial
    // record such as {h: 10, s: null} updates h without zeroing s.
    StateRecord cleaned = members;
    const json::value light = withoutNulls(*l);
    cleaned.value->get_object()["light"] = light;
    if (record().virtualized())
        if (const auto g = groupOfRecord(light)) m_virtualGroup = g;
    TypedWidgetBehavior::applyMembers(cleaned);
}

bool LightBehavior::valueFromWire(const json::value& wire, LightState& into) const {
    const auto* o = wire.if_object();
    // Absent members leave `into` as it was, so a record carrying only a switch keeps the current
    // light.
    if (!o) return false;
    if (const auto* v = o->if_contains("switch")) into.on = VoskBooleanConverter::fromWire(*v);
    if (const auto* v = o->if_contains("light")) into.light.merge(*v);
    if (const auto* v = o->if_contains("sequenceRunning")) into.sequenceRunning = *v;
    return true;
}

json::value LightBehavior::valueToWire(const LightState& value) const {
    json::object out{{"switch", value.on}, {"light", value.light.toJson(group())}};
    // White-only lights never send a sequenceRunning member.
    if (!m_whiteOnly) out["sequenceRunning"] = value.sequenceRunning;
    return out;
}

bool LightBehavior::configFromWire(const json::value& wire, LightConfig& into) const {
    if (!wire.is_object()) return false;
    const auto* list = wire.get_object().if_contains("sequenceList");
    // A configuration without sequenceList yields an empty list, not the previous one.
    into.sequences = list ? readSequenceList(*list) : SequenceList{};
    return true;
}

json::value LightBehavior::configToWire(const LightConfig& typed) const {
    // Other configuration members stay as they are.
    json::object out = config().is_object() ? config().get_object() : json::object{};
    out["sequenceList"] = lighting::toJson(typed.sequences);
    return out;
}

PCancelable<WriteResult> LightBehavior::writeSwitch(bool on, bool send) {
    return writeValue(json::object{{"switch", VoskBooleanConverter::toWire(on)}}, send);
}

PCancelable<WriteResult> LightBehavior::writeLight(const json::object& color, bool send) {
    json::object light = lightWriteRecord(color);
    // On a white-only light, a colour record such as {h: 10, s: 50, v: 80} reduces to no w or t
    // members and resolves at once with a default result, writing nothing.
    if (m_whiteOnly && !light.contains("w") && !light.contains("t"))
        return PCancelable<WriteResult>::resolved(WriteResult{});
    return writeValue(json::object{{"light", std::move(light)}}, send);
}

PCancelable<WriteResult> LightBehavior::writeHsv(double h, double s, double v, bool send) {
    return writeLight(LightValue{h, s, v, 0, 0}.toJson(LightGroup::Hsv), send);
}

PCancelable<WriteResult> LightBehavior::writeRgb(const Rgb& rgb, bool send) {
    const Hsv hsv = rgbToHsv(rgb);
    // A hue such as 359.6 rounds to 360 and is folded to 0, keeping it in [0, 360).
    return writeHsv(std::round(hsv.h) >= 360 ? 0 : std::round(hsv.h), std::round(hsv.s), std::round(hsv.v), send);
}

PCancelable<WriteResult> LightBehavior::writeWhite(double w, double t, bool send) {
    return writeLight(LightValue{0, 0, 0, w, t}.toJson(LightGroup::White), send);
}

PCancelable<WriteResult> LightBehavior::playSequence(const std::string& id) {
    return writeValue(json::object{{"sequenceRunning", id}});
}

// A null sequenceRunning tells the device that no sequence is running.
PCancelable<WriteResult> LightBehavior::stopSequence() { return writeValue(json::object{{"sequenceRunning", nullptr}}); }

PCancelable<WriteResult> LightBehavior::writeSequenceList(const SequenceList& list, bool write) {
    return writeTypedConfig(LightConfig{list}, write);
}

int LightBehavior::addSequence(ColorSequence sequence, int position, bool write) {
    // An empty id is replaced by a fresh ULID, so every added sequence can be found again by id.
    if (sequence.id.empty()) sequence.id = ulid();
    SequenceList list = sequences();
    // A negative or too-large position appends. With 3 sequences, position 7 gives index 3, and so
    // does position 3.
    const int at = position < 0 || position > static_cast<int>(list.size()) ? static_cast<int>(list.size()) : position;
    list.insert(list.begin() + at, std::move(sequence));
    writeSequenceList(list, write);
    return at;
}

bool LightBehavior::removeSequence(const std::string& id, bool write) {
    SequenceList list = sequences();
    const int index = indexOfSequence(list, id);
    if (index < 0) return false;
    list.erase(list.begin() + index);
    writeSequenceList(list, write);
    return true;
}

bool LightBehavior::updateSequence(const std::string& id, const ColorSequence& record, bool write) {
    SequenceList list = sequences();
    const int index = indexOfSequence(list, id);
    if (index < 0) return false;
    // The id and position stay the same; only label, loop and steps are taken from `record`.
    auto& target = list[static_cast<std::size_t>(index)];
    target.label = record.label;
    target.loop = record.loop;
    target.steps = record.steps;
    writeSequenceList(list, write);
    return true;
}

int LightBehavior::duplicate(const std::string& id, bool write) {
    SequenceList list = sequences();
    // duplicateSequence inserts into the copy and returns the new index; a negative result means
    // the id was not found and nothing is written.
    const int index = duplicateSequence(list, id);
    if (index >= 0) writeSequenceList(list, write);
    return index;
}

int LightBehavior::importFile(std::string_view text, bool write) {
    const auto imported = importSequences(text);
    if (!imported) return -1;
    // A readable file with no sequences reports 0 and writes nothing.
    if (imported->empty()) return 0;
    SequenceList list = sequences();
    list.insert(list.end(), imported->begin(), imported->end());
    writeSequenceList(list, write);
    return static_cast<int>(imported->size());
}

bool LightBehavior::memberSyncing(std::string_view member) const {
    const auto& remote = record().remoteValue();
    const json::value* theirs = remote ? memberOf(*remote, member) : nullptr;
    // No remote value, or a remote value without this member, counts as still travelling.
    if (!theirs) return true;
    const json::value* ours = memberOf(value(), member);
    if (!ours) return true;
    // Scalars and mixed kinds are compared whole.
    if (!ours->is_object() || !theirs->is_object()) return *ours != *theirs;
    // Record members one by one. A null from the server says nothing (the merge skipped
    // it); a member the server never sent is still travelling.
    const json::object& mine = ours->get_object();
    const json::object& server = theirs->get_object();
    for (const auto& [key, local] : mine) {
        const json::value* sent = server.if_contains(key);
        if (!sent) return true;
        // With local {h: 10, s: 50}, a server {h: 10, s: null} is in sync, but a server {h: 10} is
        // still syncing because s was never sent.
        if (!sent->is_null() && *sent != local) return true;
    }
    for (const auto& [key, sent] : server)
        if (!sent.is_null() && !mine.contains(key)) return true;
    return false;
}

json::object LightBehavior::toJson(bool exportData) const {
    json::object out = TypedWidgetBehavior::toJson(exportData);
    // Only exports of virtualized colour lights are trimmed; every other call returns the base
    // result unchanged.
    if (!exportData || !record().virtualized() || m_whiteOnly) return out;
    // A virtual copy saves only the members of the group it shows.
    auto* component = out["component"].if_object();
    auto* data = component ? component->if_contains("data") : nullptr;
    auto* saved = data && data->is_object() ? data->get_object().if_contains("value") : nullptr;
    auto* savedLight = saved && saved->is_object() ? saved->get_object().if_contains("light") : nullptr;
    // The path is component.data.value.light. If any step is missing or not an object, the export
    // is left as the base built it.
    if (savedLight && savedLight->is_object()) *savedLight = LightValue::fromJson(*savedLight).toJson(group());
    return out;
}

}  // namespace veltra::lighting
