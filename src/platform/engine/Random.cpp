#include "platform/engine/Random.h"

namespace engine {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
std::uint32_t Rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
}  // namespace

void Random::Seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    std::uint64_t a = SplitMix(x), b = SplitMix(x);
    s[0] = std::uint32_t(a);
    s[1] = std::uint32_t(a >> 32);
    s[2] = std::uint32_t(b);
    s[3] = std::uint32_t(b >> 32);
    if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;  // the all-zero state never leaves zero
}

std::uint32_t Random::NextU32() {
    const std::uint32_t result = Rotl(s[1] * 5, 7) * 9;
    const std::uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

float Random::Value() {
    // 24 bits over 2^24 - 1 steps, so both 0 and 1 can come out and every value is exact in a float.
    return float(NextU32() >> 8) * (1.0f / 16777215.0f);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The span is worked out in 64 bits: max - min overflows an int once the range is wider than
    // INT_MAX. Scaling 32 random bits by the span gives an offset in [0, span), so max never comes out.
    const std::uint64_t span = std::uint64_t(std::int64_t(max) - std::int64_t(min));
    const std::uint64_t offset = (std::uint64_t(NextU32()) * span) >> 32;
    return int(std::int64_t(min) + std::int64_t(offset));
}

int Random::Below(int n) {
    return n <= 0 ? 0 : Range(0, n);
}

}  // namespace engine
