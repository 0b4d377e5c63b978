#pragma once
// The world's seeded random generator. Same seed, same sequence, on every platform: the
// generator and the range mapping are ours, not the standard library's unspecified ones.

#include <cstdint>

namespace hm::core {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);

    /// An integer in [min, max): max excluded. Returns min when max <= min.
    int range(int min, int max);
    /// A float in [min, max]: both ends included.
    float range(float min, float max);
    /// A float in [0, 1], both ends included.
    float value();

    std::uint64_t nextU64();

private:
    std::uint64_t s_[4]{};
};

} // namespace hm::core
