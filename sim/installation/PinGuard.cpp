/*
 * Decides one PIN attempt using the monotonic clock and two counters. During a lockout window
 * every try is refused. A digest match resets the count, and the third consecutive wrong PIN
 * starts a 30-second lockout.
 */
#include "sim/installation/PinGuard.h"

#include "core/Clock.h"
#include "sim/installation/PinHash.h"

namespace veltra::sim {

std::string PinGuard::check(std::string_view pin, std::string_view digest) {
    const std::int64_t now = clock().monotonicMs();
    if (now < m_lockedUntil) return "LOCKED";
    if (digest.empty() || PinHash::verify(pin, digest)) {
        m_failures = 0;
        return {};
    }
    if (++m_failures >= kMaxFailures) {
        m_failures = 0;
        m_lockedUntil = now + kLockoutMs;
    }
    return "WRONG_PIN";
}

}  // namespace veltra::sim
