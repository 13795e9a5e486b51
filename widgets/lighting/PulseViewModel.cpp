/*
 * Wires a PulseButton to the switch behaviour: the button's write callback forwards to writeOn,
 * and its auto-release time, toggle form and read-only flag are set once here from config and
 * options.
 */
#include "widgets/lighting/PulseViewModel.h"

#include <cmath>

namespace veltra::lighting {

namespace {
std::int64_t autoReleaseOf(const json::object& config) {
    const auto* v = config.if_contains("autoReleaseTime");
    if (!v) return 0;
    if (v->is_int64()) return v->get_int64();
    if (v->is_uint64()) return static_cast<std::int64_t>(v->get_uint64());
    // A double is rounded, so 1500.4 gives 1500. Non-numbers give 0 (no auto-release), and
    // negative values are clamped to 0 by setAutoReleaseTime.
    if (v->is_double() && std::isfinite(v->get_double())) return std::llround(v->get_double());
    return 0;
}
}  // namespace

PulseViewModel::PulseViewModel(SwitchBehavior* behavior, json::object config, ViewOptions options, QObject* parent)
    : WidgetViewModel(behavior, std::move(config), options, parent), m_button([this](bool on) {
          // The behaviour is looked up at each write, so a write with no behaviour attached does
          // nothing.
          if (auto* b = this->behavior()) b->writeOn(on);
      }) {
    m_button.setAutoReleaseTime(autoReleaseOf(this->config()));
    m_button.setToggleMode(options.virtualEntry);
    m_button.setReadonly(isReadonly());
}

bool PulseViewModel::isLit() const { return behavior() && behavior()->isOn(); }

void PulseViewModel::tap() {
    // A map tap writes directly and skips the PulseButton rules, so neither auto-release nor the
    // toggle form applies.
    if (!behavior() || isReadonly()) return;
    behavior()->writeOn(!isLit());
}

}  // namespace veltra::lighting
