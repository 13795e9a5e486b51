/*
 * m_held pairs each press with one release. m_releasedByTimer records that the timer already wrote
 * false, so the later release does not write it a second time.
 */
#include "widgets/lighting/PulseButton.h"

namespace veltra::lighting {

void PulseButton::press() {
    // A press while already held is ignored, so it neither writes true again nor restarts the
    // timer.
    if (m_readonly || m_toggle || m_held) return;
    m_held = true;
    m_releasedByTimer = false;
    m_write(true);
    if (m_autoReleaseMs > 0) {
        m_autoRelease.start(m_autoReleaseMs, [this] {
            m_releasedByTimer = true;
            m_write(false);
        });
    }
}

void PulseButton::release() {
    if (!m_held) return;
    m_held = false;
    m_autoRelease.stop();
    if (!m_releasedByTimer) m_write(false);
    m_releasedByTimer = false;
}

void PulseButton::click(bool current) {
    if (m_readonly || !m_toggle) return;
    m_write(!current);
}

}  // namespace veltra::lighting
