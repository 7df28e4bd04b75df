/*
 * Expands one 64-bit seed into two state words with splitmix64, then draws from them with
 * xorshift128+. Each range or value draw uses at most one next().
 */
#include "engine/core/random.hpp"

namespace engine {
namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::setSeed(std::uint64_t seed) {
    seed_ = seed;
    std::uint64_t x = seed;
    // splitmix advances x and maps distinct inputs to distinct outputs, so the words differ;
    // xorshift would never leave an all-zero state.
    state_[0] = splitmix(x);
    state_[1] = splitmix(x);
}

std::uint64_t Random::next() {
    // xorshift128+
    std::uint64_t s1 = state_[0];
    const std::uint64_t s0 = state_[1];
    state_[0] = s0;
    s1 ^= s1 << 23;
    state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return state_[1] + s0;
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    // Widening first avoids int overflow: from -2000000000 to 2000000000 the span is 4000000000.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    return static_cast<int>(a + static_cast<std::int64_t>(next() % span));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps so that both 0 and 1 can come out.
    const std::uint32_t bits = static_cast<std::uint32_t>(next() >> 40);
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
}

float Random::range(float a, float b) { return a + (b - a) * value(); }

}  // namespace engine
