#pragma once
// ULIDs: 26 characters of Crockford base 32 ("0123456789ABCDEFGHJKMNPQRSTVWXYZ"), the
// first 10 for a 48-bit millisecond time, the last 16 for 80 random bits. Ids from one
// generator strictly increase: within one millisecond, or when the clock goes
// backwards, the previous random part is incremented by one instead of drawn again.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace veltra {

class UlidGenerator {
public:
    using TimeSource = std::function<std::int64_t()>;
    // Fills the 80 random bits: high 16 bits and low 64 bits.
    using RandomSource = std::function<void(std::uint16_t& high, std::uint64_t& low)>;

    // Defaults: clock().nowMs() and QRandomGenerator::system().
    explicit UlidGenerator(TimeSource now = {}, RandomSource random = {});

    std::string next();

private:
    TimeSource m_now;
    RandomSource m_random;
    std::int64_t m_lastTime = -1;
    std::uint16_t m_randomHigh = 0;
    std::uint64_t m_randomLow = 0;
};

// The next id of the process-wide generator.
std::string ulid();

// 26 characters of the alphabet (either case) whose value fits in 128 bits.
bool isUlid(std::string_view text);
// A ULID, or a composite id "{ULID}_{suffix}" with a non-empty suffix, as the editor
// writes for sub-nodes derived from another component.
bool isNodeId(std::string_view text);
// The millisecond time of a ULID; -1 when text is not one.
std::int64_t ulidTime(std::string_view text);

}  // namespace veltra
