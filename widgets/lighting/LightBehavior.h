#pragma once
// Behaviours of the colour light and the tunable white light. The value is
// {switch, light, sequenceRunning}; the configuration of a colour light holds its
// `sequenceList`. Received `light` records lose their null members before they merge,
// so a partial record never clears a known member. Writes carry only what they change:
// {switch}, {light: one group's members} or {sequenceRunning}.
#include "widgets/framework/WidgetBehavior.h"
#include "widgets/lighting/ColorSequence.h"
#include "widgets/lighting/LightColor.h"

#include <optional>

namespace veltra::lighting {

struct LightState {
    bool on = false;
    LightValue light;
    json::value sequenceRunning;  // a sequence id, or null
};

struct LightConfig {
    SequenceList sequences;
};

class LightBehavior : public TypedWidgetBehavior<LightState, LightConfig> {
    Q_OBJECT
public:
    LightBehavior(BehaviourContext context, const json::object& initialiser, bool whiteOnly, QObject* parent = nullptr);

    bool whiteOnly() const { return m_whiteOnly; }
    bool isOn() const { return typedValue().on; }
    const LightValue& light() const { return typedValue().light; }
    const json::value& sequenceRunning() const { return typedValue().sequenceRunning; }
    const SequenceList& sequences() const { return typedConfig().sequences; }

    // The group the light is shown in: always white for a white light; for a virtual
    // copy the group of the last light record that spoke for one group; otherwise white
    // while a temperature is set.
    LightGroup group() const;
    Rgb displayColor() const { return lighting::displayColor(light(), group()); }

    PCancelable<WriteResult> writeSwitch(bool on, bool send = true);
    // Writes {light: ...} with the members of the colour's group (alpha and nulls
    // dropped). A white light ignores colours that are not whites.
    PCancelable<WriteResult> writeLight(const json::object& color, bool send = true);
    PCancelable<WriteResult> writeHsv(double h, double s, double v, bool send = true);
    // An RGB colour is written as its HSV form (whole numbers).
    PCancelable<WriteResult> writeRgb(const Rgb& rgb, bool send = true);
    PCancelable<WriteResult> writeWhite(double w, double t, bool send = true);

    // --- sequences (colour lights) ---
    PCancelable<WriteResult> playSequence(const std::string& id);
    PCancelable<WriteResult> stopSequence();
    bool isRunning(const std::string& id) const { return isSequenceRunning(sequenceRunning(), id); }
    // Each editing call writes the whole list as the configuration when `write` is set
    // (locally only otherwise) and returns the affected sequence's index (-1: none).
    int addSequence(ColorSequence sequence = {}, int position = -1, bool write = true);
    bool removeSequence(const std::string& id, bool write = true);
    // Replaces label, loop and steps of the sequence `id` with those of `record`.
    bool updateSequence(const std::string& id, const ColorSequence& record, bool write = true);
    int duplicate(const std::string& id, bool write = true);
    // Appends the sequences of an exchange file; nothing when it is unreadable.
    // Returns how many were added, -1 for an unreadable file.
    int importFile(std::string_view text, bool write = true);
    PCancelable<WriteResult> writeSequenceList(const SequenceList& list, bool write = true);

    // A member is syncing while the local one differs from the server's last one, or
    // the server never sent it.
    bool isSyncingLight() const { return memberSyncing("light"); }
    bool isSyncingSwitch() const { return memberSyncing("switch"); }
    bool isSyncingSequenceRunning() const { return memberSyncing("sequenceRunning"); }

    json::object toJson(bool exportData = false) const override;

protected:
    void applyMembers(const StateRecord& members) override;
    bool valueFromWire(const json::value& wire, LightState& into) const override;
    json::value valueToWire(const LightState& value) const override;
    bool configFromWire(const json::value& wire, LightConfig& into) const override;
    json::value configToWire(const LightConfig& config) const override;

private:
    bool memberSyncing(std::string_view member) const;

    bool m_whiteOnly = false;
    std::optional<LightGroup> m_virtualGroup;
};

class RgbLightBehavior : public LightBehavior {
    Q_OBJECT
public:
    RgbLightBehavior(BehaviourContext context, const json::object& initialiser, QObject* parent = nullptr)
        : LightBehavior(context, initialiser, false, parent) {}
};

class WhiteLightBehavior : public LightBehavior {
    Q_OBJECT
public:
    WhiteLightBehavior(BehaviourContext context, const json::object& initialiser, QObject* parent = nullptr)
        : LightBehavior(context, initialiser, true, parent) {}
};

}  // namespace veltra::lighting
