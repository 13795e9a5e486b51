#pragma once
// Components that move or hold one value: shutters and blinds that travel over time,
// numeric values kept within their range, and plain values stored as written.
#include "sim/components/SimComponent.h"

namespace veltra::sim {

// Any value, stored as written (objects merge member by member). Choice lists, text
// entries, weekly programs and kinds the simulator has no behaviour for.
class PlainComponent : public SimComponent {
public:
    using SimComponent::SimComponent;
};

// A number within sim min..max; what does not read as a number becomes null.
class NumberComponent : public SimComponent {
public:
    using SimComponent::SimComponent;
    std::string writeValue(const json::value& incoming) override;
};

// A shutter: position 0 (open) .. 100 (closed) and slat 0..180, each travelling at its
// speed (sim travelMs, slatTravelMs for a full run). The up/down and rotate members
// start and stop the motors and read true while they run; a position written directly
// makes the shutter travel there. Progress is reported every half second.
class ShutterComponent : public SimComponent {
public:
    ShutterComponent(ComponentDefinition definition, ComponentHost& host);
    std::string writeValue(const json::value& incoming) override;

    static constexpr std::int64_t kTickMs = 500;

private:
    struct Axis {
        double position = 0;
        double min = 0;
        double max = 100;
        double travelMs = 20000;
        int direction = 0;  // -1 up/open, +1 down/close, 0 still
        double target = 0;
        const char* positionKey;
        const char* upKey;
        const char* downKey;

        void moveTo(double where);
        void run(int dir);
        void stop() { direction = 0; }
        // Advances by ms; true when it arrived (and stopped).
        bool advance(std::int64_t ms);
    };
    void publish();
    void tick();
    void schedule();

    Axis m_position;
    Axis m_slat;
    bool m_automatic = false;
    Timer m_timer;
};

}  // namespace veltra::sim
