/*
 * Implements numeric values and shutters. A shutter holds two Axis records, position and slat,
 * each with a target and a direction. writeValue sets targets or runs motors, publish turns both
 * axes into the wire value, and schedule keeps the tick timer running only while an axis moves.
 * Each tick advances both axes, publishes and reschedules.
 */
#include "sim/components/MotionComponents.h"

#include "core/BooleanConverter.h"

#include <algorithm>
#include <cmath>

namespace veltra::sim {

// Non-numbers become null. Numbers are clamped to sim min/max (±1e12 when absent) and rounded to
// three decimals: 12.34567 gives 10 with max 10, and 12.346 with no max.
std::string NumberComponent::writeValue(const json::value& incoming) {
    const auto n = toNumber(incoming);
    setValue(n ? roundedNumber(std::clamp(*n, simNumber("min", -1e12), simNumber("max", 1e12)), 3)
               : json::value(nullptr));
    return {};
}

void ShutterComponent::Axis::moveTo(double where) {
    // Example: position 30 with where 150 gives target 100 and direction +1.
    target = std::clamp(where, min, max);
    direction = target > position ? 1 : (target < position ? -1 : 0);
}

void ShutterComponent::Axis::run(int dir) {
    target = dir > 0 ? max : min;
    direction = target == position ? 0 : dir;
}

bool ShutterComponent::Axis::advance(std::int64_t ms) {
    if (direction == 0) return false;
    // Each tick covers range·ms/travelMs. With travelMs 20000, the 0..100 axis moves 2.5 per 500
    // ms tick, a full run in 40 ticks. travelMs is floored at 1 so the division is never by zero
    // or a negative number.
    const double step = (max - min) * static_cast<double>(ms) / std::max(1.0, travelMs);
    position += direction * step;
    // An overshoot snaps to the target and stops the axis.
    if ((direction > 0 && position >= target) || (direction < 0 && position <= target)) {
        position = target;
        direction = 0;
        return true;
    }
    return false;
}

ShutterComponent::ShutterComponent(ComponentDefinition definition, ComponentHost& host)
    : SimComponent(std::move(definition), host) {
    // The start position comes from the stored value, or 0 when it is missing or not numeric.
    // Direction 0 keeps the axis still until a write.
    m_position = Axis{toNumber(member("positionSliderValue")).value_or(0),
                      0,
                      100,
                      simNumber("travelMs", 20000),
                      0,
                      0,
                      "positionSliderValue",
                      "positionUpValue",
                      "positionDownValue"};
    m_slat = Axis{toNumber(member("slatSliderValue")).value_or(0),
                  0,
                  180,
                  simNumber("slatTravelMs", 3000),
                  0,
                  0,
                  "slatSliderValue",
                  "slatRotateUpValue",
                  "slatRotateDownValue"};
    // A stored value may lie outside the axis range, so it is clamped here.
    m_position.position = std::clamp(m_position.position, m_position.min, m_position.max);
    m_slat.position = std::clamp(m_slat.position, m_slat.min, m_slat.max);
    m_automatic = VoskBooleanConverter::fromWire(member("automaticModeValue"));
}

std::string ShutterComponent::writeValue(const json::value& incoming) {
    const json::object* in = incoming.if_object();
    if (!in) return "A shutter value is a record of position, slat and motor members";
    for (Axis* axis : {&m_position, &m_slat}) {
        // Direct positions first, then the motors: a write of both runs the motor.
        if (const json::value* p = in->if_contains(axis->positionKey))
            if (auto n = toNumber(*p)) axis->moveTo(*n);
        const json::value* up = in->if_contains(axis->upKey);
        const json::value* down = in->if_contains(axis->downKey);
        const bool upOn = up && VoskBooleanConverter::fromWire(*up);
        const bool downOn = down && VoskBooleanConverter::fromWire(*down);
        // Down wins when both motor members are on. A member that is present but off stops only
        // motion in its own direction: an up member of false stops an axis moving up, but not one
        // moving down.
        if (downOn)
            axis->run(1);
        else if (upOn)
            axis->run(-1);
        else if ((up && axis->direction < 0) || (down && axis->direction > 0))
            axis->stop();
    }
    if (const json::value* automatic = in->if_contains("automaticModeValue"))
        m_automatic = VoskBooleanConverter::fromWire(*automatic);
    // Every accepted write publishes and reschedules, even one that changed nothing.
    publish();
    schedule();
    return {};
}

void ShutterComponent::publish() {
    json::object v;
    v["positionSliderValue"] = roundedNumber(m_position.position, 0);
    v["slatSliderValue"] = roundedNumber(m_slat.position, 0);
    v["positionUpValue"] = m_position.direction < 0;
    v["positionDownValue"] = m_position.direction > 0;
    v["slatRotateUpValue"] = m_slat.direction < 0;
    v["slatRotateDownValue"] = m_slat.direction > 0;
    v["automaticModeValue"] = m_automatic;
    // setValue replaces the whole value, so members not listed here are dropped. Positions are
    // reported in whole units.
    setValue(std::move(v));
}

void ShutterComponent::schedule() {
    if (m_position.direction != 0 || m_slat.direction != 0) {
        // An active timer is left running, so a write during travel does not restart its period.
        if (!m_timer.isActive()) m_timer.start(kTickMs, [this] { tick(); });
    } else {
        m_timer.stop();
    }
}

void ShutterComponent::tick() {
    m_position.advance(kTickMs);
    m_slat.advance(kTickMs);
    publish();
    schedule();
}

}  // namespace veltra::sim
