#pragma once
// The press-and-hold logic of a momentary button: true on press, false on release, and
// with an auto-release time a timer (core clock) that writes false while the button is
// still held, after which the release writes nothing. As a virtual list entry the
// button is a toggle instead. Destroying the button (its view went away) cancels the
// timer.
#include "core/Clock.h"

#include <cstdint>
#include <functional>

namespace veltra::lighting {

class PulseButton {
public:
    using Write = std::function<void(bool)>;
    explicit PulseButton(Write write) : m_write(std::move(write)) {}

    void setAutoReleaseTime(std::int64_t ms) { m_autoReleaseMs = ms > 0 ? ms : 0; }
    void setToggleMode(bool toggle) { m_toggle = toggle; }
    void setReadonly(bool readonly) { m_readonly = readonly; }
    bool isHeld() const { return m_held; }
    bool toggleMode() const { return m_toggle; }

    void press();
    // Release and cancel of the press end it alike.
    void release();
    void cancel() { release(); }
    // A click of the toggle form writes the opposite of `current`; ignored otherwise.
    void click(bool current);

private:
    Write m_write;
    Timer m_autoRelease;
    std::int64_t m_autoReleaseMs = 0;
    bool m_toggle = false;
    bool m_readonly = false;
    bool m_held = false;
    bool m_releasedByTimer = false;
};

}  // namespace veltra::lighting
