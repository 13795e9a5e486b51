#include "core/Ulid.h"

#include "core/Clock.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace veltra {
namespace {

constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr std::int64_t kMaxTime = (std::int64_t{1} << 48) - 1;

// Value of one character, -1 when it is not in the alphabet (either case).
int decodeChar(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const auto pos = kAlphabet.find(c);
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

void systemRandom(std::uint16_t& high, std::uint64_t& low) {
    auto* rng = QRandomGenerator::system();
    low = rng->generate64();
    high = static_cast<std::uint16_t>(rng->generate() & 0xFFFFu);
}

}  // namespace

UlidGenerator::UlidGenerator(TimeSource now, RandomSource random)
    : m_now(now ? std::move(now) : TimeSource([] { return clock().nowMs(); })),
      m_random(random ? std::move(random) : RandomSource(systemRandom)) {}

std::string UlidGenerator::next() {
    const std::int64_t now = std::clamp<std::int64_t>(m_now(), 0, kMaxTime);
    if (now > m_lastTime) {
        m_lastTime = now;
        m_random(m_randomHigh, m_randomLow);
    } else if (++m_randomLow == 0 && ++m_randomHigh == 0) {
        // All 80 random bits were used within one millisecond: borrow the next
        // millisecond rather than fail or repeat an id.
        m_lastTime = std::min(m_lastTime + 1, kMaxTime);
        m_random(m_randomHigh, m_randomLow);
    }

    std::array<char, 26> out{};
    std::uint64_t time = static_cast<std::uint64_t>(m_lastTime);
    for (int i = 9; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = kAlphabet[time & 31u];
        time >>= 5;
    }
    // 80 bits as 16 groups of 5: the low 60 bits in the last 12 characters, then the
    // remaining 4 low bits together with the 16 high bits.
    std::uint64_t low = m_randomLow;
    for (int i = 25; i >= 14; --i) {
        out[static_cast<std::size_t>(i)] = kAlphabet[low & 31u];
        low >>= 5;
    }
    std::uint32_t rest = (static_cast<std::uint32_t>(m_randomHigh) << 4) | static_cast<std::uint32_t>(low);
    for (int i = 13; i >= 10; --i) {
        out[static_cast<std::size_t>(i)] = kAlphabet[rest & 31u];
        rest >>= 5;
    }
    return std::string(out.data(), out.size());
}

std::string ulid() {
    static UlidGenerator generator;
    return generator.next();
}

bool isUlid(std::string_view text) {
    if (text.size() != 26) return false;
    // 26 × 5 = 130 bits: the first character carries only 3.
    const int first = decodeChar(text.front());
    if (first < 0 || first > 7) return false;
    for (char c : text.substr(1)) {
        if (decodeChar(c) < 0) return false;
    }
    return true;
}

bool isNodeId(std::string_view text) {
    if (isUlid(text)) return true;
    return text.size() > 27 && text[26] == '_' && isUlid(text.substr(0, 26));
}

std::int64_t ulidTime(std::string_view text) {
    if (!isUlid(text)) return -1;
    std::int64_t time = 0;
    for (char c : text.substr(0, 10)) time = (time << 5) | decodeChar(c);
    return time;
}

}  // namespace veltra
