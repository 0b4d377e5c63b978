/*
 * Produces a repeatable sequence: reseed() expands one seed into four state words, and nextU64()
 * advances them for value() and both range() overloads. Each draw changes the state, so an added
 * or reordered draw shifts later results.
 */
#include "engine/core/Random.hpp"

namespace hm::core {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
} // namespace

void Random::reseed(std::uint64_t seed) {
    // splitmix() advances seed through its reference, so each word comes from a different step.
    for (auto& s : s_)
        s = splitmix(seed);
}

// xoshiro256**
std::uint64_t Random::nextU64() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::range(int min, int max) {
    // Returns without drawing, so the sequence stays where it was.
    if (max <= min) return min;
    // Widened first because max - min can overflow an int.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Lemire-style multiply-shift keeps the bias below 2^-32 for any int span.
    const auto r = static_cast<std::uint64_t>((static_cast<unsigned __int128>(nextU64()) * span) >> 64);
    // For range(-2, 3) the span is 5; a draw of 2^63 gives r = 2 and the result 0.
    return static_cast<int>(min + static_cast<std::int64_t>(r));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable.
    const auto bits = static_cast<std::uint32_t>(nextU64() >> 40);
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
}

float Random::range(float min, float max) {
    return min + (max - min) * value();
}

} // namespace hm::core
