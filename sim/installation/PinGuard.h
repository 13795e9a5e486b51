#pragma once
// Counts wrong PINs for one secret and refuses further tries for a while after a few
// wrong ones in a row, so a PIN cannot be found by trying them all.
#include <cstdint>
#include <string>
#include <string_view>

namespace veltra::sim {

class PinGuard {
public:
    static constexpr int kMaxFailures = 3;
    static constexpr std::int64_t kLockoutMs = 30000;

    // "" when pin matches digest (or no digest is set); "WRONG_PIN"; or "LOCKED" during
    // a lockout, whatever the PIN.
    std::string check(std::string_view pin, std::string_view digest);

private:
    int m_failures = 0;
    std::int64_t m_lockedUntil = 0;
};

}  // namespace veltra::sim
