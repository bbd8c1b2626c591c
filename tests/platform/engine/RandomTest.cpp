// Random: seeded sequences and the bounds of every draw.

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

#include "platform/engine/Random.h"

namespace {

// Takes the generator by reference and moves it on by n draws, so a second call continues the
// sequence instead of repeating it.
std::vector<std::uint32_t> Draws(engine::Random& r, int n) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(r.NextU32());
    return out;
}

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
    engine::Random a(1234), b(1234), c(1235);
    const auto first = Draws(a, 100);
    EXPECT_EQ(first, Draws(b, 100));
    EXPECT_NE(first, Draws(c, 100));
    // By now a has already given 100 numbers; without the new seed the next draws would be numbers
    // 101 to 200 and the comparison would fail.
    a.Seed(1234);  // restarts
    EXPECT_EQ(first, Draws(a, 100));
    // Seed 0 must not stall in the all-zero state.
    engine::Random zero(0);
    const auto fromZero = Draws(zero, 50);
    // Leaves room for a few repeats among the 50 draws, while a generator stuck on one value would
    // give a set of size 1.
    EXPECT_GT(std::set<std::uint32_t>(fromZero.begin(), fromZero.end()).size(), 40u);
}

TEST(RandomTest, ValueStaysInZeroToOneAndSpreadsEvenly) {
    engine::Random r(7);
    int buckets[10] = {};
    constexpr int kDraws = 100000;
    for (int i = 0; i < kDraws; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        // A value of 0.37 lands in bucket 3. A value of exactly 1 is allowed and would give index
        // 10, past the end, so the minimum puts it in bucket 9.
        ++buckets[std::min(9, int(v * 10.0f))];
    }
    // Each bucket should hold 10000 of the 100000 draws, give or take 1000. The seed is fixed, so
    // the outcome does not vary between runs.
    for (int b : buckets) EXPECT_NEAR(b, kDraws / 10, kDraws / 100) << "a tenth of the draws in each tenth";
}

TEST(RandomTest, FloatRangeStaysWithinItsBoundsInEitherOrder) {
    engine::Random r(11);
    struct Case {
        float a, b;
    } cases[] = {{2.0f, 5.0f}, {5.0f, 2.0f}, {-1.0f, 1.0f}, {3.0f, 3.0f}};
    for (const Case& c : cases) {
        const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        // Both trackers start at the opposite bound, so any draw within the range can move them
        // inwards from there.
        float seenLo = hi, seenHi = lo;
        for (int i = 0; i < 2000; ++i) {
            const float v = r.Range(c.a, c.b);
            ASSERT_GE(v, lo) << c.a << ".." << c.b;
            ASSERT_LE(v, hi) << c.a << ".." << c.b;
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
        // For 2..5 some draw must fall below 2.03 and another above 4.97. The extra 1e-6 matters
        // for 3..3, where the width is zero and a strict comparison of 3 with 3 would fail.
        EXPECT_LT(seenLo, lo + (hi - lo) * 0.01f + 1e-6f) << "the low end is reached";
        EXPECT_GT(seenHi, hi - (hi - lo) * 0.01f - 1e-6f) << "the high end is reached";
    }
}

TEST(RandomTest, IntRangeExcludesItsMaxAndReachesEveryValue) {
    engine::Random r(3);
    struct Case {
        int min, max;
    } cases[] = {{0, 1}, {0, 7}, {-3, 3}, {10, 12}};
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // The max is excluded, so the number of distinct values equals the difference: -3..3 gives
        // the six values -3 to 2, and 0..1 gives just 0.
        EXPECT_EQ(int(seen.size()), c.max - c.min) << c.min << ".." << c.max;
    }
    // An empty or reversed integer range returns its first argument. This differs from the float
    // overload, which accepts its bounds in either order.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
    // The widest range: no overflow on the way.
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // The width here is 4294967295, which does not fit in an int. Seeing both signs shows that the
    // draws are not confined to one half of the range.
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        const int v = r.Range(lo, hi);
        ASSERT_LT(v, hi);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, BelowReachesEveryValueUnderN) {
    engine::Random r(99);
    for (int n : {1, 2, 5, 13}) {
        std::vector<int> hits(std::size_t(n), 0);
        // The number of draws grows with n so that each value is expected about 1000 times,
        // whatever n is; the floor of 800 below can then serve every case.
        for (int i = 0; i < 1000 * n; ++i) {
            const int v = r.Below(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
            ++hits[std::size_t(v)];
        }
        for (int k = 0; k < n; ++k) EXPECT_GT(hits[std::size_t(k)], 800) << k << " of Below(" << n << ")";
    }
    // With no value to choose from, zero and negative counts both give 0.
    EXPECT_EQ(r.Below(0), 0);
    EXPECT_EQ(r.Below(-4), 0);
}

}  // namespace
