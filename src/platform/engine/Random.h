#pragma once
#include <cstdint>

namespace engine {

/// Seedable pseudo-random numbers (xoshiro128**). The same seed gives the same sequence on every
/// machine: the simulation draws all its chance from the world's instance.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }
    /// Restarts the sequence from `seed`.
    void Seed(std::uint64_t seed);
    /// Uniform float in [0, 1], both ends included.
    float Value();
    /// Uniform float in [min, max] (either order).
    float Range(float min, float max);
    /// Uniform integer in [min, max); `min` when max <= min.
    int Range(int min, int max);
    /// Uniform integer in [0, n); 0 when n <= 0.
    int Below(int n);
    /// Next raw 32 bits.
    std::uint32_t NextU32();

private:
    std::uint32_t s[4];
};

}  // namespace engine
