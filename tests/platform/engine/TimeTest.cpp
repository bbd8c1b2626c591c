// The world's clocks: fixed steps, frame count, time scale, unscaled and smoothed deltas, time since
// the level was loaded.

#include "EngineTestSupport.h"

namespace enginetest {
namespace {

constexpr float kStep = 1.0f / 60.0f;

class TimeTest : public EngineTest {
protected:
    // Read-only view for the checks; tests that change the time scale go through world.time.
    const engine::Time& time() const { return world.time; }
};

TEST_F(TimeTest, FixedStepsAdvanceEveryClockWithoutTheWallClock) {
    EXPECT_EQ(time().FrameCount(), 0);
    EXPECT_EQ(time().Now(), 0.0f);
    EXPECT_DOUBLE_EQ(world.FixedStep(), 1.0 / 60.0);
    world.Step();
    EXPECT_EQ(time().FrameCount(), 1);
    EXPECT_FLOAT_EQ(time().DeltaTime(), kStep);
    EXPECT_FLOAT_EQ(time().UnscaledDeltaTime(), kStep);
    EXPECT_FLOAT_EQ(time().Now(), kStep);
    EXPECT_FLOAT_EQ(time().RealtimeSinceStartup(), kStep);

    world.SetFixedStep(0.05);
    world.SetFixedStep(0.0);  // refused
    world.SetFixedStep(-1.0);
    // Zero and negative steps leave the last good value in place, so 0.05 still holds.
    EXPECT_DOUBLE_EQ(world.FixedStep(), 0.05);
    world.RunFrames(4);
    EXPECT_EQ(time().FrameCount(), 5);
    EXPECT_FLOAT_EQ(time().DeltaTime(), 0.05f);
    // One step of 1/60 s and four of 0.05 s: the clock adds up the steps as they were taken, not
    // the frame count times the current step.
    EXPECT_NEAR(time().RealtimeSinceStartup(), kStep + 0.2f, 1e-6f);
}

TEST_F(TimeTest, RunSecondsRoundsUpToWholeFrames) {
    struct Case {
        double seconds;
        // Frames expected at 60 per second. 0.051 s is 3.06 frames and takes 4, while 0.05 s is 3
        // frames and must not become 4 through a rounding error. Zero seconds runs no frame.
        int frames;
    } cases[] = {{1.0, 60}, {0.5, 30}, {0.05, 3}, {0.051, 4}, {1.0 / 60.0, 1}, {0.0, 0}};
    for (const Case& c : cases) {
        const std::int64_t before = time().FrameCount();
        world.RunSeconds(c.seconds);
        EXPECT_EQ(time().FrameCount() - before, c.frames) << c.seconds << " s";
    }
    // The cases add up to 60 + 30 + 3 + 4 + 1 + 0 = 98 frames.
    EXPECT_NEAR(time().RealtimeSinceStartup(), 98.0f / 60.0f, 1e-5f);
}

TEST_F(TimeTest, TimeScaleZeroFreezesGameTimeButNotRealTime) {
    world.RunFrames(30);
    world.time.SetTimeScale(0.0f);
    world.RunFrames(30);
    EXPECT_EQ(time().DeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(time().UnscaledDeltaTime(), kStep);
    // Only the first 30 frames count for game time, 30/60 = 0.5 s, while the real-time clock takes
    // in all 60 and reaches 1 s.
    EXPECT_FLOAT_EQ(time().Now(), 0.5f);
    EXPECT_FLOAT_EQ(time().TimeSinceLevelLoad(), 0.5f);
    EXPECT_FLOAT_EQ(time().RealtimeSinceStartup(), 1.0f);
    EXPECT_EQ(time().FrameCount(), 60);

    world.time.SetTimeScale(2.0f);
    world.Step();
    EXPECT_FLOAT_EQ(time().DeltaTime(), 2.0f * kStep);
    EXPECT_FLOAT_EQ(time().UnscaledDeltaTime(), kStep);
    EXPECT_FLOAT_EQ(time().Now(), 0.5f + 2.0f * kStep);

    // A negative scale is not ignored but becomes 0: the scale was 2 before this call.
    world.time.SetTimeScale(-3.0f);
    EXPECT_EQ(time().TimeScale(), 0.0f);
}

TEST_F(TimeTest, ALongOrNegativeFrameIsClamped) {
    world.Step(5.0);  // a debugger pause
    EXPECT_FLOAT_EQ(time().UnscaledDeltaTime(), float(engine::Time::kMaxStep));
    EXPECT_FLOAT_EQ(time().DeltaTime(), float(engine::Time::kMaxStep));
    // A negative step counts as a frame of length 0, so the frame count rises and the clocks stand
    // still.
    world.Step(-1.0);
    EXPECT_EQ(time().UnscaledDeltaTime(), 0.0f);
    // Real time too takes the clamped length and not the 5 seconds that were passed in.
    EXPECT_FLOAT_EQ(time().RealtimeSinceStartup(), float(engine::Time::kMaxStep));
    EXPECT_EQ(time().FrameCount(), 2);
}

TEST_F(TimeTest, SmoothDeltaFollowsTheDeltaWithoutJumping) {
    world.Step();
    EXPECT_FLOAT_EQ(time().SmoothDeltaTime(), kStep) << "the first frame has no history";
    world.RunFrames(10);
    EXPECT_FLOAT_EQ(time().SmoothDeltaTime(), kStep);

    // Frames twice as long: the smoothed value climbs towards the new delta, never past it.
    float last = time().SmoothDeltaTime();
    world.Step(2.0 * kStep);
    EXPECT_GT(time().SmoothDeltaTime(), kStep);
    EXPECT_LT(time().SmoothDeltaTime(), 2.0f * kStep);
    // Checks each frame against the one before, so a value that swings back fails even if it ends
    // up right. The 1e-7 leaves room for float rounding at the limit.
    for (int i = 0; i < 60; ++i) {
        world.Step(2.0 * kStep);
        EXPECT_GE(time().SmoothDeltaTime(), last);
        EXPECT_LE(time().SmoothDeltaTime(), 2.0f * kStep + 1e-7f);
        last = time().SmoothDeltaTime();
    }
    EXPECT_NEAR(time().SmoothDeltaTime(), 2.0f * kStep, 1e-4f);

    // It smooths the scaled delta: time scale 0 brings it down to 0.
    world.time.SetTimeScale(0.0f);
    world.Step();
    // One frame at scale 0 is not enough to reach 0, because the earlier deltas still weigh in.
    EXPECT_GT(time().SmoothDeltaTime(), 0.0f);
    world.RunFrames(120);
    EXPECT_NEAR(time().SmoothDeltaTime(), 0.0f, 1e-5f);
}

TEST_F(TimeTest, LoadingASceneRestartsTimeSinceLevelLoad) {
    world.RunFrames(30);
    EXPECT_FLOAT_EQ(time().TimeSinceLevelLoad(), 0.5f);
    LoadScene({{"kind", "scene"}, {"objects", nlohmann::json::array()}});
    EXPECT_EQ(time().TimeSinceLevelLoad(), 0.0f);
    EXPECT_FLOAT_EQ(time().Now(), 0.5f) << "the game clock goes on";
    world.RunFrames(15);
    // Counts from the load: 15/60 = 0.25 s. The frame count is not restarted and stands at 30 + 15
    // = 45.
    EXPECT_FLOAT_EQ(time().TimeSinceLevelLoad(), 0.25f);
    EXPECT_EQ(time().FrameCount(), 45);
}

}  // namespace
}  // namespace enginetest
