#pragma once
// The monkey's random numbers: xoshiro256** seeded through splitmix64, with
// its own reductions to ranges. The standard library's distributions are
// not used on purpose: their output may change between library versions,
// and a seed must replay the same run on every build.
#include <cstdint>
#include <string_view>

namespace rl::app {

// One step of splitmix64: spreads any seed (0 included) over 64 bits.
constexpr uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// A seed of its own for each named stream (a scene's run), so that the input
// one scene gets does not depend on which scenes came before it.
constexpr uint64_t StreamSeed(uint64_t seed, std::string_view name) {
    uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    uint64_t state = seed ^ h;
    return SplitMix64(state);
}

class MonkeyRandom {
public:
    explicit MonkeyRandom(uint64_t seed = 0) { Reseed(seed); }
    // Straight from the generator's four words of state (as published test
    // vectors give it; all zero is not a state).
    explicit MonkeyRandom(const uint64_t (&state)[4]) : s_{state[0], state[1], state[2], state[3]} {}

    void Reseed(uint64_t seed) {
        for (auto& word : s_) word = SplitMix64(seed);
    }

    uint64_t Next() {
        const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 45);
        return result;
    }

    // 0 <= value < n (n > 0), by the high bits of a 64x32 product: the bias
    // is below 2^-32, far under anything a monkey could notice.
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }
    // a <= value <= b
    int Between(int a, int b) { return a + static_cast<int>(Below(static_cast<uint32_t>(b - a + 1))); }
    // 0 <= value < 1, in steps of 2^-24 so that every float is exact.
    float Unit() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }
    float Range(float a, float b) { return a + (b - a) * Unit(); }
    bool Chance(float p) { return Unit() < p; }

private:
    static constexpr uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t s_[4];
};

}  // namespace rl::app
