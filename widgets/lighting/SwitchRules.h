#pragma once
// What a switch gesture writes. A switch in mode "on" or "off" is a one-way button: it
// writes the same state at every gesture, also when the load is already in it.
#include "core/Json.h"

#include <string_view>

namespace veltra::lighting {

enum class SwitchMode { Classic, On, Off };

// "on", "off"; anything else (the default "classic", absent, not text) is Classic.
SwitchMode switchModeOf(const json::object& config);

// The state to write when the control is moved to `requested`.
bool switchGestureValue(SwitchMode mode, bool requested);
// The state to write for a tap that does not say which state it wants (map pages,
// hardware buttons): the opposite of the current one unless the mode fixes it.
inline bool switchTapValue(SwitchMode mode, bool current) { return switchGestureValue(mode, !current); }

// `config.readonly` read as a flag (absent: false).
bool configReadonly(const json::object& config);
// A member of an object-valued `config.readonly` ({switch, slider}); a plain true makes
// every part read-only.
bool configReadonlyPart(const json::object& config, std::string_view part);

}  // namespace veltra::lighting
