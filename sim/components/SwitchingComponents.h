#pragma once
// Components that switch and dim: on/off loads (switches, push buttons, triggers,
// locks, contacts), dimmers, colour and white lights with colour sequences, and
// lighting rooms with stored scenes.
#include "sim/components/SimComponent.h"

#include <map>

namespace veltra::sim {

// A boolean value. sim: autoReleaseMs (a push button falls back to false after it),
// meanIntervalMs (a contact that changes on its own now and then).
class BooleanComponent : public SimComponent {
public:
    using SimComponent::SimComponent;
    std::string writeValue(const json::value& incoming) override;
    void start() override;

private:
    void scheduleFlip();
    Timer m_release;
    Timer m_flip;
};

// {switchValue, sliderValue}; the level is kept within sim min..max (0..100).
class DimmerComponent : public SimComponent {
public:
    using SimComponent::SimComponent;
    std::string writeValue(const json::value& incoming) override;
};

// {switch, light {h, s, v, w, t}, sequenceRunning}; config sequenceList. Setting
// sequenceRunning to a sequence's id plays its colours step by step.
class LightComponent : public SimComponent {
public:
    using SimComponent::SimComponent;
    std::string writeValue(const json::value& incoming) override;

private:
    void playStep(std::string sequenceId, std::size_t index);
    Timer m_sequence;
};

// {scene, level}; config scenes. Commands runScene and storeScene.
class RakoRoomComponent : public SimComponent {
public:
    RakoRoomComponent(ComponentDefinition definition, ComponentHost& host);
    CommandOutcome runCommand(std::string_view cmd, const json::value& params) override;

private:
    bool hasScene(std::int64_t id) const;
    std::map<std::int64_t, double> m_levels;
};

}  // namespace veltra::sim
