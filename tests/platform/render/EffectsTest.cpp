/*
 * Checks the short-lived marks and flashes kept for a world: how their strength falls with real
 * time, when they are dropped, and which input is refused. Strength is worked out on request from
 * an entry's age, so the tests step the world and ask again, and call Expire before expecting a
 * finished entry to be gone.
 */
#include <gtest/gtest.h>

#include "platform/render/Effects.h"

namespace {

class EffectsTest : public ::testing::Test {
protected:
    engine::World world;
    // Looked up from world during construction, so world must stay declared above it.
    render::Effects& effects = render::Effects::Of(world);
    void SetUp() override {
        world.log.SetCapture(true);
        world.log.SetEcho(false);
    }
};

TEST_F(EffectsTest, MarksFadeInRealTimeEvenWhileTheGameIsFrozen) {
    world.Step();
    // The normal has length 5 on purpose; it must be stored as (0, 0, -1).
    effects.AddHitMark({1, 2, 3}, {0, 0, -5});
    effects.AddMuzzleFlash({0, 1, 0});
    ASSERT_EQ(effects.Marks().size(), 1u);
    EXPECT_FLOAT_EQ(effects.Marks()[0].normal.z, -1.0f);  // normalised
    EXPECT_DOUBLE_EQ(effects.MarkStrength(effects.Marks()[0]), 1.0);
    EXPECT_DOUBLE_EQ(effects.FlashStrength(effects.Flashes()[0]), 1.0);

    world.time.SetTimeScale(0.0f);  // paused: real time still runs
    // One step of 0.05 s leaves the flash partly faded within its 0.08 s; the second brings its
    // age to 0.10 s, past the end.
    world.SetFixedStep(0.05);
    world.Step();
    const double flash = effects.FlashStrength(effects.Flashes()[0]);
    EXPECT_GT(flash, 0.0);
    EXPECT_LT(flash, 1.0);
    world.Step();
    effects.Expire();
    EXPECT_TRUE(effects.Flashes().empty()) << "a flash lasts 0.08 s";

    // A mark holds for two thirds of its life, then fades out.
    world.SetFixedStep(0.2);
    // The three runs add up to 0.5, 0.8 and 1.05 of a mark's life: still held, fading, and over.
    world.RunSeconds(render::Effects::kMarkSeconds * 0.5);
    EXPECT_DOUBLE_EQ(effects.MarkStrength(effects.Marks()[0]), 1.0);
    world.RunSeconds(render::Effects::kMarkSeconds * 0.3);
    const double fading = effects.MarkStrength(effects.Marks()[0]);
    EXPECT_GT(fading, 0.0);
    EXPECT_LT(fading, 1.0);
    world.RunSeconds(render::Effects::kMarkSeconds * 0.25);
    effects.Expire();
    EXPECT_TRUE(effects.Marks().empty());
}

TEST_F(EffectsTest, BadInputIsRefusedAndTheListsStayBounded) {
    effects.AddHitMark({0, 0, 0}, {0, 0, 0});
    effects.AddHitMark({std::nanf(""), 0, 0}, {0, 1, 0});
    effects.AddMuzzleFlash({0, std::numeric_limits<float>::infinity(), 0});
    EXPECT_TRUE(effects.Marks().empty());
    EXPECT_TRUE(effects.Flashes().empty());
    // A zero normal, a NaN position and an infinite position each log one error and add nothing.
    EXPECT_EQ(world.log.ErrorCount(), 3);

    for (std::size_t i = 0; i < render::Effects::kMaxMarks + 10; ++i)
        effects.AddHitMark({float(i), 0, 0}, {0, 1, 0});
    // Marks 0 to 9 have been pushed out by the ten extra ones, so the front one is at x = 10.
    ASSERT_EQ(effects.Marks().size(), render::Effects::kMaxMarks);
    EXPECT_FLOAT_EQ(effects.Marks().front().position.x, 10.0f) << "the oldest went first";
    EXPECT_EQ(&render::Effects::Of(world), &effects);
}

}  // namespace
