#pragma once
// The one seeded random source. Draws are the same on every platform for a given seed.
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { setSeed(seed); }
    void setSeed(std::uint64_t seed);
    [[nodiscard]] std::uint64_t seed() const { return seed_; }
    /// An integer from a to b, b excluded (a when b <= a).
    int range(int a, int b);
    /// A float from a to b, both ends included.
    float range(float a, float b);
    /// A float from 0 to 1, both included.
    float value();
    std::uint64_t next();

private:
    std::uint64_t state_[2]{};
    std::uint64_t seed_ = 1;
};

}  // namespace engine
